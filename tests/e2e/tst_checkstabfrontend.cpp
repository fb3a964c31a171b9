// The Checks tab of the tray program, on a real X server with a tray host
// (run-with-tray.sh), against the virtual board. As the front end of the real
// tarvelle-monitord: a check added in the tab's form reaches the service,
// whose heartbeats stop while it fails; "Test once" shows what it saw and
// leaves its verdict; removed in the tab, the board is fed again; the
// service keeps the change in its state folder, over its configuration.
// Feeding the board itself: the same, kept in the program's own settings.

#include "control/controlclient.h"
#include "core/owner/remoteowner.h"
#include "e2eprocesses.h"
#include "gui/checkdialog.h"
#include "gui/checksview.h"
#include "gui/mainwindowform.h"
#include "mainwindowaccess.h"
#include "serviceprocess.h"
#include "testmain.h"
#include "testwindow.h"

#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTreeWidget>

namespace
{
// The tick of whichever side feeds the board: passed to the service as --heartbeat-interval in the
// first test and to the window itself in the second. The waits below are multiples of it.
constexpr int tickMs = 300;
constexpr int startupMs = 8000;
const QString heartbeat = QStringLiteral("~U");

// Counts from the board's own log, so a beat counts when the board received it, not when a sender
// believes it went out. The bound is inclusive, and sinceWallMs has to come from wallClockMs(),
// the clock the log lines carry.
int beatsSince(const BoardProcess *board, qint64 sinceWallMs)
{
    int count = 0;
    for (const BoardEvent &beat : board->requests(heartbeat))
        count += beat.wallMs >= sinceWallMs ? 1 : 0;
    return count;
}

// Typed as a person types, into the widget that has the focus.
void typeInto(QLineEdit *field, const QString &text)
{
    // The click gives the field the focus. Typing adds to text already there, so a field that was
    // filled before has to be cleared first.
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClicks(field, text);
}
} // namespace

// Both tests take the same path: wait for heartbeats, add a failing check through the dialog, see
// the beats stop, remove the check and see them return. They differ in who feeds the board and in
// where the change must be stored. Only the platform is shared; each test has its own rig and
// board.
class TestChecksTabFrontEnd : public QObject
{
    Q_OBJECT

    TestPlatform platform;

private slots:
    void initTestCase();
    void tabChangesTheServicesChecks();
    void tabChangesItsOwnChecks();
};

void TestChecksTabFrontEnd::initTestCase()
{
    // A skip in initTestCase() skips the tests after it as well, so neither runs on another
    // platform plugin.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server with a tray host: run through run-with-tray.sh");
    // The window scans no real port, even to list it.
    platform.ports = ([] { return QVector<SerialPortEntry>(); });
}

void TestChecksTabFrontEnd::tabChangesTheServicesChecks()
{
    Rig rig(QStringLiteral("checks-tab"));
    QVERIFY(rig.isValid());
    const QString config = rig.path(QStringLiteral("tarvelle-monitor.conf"));
    // Kept for the byte-for-byte comparison at the end. The comment line in it helps there:
    // QSettings drops comments when it rewrites an INI file.
    const QByteArray configText =
        "; The kiosk's board\nPort=" + rig.link().toUtf8() + "\nHold_off_min=0\n";
    {
        // The block closes the file, which flushes it to disk before the service is started on it.
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(configText);
    }
    BoardProcess *board = rig.plugBoard();
    QVERIFY(board);
    const QString runtime = rig.path(QStringLiteral("run"));
    const QString state = rig.path(QStringLiteral("state"));
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("RUNTIME_DIRECTORY"), runtime);
    environment.insert(QStringLiteral("STATE_DIRECTORY"), state);
    ServiceProcess service;
    QVERIFY(service.start(config, rig.path(QString()),
                          {QStringLiteral("--config"), config, QStringLiteral("--control"),
                           QStringLiteral("system"), QStringLiteral("--heartbeat-interval"),
                           QString::number(tickMs)},
                          environment));
    const auto report = [&] { return rig.report() + service.report(); };
    // The service has to be feeding before a check exists; otherwise the silence measured later
    // could be a board that was never fed.
    QVERIFY2(waitUntil([&] { return !board->requests(heartbeat).isEmpty(); }, startupMs),
             qPrintable(report()));

    // The "control" endpoint lies in the folder given to the service as RUNTIME_DIRECTORY. The
    // variable is set for the whole process and so outlasts this test; the next one unsets it.
    qputenv("TARVELLE_CONTROL_ENDPOINTS", (runtime + QStringLiteral("/control")).toLocal8Bit());
    auto *client = new ControlClient();
    // wait() counts only signals that arrive after it begins, so this relies on connected() coming
    // from the event loop and not from inside connectToOwner().
    QSignalSpy connected(client, &ControlClient::connected);
    client->connectToOwner();
    QVERIFY(connected.wait(5000));
    MainWindow w(TestWindow::options(platform, Heartbeat::intervalMs, new RemoteOwner(client)));
    // No monitor of its own: the beats counted in this test are the service's, not the window's.
    QVERIFY(!w.monitor());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w, 10000));
    QTabWidget *tabs = MainWindowAccess::form(w).tabWidget;
    ChecksView *view = MainWindowAccess::form(w).checksView;
    tabs->setCurrentWidget(view);
    QTRY_VERIFY_WITH_TIMEOUT(view->addButton()->isEnabled(), 5000);

    // Added in the form, as a person fills it in.
    const QString alive = rig.path(QStringLiteral("alive"));
    QTest::mouseClick(view->addButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(view->dialog() && view->dialog()->isVisible(), 5000);
    CheckDialog *dialog = view->dialog();
    QVERIFY(QTest::qWaitForWindowExposed(dialog, 10000));
    typeInto(dialog->nameField(), QStringLiteral("signage"));
    dialog->kindField()->setCurrentText(QStringLiteral("file"));
    typeInto(dialog->field(QStringLiteral("Path")), alive);
    typeInto(dialog->field(QStringLiteral("Interval_s")), QStringLiteral("1"));
    typeInto(dialog->field(QStringLiteral("Failures")), QStringLiteral("5"));
    // Judged as it is typed: 5 of 4 runs is refused, 1 of 1 taken.
    QVERIFY(!dialog->okButton()->isEnabled());
    // Runs has not been typed yet, so the 4 in the message is the value the form takes for it.
    QVERIFY(dialog->findChild<QLabel *>(QStringLiteral("checkProblems"))
                ->text()
                .contains(QLatin1String("check signage: Failures= 5 is more than Runs=4")));
    // Without this the new 1 would join the 5 already there and be read as a two-digit number.
    dialog->field(QStringLiteral("Failures"))->clear();
    typeInto(dialog->field(QStringLiteral("Failures")), QStringLiteral("1"));
    typeInto(dialog->field(QStringLiteral("Runs")), QStringLiteral("1"));
    QVERIFY(dialog->okButton()->isEnabled());
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);

    QTreeWidget *list = view->list();
    // Looks the row up afresh at each call rather than keeping an item that a list update may
    // delete. Null means no such row, which the retried conditions test before they read a column.
    const auto row = [list](const QString &name) -> QTreeWidgetItem * {
        const QList<QTreeWidgetItem *> found = list->findItems(name, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    };
    // Nothing creates the "alive" file, so the check's first run fails, and with Failures=1 of
    // Runs=1 that one run settles the verdict.
    QTRY_VERIFY_WITH_TIMEOUT(row(QStringLiteral("signage")) &&
                                 row(QStringLiteral("signage"))->text(ChecksView::Verdict) ==
                                     QLatin1String("fail"),
                             10000);
    // Two ticks, 600 ms, let a beat already on its way reach the board's log. The 1500 ms after
    // that would hold about five beats if the service were still feeding.
    QTest::qWait(2 * tickMs);
    qint64 since = wallClockMs();
    QTest::qWait(5 * tickMs);
    QVERIFY2(beatsSince(board, since) == 0, qPrintable(report()));
    QSettings overlay(state + QStringLiteral("/settings.ini"), QSettings::IniFormat);
    QCOMPARE(overlay.value(QStringLiteral("check.signage/Path")).toString(), alive);

    // Tried once: what it saw, and the verdict the service's runs gave.
    list->setCurrentItem(row(QStringLiteral("signage")));
    QTest::mouseClick(view->testButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(view->resultLabel()->text().startsWith(QLatin1String("signage: fail")),
                             10000);
    QVERIFY2(view->resultLabel()->text().contains(QLatin1String("missing")),
             qPrintable(view->resultLabel()->text()));
    // The single try leaves the row's verdict as it was.
    QCOMPARE(row(QStringLiteral("signage"))->text(ChecksView::Verdict), QStringLiteral("fail"));

    // Removed in the tab: fed again. Clicked twice before the list follows,
    // the second is the service's to refuse, and the tab says why.
    QTest::mouseClick(view->removeButton(), Qt::LeftButton);
    // No wait may come between the two clicks: once the row is gone the button is disabled, and a
    // second click would ask the service for nothing.
    QTest::mouseClick(view->removeButton(), Qt::LeftButton);
    since = wallClockMs();
    // Two beats show that feeding goes on; one alone could be a single send.
    QVERIFY2(waitUntil([&] { return beatsSince(board, since) >= 2; }, 5000), qPrintable(report()));
    QTRY_VERIFY_WITH_TIMEOUT(!row(QStringLiteral("signage")), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(view->resultLabel()->text(),
                              QStringLiteral("Refused: no check is called signage"), 5000);
    QVERIFY(!view->removeButton()->isEnabled());
    QFile file(config);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Neither adding nor removing the check touched the configuration; the change went to
    // settings.ini in the state folder.
    QCOMPARE(file.readAll(), configText);
    service.stop();
}

// Where the window feeds the board itself: the same form, its own settings.
void TestChecksTabFrontEnd::tabChangesItsOwnChecks()
{
    qunsetenv("TARVELLE_CONTROL_ENDPOINTS");
    Rig rig(QStringLiteral("checks-tab-own"));
    QVERIFY(rig.isValid());
    BoardProcess *board = rig.plugBoard();
    QVERIFY(board);
    {
        // Cleared first, so that keys from an earlier run cannot add checks. The block's end
        // writes the store out before the window is made. Ping_mode_Addr is there to show later
        // that saving a check leaves other keys alone.
        QSettings store(QStringLiteral("Brumholt"), QStringLiteral("Tarvelle Monitor"));
        store.clear();
        store.setValue(QStringLiteral("Port"), rig.link());
        store.setValue(QStringLiteral("Hold_off_min"), 0);
        store.setValue(QStringLiteral("Ping_mode_Addr"), QStringLiteral("127.0.0.1"));
    }
    // No remote owner is passed, so the window runs its own monitor at the test's tick.
    MainWindow w(TestWindow::options(platform, tickMs));
    QVERIFY(w.monitor());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w, 10000));
    ChecksView *view = MainWindowAccess::form(w).checksView;
    MainWindowAccess::form(w).tabWidget->setCurrentWidget(view);
    QVERIFY2(waitUntil([&] { return !board->requests(heartbeat).isEmpty(); }, startupMs),
             qPrintable(rig.report()));

    QTest::mouseClick(view->addButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(view->dialog() && view->dialog()->isVisible(), 5000);
    CheckDialog *dialog = view->dialog();
    QVERIFY(QTest::qWaitForWindowExposed(dialog, 10000));
    typeInto(dialog->nameField(), QStringLiteral("queue"));
    dialog->kindField()->setCurrentText(QStringLiteral("command"));
    // A shell that exits with 1, so each run fails. The commas part the arguments, which keeps
    // "exit 1" whole as the one text that -c needs.
    typeInto(dialog->field(QStringLiteral("Command")), QStringLiteral("/bin/sh, -c, exit 1"));
    typeInto(dialog->field(QStringLiteral("Interval_s")), QStringLiteral("1"));
    typeInto(dialog->field(QStringLiteral("Failures")), QStringLiteral("1"));
    typeInto(dialog->field(QStringLiteral("Runs")), QStringLiteral("1"));
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);

    QTreeWidget *list = view->list();
    const auto row = [list](const QString &name) -> QTreeWidgetItem * {
        const QList<QTreeWidgetItem *> found = list->findItems(name, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    };
    QTRY_VERIFY_WITH_TIMEOUT(row(QStringLiteral("queue")) &&
                                 row(QStringLiteral("queue"))->text(ChecksView::Verdict) ==
                                     QLatin1String("fail"),
                             10000);
    // The same measure as with the service: 600 ms to settle, then 1500 ms in which no beat may
    // arrive.
    QTest::qWait(2 * tickMs);
    qint64 since = wallClockMs();
    QTest::qWait(5 * tickMs);
    QVERIFY2(beatsSince(board, since) == 0, qPrintable(rig.report()));
    {
        QSettings store(QStringLiteral("Brumholt"), QStringLiteral("Tarvelle Monitor"));
        QCOMPARE(store.value(QStringLiteral("check.queue/Kind")).toString(),
                 QStringLiteral("command"));
        QCOMPARE(store.value(QStringLiteral("Ping_mode_Addr")).toString(),
                 QStringLiteral("127.0.0.1"));
    }

    // The remove button acts on the current row, so the row is selected first.
    list->setCurrentItem(row(QStringLiteral("queue")));
    QTest::mouseClick(view->removeButton(), Qt::LeftButton);
    since = wallClockMs();
    QVERIFY2(waitUntil([&] { return beatsSince(board, since) >= 2; }, 5000),
             qPrintable(rig.report()));
    QSettings store(QStringLiteral("Brumholt"), QStringLiteral("Tarvelle Monitor"));
    // A group is listed while it holds at least one key, so this proves that every key of the
    // check went, not just its Kind. Port, read next, shows that the removal stopped at that
    // group.
    QVERIFY(!store.childGroups().contains(QStringLiteral("check.queue")));
    QCOMPARE(store.value(QStringLiteral("Port")).toString(), rig.link());
}

TARVELLE_TEST_MAIN(TestChecksTabFrontEnd)
#include "tst_checkstabfrontend.moc"
