/*
 * Checks how a MainWindow loads its settings when it is built and how its controls write them
 * back. A test fills the settings store, builds a window on a fake platform, then compares the
 * widgets, the heartbeat timer, the store and, where a PtyBoard stands in for the hardware, the
 * bytes that reached it. The store must be filled and the fake ports listed before the window is
 * constructed, because loading is over by the time the constructor returns. The store and the
 * platform are shared by the tests, so init() resets both before every row.
 */
#include "core/journal/eventjournal.h"
#include "fakeports.h"
#include "mainwindowaccess.h"
#include "ptyboard.h"
#include "testmain.h"
#include "testwindow.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSlider>
#include <QWidget>

#include <sys/stat.h>

namespace
{
// These two names decide which file QSettings opens. confPath() spells them out again, so both
// places must change together.
const QString org = QStringLiteral("Brumholt");
const QString app = QStringLiteral("Tarvelle Monitor");

// Reads the environment on each call, so it follows the folder in force at that moment. With the
// variable unset the path would begin at the root folder.
QString confPath()
{
    return qEnvironmentVariable("XDG_CONFIG_HOME") +
           QStringLiteral("/Brumholt/Tarvelle Monitor.conf");
}

// Adds the values to what the store already holds; it does not clear other keys. A test calls it
// before it builds the window.
void store(const QVariantMap &values)
{
    QSettings settings(org, app);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        settings.setValue(it.key(), it.value());
    // Puts the values on disk now, so that a test can take the file's inode and time as its
    // starting point.
    settings.sync();
}

// Reads through a QSettings of its own. Objects for the same names in one process see each other's
// changes at once, so this also shows what a window has set but not yet synced.
QVariantMap storedValues()
{
    QSettings settings(org, app);
    QVariantMap values;
    const QStringList keys = settings.allKeys();
    for (const QString &key : keys)
        values.insert(key, settings.value(key));
    return values;
}

// Gives the file as it is on disk, or an empty array if it cannot be opened. The window's own
// settings object is synced first, since setValue() alone may leave a change in memory.
QByteArray confText(MainWindow &w)
{
    MainWindowAccess::settings(w)->sync();
    QFile file(confPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The period requests among what the board received, in order; heartbeats
// may interleave once the timer runs.
QList<QByteArray> periodRequests(const PtyBoard &board)
{
    QList<QByteArray> periods;
    const QList<QByteArray> all = board.requestBytes();
    for (const QByteArray &request : all) {
        // A prefix match, so the period digit is kept for the caller to compare: "~W5" and "~W3"
        // both pass, "~U" does not.
        if (request.startsWith("~W"))
            periods.append(request);
    }
    return periods;
}

// A full store whose Time, Ping_mode, Ping_mode_Addr and PingTimeOut differ from what an empty
// store gives (5, off, empty, 200). A key that loading skipped would therefore show up as a
// default.
QVariantMap everyKey(const QString &port)
{
    return {{QStringLiteral("Port"), port},
            {QStringLiteral("Time"), 3},
            {QStringLiteral("Hidden"), 0},
            {QStringLiteral("Ping_mode"), true},
            {QStringLiteral("Ping_mode_Addr"), QStringLiteral("127.0.0.1")},
            {QStringLiteral("PingTimeOut"), 350}};
}
} // namespace

// Windows get their surroundings from the platform member through TestWindow::options(), so a test
// changes what a window sees by changing the members here before it constructs one.
class TestSettings : public QObject
{
    Q_OBJECT

    TestPlatform platform;

private slots:
    void init();

    // Qt Test finds a table by the test's name plus "_data", so the two slots must be renamed
    // together.
    void loadEmptyStore_data();
    void loadEmptyStore();
    void loadEveryKey_data();
    void loadEveryKey();
    void loadStoredPortVerbatim_data();
    void loadStoredPortVerbatim();
    void loadOddSliderValues_data();
    void loadOddSliderValues();
    void loadPingModeValues_data();
    void loadPingModeValues();
    void loadingWritesOnlyAbsentPort_data();
    void loadingWritesOnlyAbsentPort();
    void saveSlotKeyAndType_data();
    void saveSlotKeyAndType();
    void loadSubmitsPeriodTwice_data();
    void loadSubmitsPeriodTwice();
    void periodSliderStoresAndSendsEachStep();

private:
    // How often a window asked for the port list. Zero proves that a stored port was used without
    // a scan.
    int listerCalls = 0;
    // What the next scan will find; empty means no ports.
    QStringList listedPorts;
};

// Qt Test runs this before each row of a table, not just once per test, so no row sees the keys or
// counts of the one before.
void TestSettings::init()
{
    QSettings settings(org, app);
    settings.clear();
    settings.sync();
    // Never the machine's own ports: a scan sees only what a test lists.
    listerCalls = 0;
    listedPorts.clear();
    // The list is read when the scan happens, not here, so a test may fill listedPorts after
    // init() has run.
    platform.ports = ([this] {
        ++listerCalls;
        return FakePorts::usb(listedPorts);
    });
    platform.trayAvailable = true;
}

void TestSettings::loadEmptyStore_data()
{
    QTest::addColumn<QStringList>("ports");
    QTest::addColumn<QString>("selected");
    QTest::newRow("no ports") << QStringList() << QString();
    QTest::newRow("one port") << QStringList{QStringLiteral("tarvelle-test-a")}
                              << QStringLiteral("tarvelle-test-a");
    // Either could be a modem: the user chooses.
    QTest::newRow("two ports") << QStringList{QStringLiteral("tarvelle-test-a"),
                                              QStringLiteral("tarvelle-test-b")}
                               << QString();
}

void TestSettings::loadEmptyStore()
{
    QFETCH(QStringList, ports);
    listedPorts = ports;
    MainWindow w(TestWindow::options(platform));
    MainWindowForm &form = MainWindowAccess::form(w);

    QFETCH(QString, selected);
    // Exactly one scan: without a stored port the window has to look for one, and it must not look
    // twice.
    QCOMPARE(listerCalls, 1);
    QCOMPARE(form.comboBox->count(), ports.size());
    // With no current entry, currentData() is an invalid variant whose text is empty, which
    // matches the empty "selected" of the rows without a choice.
    QCOMPARE(form.comboBox->currentData().toString(), selected);
    // Only a port that was selected is stored; nothing else is written.
    const QVariantMap expected =
        selected.isEmpty() ? QVariantMap() : QVariantMap{{QStringLiteral("Port"), selected}};
    QCOMPARE(storedValues(), expected);
    QCOMPARE(form.horizontalSlider->value(), 5);
    QCOMPARE(form.label->text(), QStringLiteral("5"));
    QCOMPARE(form.horizontalSlider_2->value(), 200);
    QCOMPARE(form.label_6->text(), QStringLiteral("200"));
    QVERIFY(!form.actionPing_mode->isChecked());
    QVERIFY(!form.tab_2->isEnabled());
    QCOMPARE(form.lineEdit->text(), QString());
    // Heartbeats depend on a selected port: with none or two listed, the timer stays off.
    QCOMPARE(MainWindowAccess::heartbeatTimer(w)->isActive(), !selected.isEmpty());
}

void TestSettings::loadEveryKey_data()
{
    QTest::addColumn<bool>("rawFile");
    QTest::newRow("typed values") << false;
    // As a previous run leaves the file: every value is text again.
    QTest::newRow("file text") << true;
}

void TestSettings::loadEveryKey()
{
    QFETCH(bool, rawFile);
    PtyBoard board;
    QVERIFY(board.isValid());
    if (rawFile) {
        // The settings folder need not exist yet, and QFile does not create folders.
        QVERIFY(QDir().mkpath(QFileInfo(confPath()).absolutePath()));
        QFile file(confPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // QSettings keeps keys without a group under [General] in this format, so they read back
        // as plain "Port" or "Time".
        file.write("[General]\nHidden=0\nPing_mode=true\nPing_mode_Addr=127.0.0.1\n"
                   "PingTimeOut=350\nPort=" +
                   board.portName().toUtf8() + "\nTime=3\n");
    } else {
        store(everyKey(board.portName()));
    }

    MainWindow w(TestWindow::options(platform));
    MainWindowForm &form = MainWindowAccess::form(w);
    QCOMPARE(listerCalls, 0);
    // The stored port is the sole entry, as no scan added others.
    QCOMPARE(form.comboBox->count(), 1);
    QCOMPARE(form.comboBox->currentText(), board.portName());
    QCOMPARE(form.horizontalSlider->value(), 3);
    QCOMPARE(form.label->text(), QStringLiteral("3"));
    QVERIFY(form.actionPing_mode->isChecked());
    QVERIFY(form.tab_2->isEnabled());
    QCOMPARE(form.lineEdit->text(), QStringLiteral("127.0.0.1"));
    QCOMPARE(form.horizontalSlider_2->value(), 350);
    QCOMPARE(form.label_6->text(), QStringLiteral("350"));
    QVERIFY(MainWindowAccess::heartbeatTimer(w)->isActive());
    // The period is in seconds, the timer in milliseconds: 3 becomes 3000.
    QCOMPARE(MainWindowAccess::heartbeatTimer(w)->interval(), 3000);
}

void TestSettings::loadStoredPortVerbatim_data()
{
    QTest::addColumn<QString>("port");
    // What counts is that the key exists, not that it has text: an empty Port still prevents the
    // scan and becomes an entry with an empty name.
    QTest::newRow("empty name") << QString();
    QTest::newRow("port the system lacks") << QStringLiteral("tarvelle-test-gone");
}

// A stored port is used as it is, even one the system does not list.
void TestSettings::loadStoredPortVerbatim()
{
    QFETCH(QString, port);
    // A different port is on offer, so falling back to a scan would change both the call count and
    // the entry's text.
    listedPorts = QStringList{QStringLiteral("tarvelle-test-listed")};
    store({{QStringLiteral("Port"), port}});
    MainWindow w(TestWindow::options(platform));
    MainWindowForm &form = MainWindowAccess::form(w);
    QCOMPARE(listerCalls, 0);
    QCOMPARE(form.comboBox->count(), 1);
    QCOMPARE(form.comboBox->itemText(0), port);
    QCOMPARE(form.comboBox->currentIndex(), 0);
    // The timer starts for a stored port whether or not such a port can be found.
    QVERIFY(MainWindowAccess::heartbeatTimer(w)->isActive());
}

// Two kinds of bad value are told apart. Text that is no whole number gives the default; a whole
// number out of range gives the nearest bound, 1 to 9 for the period and 50 to 1500 for the
// timeout. So 12 becomes 9, while "abc" becomes 5.
void TestSettings::loadOddSliderValues_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("problem"); // how the window and the journal name it

    const QString time = QStringLiteral("Time");
    const QString timeOut = QStringLiteral("PingTimeOut");
    // A text that is not a whole number gives the default, not the shortest
    // period: a typo must not make the board reset the machine sooner.
    const QString notWhole = QStringLiteral("%1=%2 is not a whole number; using the default, %3");
    QTest::newRow("period not a number") << time << "abc" << 5 << notWhole.arg(time, "abc", "5");
    // Cutting off the decimals would give 5 as well, so it is the message that proves the default
    // was used.
    QTest::newRow("period decimal") << time << "5.5" << 5 << notWhole.arg(time, "5.5", "5");
    // Read as hexadecimal this would be a usable 7; the expected 5 shows that only decimal digits
    // count.
    QTest::newRow("period hexadecimal") << time << "0x7" << 5 << notWhole.arg(time, "0x7", "5");
    // Too large for a 32-bit int, so it is treated as unreadable and gives 5, not as a large
    // number limited to 9.
    QTest::newRow("period overflowing")
        << time << "99999999999" << 5 << notWhole.arg(time, "99999999999", "5");
    QTest::newRow("period empty") << time << "" << 5 << notWhole.arg(time, "", "5");
    QTest::newRow("period zero") << time << "0" << 1 << "Time=0 is not usable; using 1";
    QTest::newRow("period negative") << time << "-3" << 1 << "Time=-3 is not usable; using 1";
    QTest::newRow("period above range") << time << "12" << 9 << "Time=12 is not usable; using 9";
    QTest::newRow("timeout not a number")
        << timeOut << "abc" << 200 << notWhole.arg(timeOut, "abc", "200");
    QTest::newRow("timeout below range")
        << timeOut << "10" << 50 << "PingTimeOut=10 is not usable; using 50";
    QTest::newRow("timeout above range")
        << timeOut << "2000" << 1500 << "PingTimeOut=2000 is not usable; using 1500";
    // The value is kept as it is, without rounding to a slider step, and the empty problem means
    // that nothing may be reported.
    QTest::newRow("timeout off the step") << timeOut << "175" << 175 << QString();
}

// The value label shows what the slider holds, not the stored text; a value
// that was replaced is said once, in the window and in the journal.
void TestSettings::loadOddSliderValues()
{
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(int, expected);
    QFETCH(QString, problem);
    store({{key, stored}});
    MainWindow w(TestWindow::options(platform));
    MainWindowForm &form = MainWindowAccess::form(w);

    const bool period = key == QLatin1String("Time");
    QSlider *slider = period ? form.horizontalSlider : form.horizontalSlider_2;
    QLabel *label = period ? form.label : form.label_6;
    QSlider *other = period ? form.horizontalSlider_2 : form.horizontalSlider;
    QCOMPARE(slider->value(), expected);
    QCOMPARE(label->text(), QString::number(expected));
    // The other slider stays at its default, so a bad value affects its own setting alone.
    QCOMPARE(other->value(), period ? 200 : 5);

    // Gives the message box time to open. In the row without a problem it also gives an unwanted
    // box the chance to appear before its absence is checked.
    QTest::qWait(50);
    const QList<QMessageBox *> boxes = w.findChildren<QMessageBox *>("settingsProblems");
    // This run's lines: the journal is shared by every window of the test.
    QStringList thisRun = w.monitor()->journal()->lastLines();
    // Searches backwards for the newest start and drops what came before it. With the lines
    // Started, Settings A, Started, Settings B, it stops at the second Started and leaves one
    // settings line. Without this, messages of earlier rows would be counted too.
    for (int i = thisRun.size() - 1; i >= 0; --i) {
        if (thisRun.at(i).contains(QStringLiteral(" Started "))) {
            thisRun = thisRun.mid(i);
            break;
        }
    }
    const QStringList journaled = thisRun.filter(QStringLiteral(" Settings: "));
    if (problem.isEmpty()) {
        QVERIFY(boxes.isEmpty());
        QVERIFY(journaled.isEmpty());
        return;
    }
    QCOMPARE(boxes.size(), 1);
    QVERIFY(boxes.first()->isVisible());
    // Compares the end only, so the box may put an introduction before the problem.
    QVERIFY2(boxes.first()->text().endsWith(problem), qPrintable(boxes.first()->text()));
    QCOMPARE(journaled.size(), 1);
    QVERIFY2(journaled.first().endsWith(QStringLiteral(" Settings: ") + problem +
                                        QStringLiteral(" {\"kind\":\"note\"}")),
             qPrintable(journaled.first()));
}

void TestSettings::loadPingModeValues_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("on");
    QTest::newRow("true") << QVariant(true) << true;
    QTest::newRow("false") << QVariant(false) << false;
    // The form a settings file gives back. QVariant turns the text "false" into false, though most
    // other non-empty texts become true.
    QTest::newRow("text false") << QVariant(QStringLiteral("false")) << false;
    QTest::newRow("one") << QVariant(1) << true;
    QTest::newRow("zero") << QVariant(0) << false;
}

void TestSettings::loadPingModeValues()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, on);
    store({{QStringLiteral("Ping_mode"), stored}});
    MainWindow w(TestWindow::options(platform));
    QCOMPARE(MainWindowAccess::form(w).actionPing_mode->isChecked(), on);
    // The tab must follow the action on loading too, not just when the user toggles it.
    QCOMPARE(MainWindowAccess::form(w).tab_2->isEnabled(), on);
}

void TestSettings::loadingWritesOnlyAbsentPort_data()
{
    QTest::addColumn<QVariantMap>("fixture");
    QTest::addColumn<bool>("portAdded");

    QVariantMap all = everyKey(QStringLiteral("tarvelle-test-stored"));
    QVariantMap allButPort = all;
    allButPort.remove(QStringLiteral("Port"));
    QTest::newRow("empty store") << QVariantMap() << true;
    QTest::newRow("every key") << all << false;
    QTest::newRow("every key but the port") << allButPort << true;
    QTest::newRow("port only") << QVariantMap{{QStringLiteral("Port"), QStringLiteral("x")}}
                               << false;
    // A stored hidden state arms the hide; it must not store anything itself.
    QTest::newRow("hidden") << QVariantMap{{QStringLiteral("Port"), QStringLiteral("x")},
                                           {QStringLiteral("Hidden"), 1}}
                            << false;
}

void TestSettings::loadingWritesOnlyAbsentPort()
{
    QFETCH(QVariantMap, fixture);
    QFETCH(bool, portAdded);
    listedPorts = QStringList{QStringLiteral("tarvelle-test-scanned")};
    store(fixture);
    struct stat before = {};
    // Taken after store() and before the window exists, so any later change is the window's doing.
    // The result is required only in rows that expect no write, since an empty store may have no
    // file.
    const bool fileBefore = ::stat(QFile::encodeName(confPath()).constData(), &before) == 0;

    MainWindow w(TestWindow::options(platform));
    w.show();
    // Let the deferred hide of a hidden start run too.
    QTest::qWait(100);
    // Forces out a write the window may still hold in memory; otherwise the checks below could
    // miss it.
    MainWindowAccess::settings(w)->sync();

    QVariantMap expected = fixture;
    if (portAdded)
        expected.insert(QStringLiteral("Port"), QStringLiteral("tarvelle-test-scanned"));
    const QVariantMap after = storedValues();
    QCOMPARE(after.keys(), expected.keys());
    // Compared as text, so the number 3 and the text "3" count as the same value.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(after.value(it.key()).toString(), it.value().toString());
    if (!portAdded) {
        // The store saves by replacing its file: an untouched inode means no write at all.
        struct stat now = {};
        QVERIFY(fileBefore);
        QCOMPARE(::stat(QFile::encodeName(confPath()).constData(), &now), 0);
        QCOMPARE(now.st_ino, before.st_ino);
        // The times also catch a write in place, which would keep the inode.
        QCOMPARE(now.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        QCOMPARE(now.st_mtim.tv_sec, before.st_mtim.tv_sec);
    }
}

// Names the widget that a row operates. A new value needs a row in the table and a case in the
// switch of saveSlotKeyAndType().
enum class Control { Port, Period, TimeOut, PingMode, PingAddress, TrayClick };
// Lets the enum travel through a QVariant, which a test table column requires.
Q_DECLARE_METATYPE(Control)

void TestSettings::saveSlotKeyAndType_data()
{
    QTest::addColumn<Control>("control");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("line");

    // The new values differ from those of a window on an empty store (7 against 5, 350 against
    // 200), because a slider set to the value it already has emits nothing.
    QTest::newRow("port") << Control::Port << "Port" << int(QMetaType::QString)
                          << QByteArray("Port=tarvelle-test-new");
    QTest::newRow("period") << Control::Period << "Time" << int(QMetaType::Int)
                            << QByteArray("Time=7");
    QTest::newRow("ping timeout") << Control::TimeOut << "PingTimeOut" << int(QMetaType::Int)
                                  << QByteArray("PingTimeOut=350");
    QTest::newRow("ping mode") << Control::PingMode << "Ping_mode" << int(QMetaType::Bool)
                               << QByteArray("Ping_mode=true");
    QTest::newRow("ping address") << Control::PingAddress << "Ping_mode_Addr"
                                  << int(QMetaType::QString)
                                  << QByteArray("Ping_mode_Addr=127.0.0.1");
    QTest::newRow("tray click") << Control::TrayClick << "Hidden" << int(QMetaType::Int)
                                << QByteArray("Hidden=1");
}

// Each control writes its key at once, through its own signal, with its type.
void TestSettings::saveSlotKeyAndType()
{
    QFETCH(Control, control);
    QFETCH(QString, key);
    QFETCH(int, type);
    QFETCH(QByteArray, line);

    MainWindow w(TestWindow::options(platform));
    // The tray click row needs a visible window: the click then hides it and stores Hidden=1.
    w.show();
    MainWindowForm &form = MainWindowAccess::form(w);
    QSettings *settings = MainWindowAccess::settings(w);
    const QStringList keysBefore = settings->allKeys();
    // Makes sure the key found later came from the control and not from loading. Port is exempt,
    // as loading may store it.
    QVERIFY(!keysBefore.contains(key) || key == QLatin1String("Port"));

    switch (control) {
    case Control::Port:
        form.comboBox->addItem(QStringLiteral("tarvelle-test-new"));
        form.comboBox->setCurrentIndex(form.comboBox->count() - 1);
        break;
    case Control::Period:
        form.horizontalSlider->setValue(7);
        break;
    case Control::TimeOut:
        form.horizontalSlider_2->setValue(350);
        break;
    case Control::PingMode:
        // Acts like a click on the menu entry: it flips the check mark and emits triggered(),
        // which setChecked() would not.
        form.actionPing_mode->trigger();
        break;
    case Control::PingAddress:
        form.lineEdit->setText(QStringLiteral("127.0.0.1"));
        // setText() does not emit this signal; in real use it comes from Return or from losing the
        // focus.
        emit form.lineEdit->editingFinished();
        break;
    case Control::TrayClick:
        emit MainWindowAccess::trayIcon(w)->activated(QSystemTrayIcon::Trigger);
        break;
    }

    // Looked at before confText() syncs, while the value is still the variant that the slot
    // stored.
    QCOMPARE(settings->value(key).userType(), type);
    // The key is taken out of both lists, so the comparison holds whether or not it existed
    // before, and any other key added or lost makes it fail.
    QStringList keysAfter = settings->allKeys();
    keysAfter.removeAll(key);
    QStringList others = keysBefore;
    others.removeAll(key);
    QCOMPARE(keysAfter, others);
    // Whole lines are compared, so "Time=7" is not satisfied by "Time=75".
    const QList<QByteArray> lines = confText(w).split('\n');
    QVERIFY2(lines.contains(line), confText(w).constData());
}

void TestSettings::loadSubmitsPeriodTwice_data()
{
    QTest::addColumn<bool>("portStored");
    QTest::addColumn<QVariant>("time");
    QTest::addColumn<QList<QByteArray>>("expected");

    QTest::newRow("stored port") << true << QVariant(3) << QList<QByteArray>{"~W5", "~W3"};
    QTest::newRow("scanned port") << false << QVariant(3) << QList<QByteArray>{"~W5", "~W3"};
    // An invalid variant means that no Time is stored. The default then goes out twice: the second
    // request is not dropped for being equal to the first.
    QTest::newRow("no period stored") << true << QVariant() << QList<QByteArray>{"~W5", "~W5"};
    // Never the shortest period for a typo: the default.
    QTest::newRow("period not a number")
        << false << QVariant(QStringLiteral("abc")) << QList<QByteArray>{"~W5", "~W5"};
}

// The first period request goes out before the stored period is loaded, so
// it carries the form's default; the second carries the loaded value.
void TestSettings::loadSubmitsPeriodTwice()
{
    QFETCH(bool, portStored);
    QFETCH(QVariant, time);
    QFETCH(QList<QByteArray>, expected);

    PtyBoard board;
    QVERIFY(board.isValid());
    QVariantMap fixture;
    // The port reaches the window by one of two ways, from the store or from the scan, and the
    // requests must be the same for both.
    if (portStored)
        fixture.insert(QStringLiteral("Port"), board.portName());
    else
        listedPorts = QStringList{board.portName()};
    if (time.isValid())
        fixture.insert(QStringLiteral("Time"), time);
    store(fixture);

    MainWindow w(TestWindow::options(platform));
    QCOMPARE(MainWindowAccess::form(w).comboBox->currentData().toString(), board.portName());
    // A scan that finds the only USB port feeds it as if the user had picked it.
    QVERIFY(MainWindowAccess::heartbeatTimer(w)->isActive());
    QTRY_COMPARE_WITH_TIMEOUT(periodRequests(board).size(), expected.size(), 5000);
    // Waiting for the count alone would pass as soon as two requests are in; the extra time lets
    // an unwanted third one arrive.
    QTest::qWait(200);
    QCOMPARE(periodRequests(board), expected);
}

void TestSettings::periodSliderStoresAndSendsEachStep()
{
    PtyBoard board;
    QVERIFY(board.isValid());
    store({{QStringLiteral("Port"), board.portName()}, {QStringLiteral("Time"), 5}});
    MainWindow w(TestWindow::options(platform));
    MainWindowForm &form = MainWindowAccess::form(w);
    // Both start-up requests must be in before the log is cleared, or a late "~W5" would be
    // counted among the slider's steps.
    QTRY_COMPARE_WITH_TIMEOUT(periodRequests(board).size(), 2, 5000);
    board.clear();

    QSettings *settings = MainWindowAccess::settings(w);
    // Starts at 6 because the slider already stands at the stored 5, and setting that again would
    // send nothing.
    for (int value = 6; value <= 8; ++value) {
        form.horizontalSlider->setValue(value);
        QCOMPARE(settings->value(QStringLiteral("Time")), QVariant(value));
    }
    QTRY_COMPARE_WITH_TIMEOUT(periodRequests(board).size(), 3, 5000);
    // Quick steps are neither merged nor reordered: three moves give three requests.
    QCOMPARE(periodRequests(board), (QList<QByteArray>{"~W6", "~W7", "~W8"}));

    // The ping timeout is only stored: nothing goes to the board.
    board.clear();
    form.horizontalSlider_2->setValue(400);
    QCOMPARE(settings->value(QStringLiteral("PingTimeOut")), QVariant(400));
    // An absence can only be checked after a wait. Heartbeats may still arrive meanwhile;
    // periodRequests() leaves them out.
    QTest::qWait(200);
    QCOMPARE(periodRequests(board), QList<QByteArray>());
}

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included below
// it.
TARVELLE_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
