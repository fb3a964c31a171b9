/*
 * Drives a real MainWindow through its widgets, actions, timers and worker signals, and checks
 * what each of them reaches: the settings store, the form, or the bytes that arrive at a PtyBoard
 * standing in for the device. A test first prepares the stored port or the list of reported ports,
 * because the window reads both while it is constructed. Start-up then sends two period requests,
 * so most tests wait for these and clear the board's record before they act. The tests share the
 * settings store, the autostart file and the reported ports, which init() empties before each run.
 */
#include "core/platform/linux/autostartentry.h"
#include "fakeports.h"
#include "mainwindowaccess.h"
#include "ptyboard.h"
#include "testmain.h"
#include "testwindow.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>

#include <memory>

namespace
{

// Both names must match the store the window itself opens. Otherwise init() would clear a
// different store, and values written here would not reach the window.
const QString organisation = QStringLiteral("Brumholt");
const QString application = QStringLiteral("Tarvelle Monitor");

// Latin-1 maps each byte to one character, so nothing is lost and the result can be compared with
// plain string lists that print readably on a failure.
QStringList requestsOf(const PtyBoard &board)
{
    QStringList list;
    const QList<QByteArray> bytes = board.requestBytes();
    for (const QByteArray &request : bytes)
        list.append(QString::fromLatin1(request));
    return list;
}

// Waits for the requests that should arrive: enough before a test clears the
// board's record, since one more request would show in what follows.
bool arrived(const PtyBoard &board, int count)
{
    // Returns as soon as the count is reached and gives false after 5 s. More requests than asked
    // for also count as success.
    return QTest::qWaitFor([&board, count] { return board.requestBytes().size() >= count; }, 5000);
}

// Waits for the requests that should arrive, then a little longer so that
// any request that should not have been sent has time to show up too.
bool settle(const PtyBoard &board, int count)
{
    // The result is taken before the extra wait, so surplus requests do not turn it false. Callers
    // find those by comparing the whole list afterwards.
    const bool came = arrived(board, count);
    QTest::qWait(300);
    return came;
}

// Samples one pixel of the picture on label_4. Without a picture the colour is invalid, which
// equals neither the gray nor the green the tests compare with.
QColor indicatorColour(MainWindow &w)
{
    const QPixmap picture = MainWindowAccess::form(w).label_4->pixmap(Qt::ReturnByValue);
    return picture.isNull() ? QColor() : picture.toImage().pixelColor(5, 5);
}

// A file that cannot be opened gives the same empty array as an empty file, so a comparison with
// non-empty contents fails in both cases.
QByteArray fileContents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// supplies the rows for the slot of the same name without that ending.
class TestWiring : public QObject
{
    Q_OBJECT

    TestPlatform platform;

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void metaObjectIdentity();
    void slotTable_data();
    void slotTable();

    void loadingWithStoredPortReachesNoSlot();
    void loadingWithScanReachesNoSlot();

    void portChangeStoresAndRestartsHeartbeat();
    void periodSliderStoresAndSends();
    void timeOutSliderOnlyStores();
    void scanButtonRescans();
    void actionsSendTheirRequests_data();
    void actionsSendTheirRequests();
    void aboutActionShowsBox();
    void workerResponseReachesReplyHandler();
    void workerFailuresReachErrorHandler_data();
    void workerFailuresReachErrorHandler();
    void trayActivationShowsAndHides();
    void pingModeActionOnlyOnUserActivation();
    void addressEditStoresWhenFinished();
    void heartbeatTickSendsHeartbeat();
    void autostartActionRegisters();
    void autostartStateLoadedWithoutWriting();

private:
    // Stores the board as the port so that start-up scans nothing.
    std::unique_ptr<MainWindow> startWithStoredPort(const PtyBoard &board);

    // Read anew at each scan through the function set in initTestCase(), so a test can change the
    // ports while its window is alive. For the start-up scan it has to be filled before the window
    // is constructed.
    QStringList reportedPorts;
};

void TestWiring::initTestCase()
{
    // A scan lists only what a test puts here, never the machine's ports.
    platform.ports = ([this] { return FakePorts::usb(reportedPorts); });
}

// Runs before each test function and again before each data row. A window from an earlier test may
// have stored its port, a slider value or an autostart entry, and the next window would load them.
void TestWiring::init()
{
    reportedPorts.clear();
    QSettings store(organisation, application);
    store.clear();
    store.sync();
    QFile::remove(AutostartEntry::filePath());
}

// The scan function captures this object, so it is dropped once the last test has run.
void TestWiring::cleanupTestCase()
{
    platform.ports = {};
}

// The port has to be in the store before the constructor runs, since loading happens there. No
// period is stored, so start-up sends ~W5 twice, and callers wait for two requests before they
// clear the board.
std::unique_ptr<MainWindow> TestWiring::startWithStoredPort(const PtyBoard &board)
{
    QSettings store(organisation, application);
    store.setValue(QStringLiteral("Port"), board.portName());
    store.sync();
    return std::make_unique<MainWindow>(TestWindow::options(platform));
}

void TestWiring::metaObjectIdentity()
{
    const QMetaObject &meta = MainWindow::staticMetaObject;
    QCOMPARE(meta.className(), "MainWindow");
    // Compares addresses, so a class inserted between MainWindow and QMainWindow fails here even
    // if it adds no methods.
    QCOMPARE(meta.superClass(), &QMainWindow::staticMetaObject);
    // Counts the methods MainWindow adds itself, signals and invokables included. It equals the
    // number of rows in slotTable_data(). Those rows look at fixed indexes and would not notice a
    // 30th method at the end, so a new slot needs a change in both places.
    QCOMPARE(meta.methodCount() - meta.methodOffset(), 29);
    // A count equal to the offset means the class adds none of its own to what it inherits. The
    // enumerators are checked the same way.
    QCOMPARE(meta.propertyCount(), meta.propertyOffset());
    QCOMPARE(meta.enumeratorCount(), meta.enumeratorOffset());
    QCOMPARE(meta.constructorCount(), 0);
    // The helpers behind the slots stay out of the meta-object.
    for (const char *helper :
         {"sendRequest(QString)", "sendWatchdogPeriod()", "drawLed(bool)", "pingHostAnswers()"})
        QCOMPARE(meta.indexOfMethod(helper), -1);
}

void TestWiring::slotTable_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("signature");

    // Single-shot timers call some of these by name, so the names and their
    // order are the window's interface.
    const QList<QByteArray> signatures = {"scanPorts()",
                                          "timer_int()",
                                          "saveSettingsPort(QString)",
                                          "saveSettingsTime(int)",
                                          "saveSettingsPingTimeOut(int)",
                                          "loadSettings()",
                                          "timer_start()",
                                          "ser_read(QString)",
                                          "ser_error(QString)",
                                          "reset_ch3()",
                                          "reset_ch4()",
                                          "power_ch3()",
                                          "power_ch4()",
                                          "set1_ch3()",
                                          "set1_ch4()",
                                          "set0_ch3()",
                                          "set0_ch4()",
                                          "service_reset()",
                                          "service_power()",
                                          "about()",
                                          "about2()",
                                          "showHide(QSystemTrayIcon::ActivationReason)",
                                          "changeEvent(QEvent*)",
                                          "set_autostart()",
                                          "set_pause()",
                                          "set_resume()",
                                          "save_ping_mode_state()",
                                          "save_ping_mode_addr()",
                                          "clear_led()"};
    // The position in the list is the expected index, so a slot inserted in the middle fails its
    // own row and the rows after it. The index in the row name, as in "1 timer_int()", shows where
    // the order broke.
    for (int i = 0; i < signatures.size(); ++i)
        QTest::addRow("%d %s", i, signatures.at(i).constData()) << i << signatures.at(i);
}

void TestWiring::slotTable()
{
    QFETCH(int, index);
    QFETCH(QByteArray, signature);

    const QMetaObject &meta = MainWindow::staticMetaObject;
    // The offset skips the inherited methods, so index 0 is scanPorts(). An index past the end
    // gives an invalid method with an empty signature, which fails the next comparison.
    const QMetaMethod method = meta.method(meta.methodOffset() + index);
    QCOMPARE(method.methodSignature(), signature);
    QCOMPARE(method.methodType(), QMetaMethod::Slot);
    QCOMPARE(method.access(), QMetaMethod::Public);
    QCOMPARE(method.returnType(), int(QMetaType::Void));
}

void TestWiring::loadingWithStoredPortReachesNoSlot()
{
    // Locals are destroyed in reverse order, so a board declared before the window outlives it and
    // the port stays there while the window shuts down.
    PtyBoard board;
    QVERIFY(board.isValid());
    {
        // Texts that a write-back would change ("07" would come back as 7).
        QSettings store(organisation, application);
        store.setValue(QStringLiteral("Port"), board.portName());
        store.setValue(QStringLiteral("Time"), QStringLiteral("07"));
        store.setValue(QStringLiteral("PingTimeOut"), QStringLiteral("0350"));
        store.setValue(QStringLiteral("Ping_mode"), QStringLiteral("1"));
        store.setValue(QStringLiteral("Ping_mode_Addr"), QStringLiteral("127.0.0.1"));
        store.sync();
    }
    MainWindow w(TestWindow::options(platform));
    const MainWindowForm &form = MainWindowAccess::form(w);
    // The texts are read as numbers, "07" as 7 and "0350" as 350, while the stored texts are
    // compared unchanged further down.
    QCOMPARE(form.horizontalSlider->value(), 7);
    QCOMPARE(form.horizontalSlider_2->value(), 350);
    QVERIFY(form.actionPing_mode->isChecked());

    // Only loading's own submissions: the explicit timer_start with the form
    // default, then the loaded period. The combo entry, the sliders and the
    // action reached neither a save slot nor timer_start.
    QVERIFY(settle(board, 2));
    // ~W5 comes from the form's default and ~W7 from the stored "07". A slider slot that ran
    // during loading would add a request, and settle() leaves time for it to show.
    QCOMPARE(requestsOf(board), QStringList({"~W5", "~W7"}));

    QSettings *store = MainWindowAccess::settings(w);
    QStringList keys = store->allKeys();
    keys.sort();
    QStringList stored{"Port", "Time", "PingTimeOut", "Ping_mode", "Ping_mode_Addr"};
    stored.sort();
    // Both lists are sorted, so the order in which the store returns its keys does not matter.
    // Equality also shows that loading added no key of its own.
    QCOMPARE(keys, stored);
    QCOMPARE(store->value(QStringLiteral("Time")).toString(), QStringLiteral("07"));
    QCOMPARE(store->value(QStringLiteral("PingTimeOut")).toString(), QStringLiteral("0350"));
    QCOMPARE(store->value(QStringLiteral("Ping_mode")).toString(), QStringLiteral("1"));
    QCOMPARE(store->value(QStringLiteral("Port")).toString(), board.portName());
}

void TestWiring::loadingWithScanReachesNoSlot()
{
    PtyBoard board;
    QVERIFY(board.isValid());
    reportedPorts = QStringList() << board.portName();

    MainWindow w(TestWindow::options(platform));
    // The scan feeds the only USB port it found (one period request as the
    // heartbeat starts), then the loaded period; filling the combo reached no
    // slot (that would store and send two more).
    QVERIFY(settle(board, 2));
    QCOMPARE(requestsOf(board), QStringList({"~W5", "~W5"}));
    QVERIFY(MainWindowAccess::heartbeatTimer(w)->isActive());
    // The port the scan chose is remembered. Moving the period slider would have stored Time as
    // well, so its absence shows that the slider's slot did not run.
    QCOMPARE(MainWindowAccess::settings(w)->allKeys(), QStringList({"Port"}));
    QCOMPARE(MainWindowAccess::settings(w)->value(QStringLiteral("Port")).toString(),
             board.portName());
}

// Connections 1 and 2.
void TestWiring::portChangeStoresAndRestartsHeartbeat()
{
    PtyBoard board;
    PtyBoard other;
    QVERIFY(board.isValid() && other.isValid());
    reportedPorts = QStringList() << board.portName();
    MainWindow w(TestWindow::options(platform));
    QVERIFY(arrived(board, 2));
    board.clear();
    QTimer *heartbeat = MainWindowAccess::heartbeatTimer(w);
    // Stopped so that finding it active further down proves the port change started it again.
    heartbeat->stop();

    QComboBox *ports = MainWindowAccess::form(w).comboBox;
    // Adding an entry to a list that already has a current one does not change the selection. The
    // signals come from setCurrentIndex() on the next line.
    ports->addItem(other.portName());
    ports->setCurrentIndex(1);

    QCOMPARE(MainWindowAccess::settings(w)->value(QStringLiteral("Port")).toString(),
             other.portName());
    QVERIFY(heartbeat->isActive());
    QCOMPARE(heartbeat->interval(), 3000);
    // One period from each slot, both on the newly selected port.
    QVERIFY(settle(other, 2));
    QCOMPARE(requestsOf(other), QStringList({"~W5", "~W5"}));
    QVERIFY(board.requestBytes().isEmpty());
}

// Connection 3.
void TestWiring::periodSliderStoresAndSends()
{
    PtyBoard board;
    QVERIFY(board.isValid());
    auto w = startWithStoredPort(board);
    QVERIFY(arrived(board, 2));
    board.clear();
    QTimer *heartbeat = MainWindowAccess::heartbeatTimer(*w);
    QVERIFY(heartbeat->isActive());
    // Lets the countdown drop well below its full 3000 ms, to about 2500 or less. A restart by the
    // slider would lift it back to nearly 3000 and fail the comparison below.
    QTest::qWait(500);
    const int remainingBefore = heartbeat->remainingTime();

    MainWindowAccess::form(*w).horizontalSlider->setValue(8);

    QCOMPARE(MainWindowAccess::settings(*w)->value(QStringLiteral("Time")).toInt(), 8);
    // The heartbeat's phase is left alone.
    QVERIFY(heartbeat->remainingTime() <= remainingBefore);
    QVERIFY(settle(board, 1));
    QCOMPARE(requestsOf(board), QStringList({"~W8"}));
}

// Connection 4.
void TestWiring::timeOutSliderOnlyStores()
{
    PtyBoard board;
    QVERIFY(board.isValid());
    auto w = startWithStoredPort(board);
    QVERIFY(arrived(board, 2));
    MainWindowAccess::heartbeatTimer(*w)->stop();
    board.clear();

    MainWindowAccess::form(*w).horizontalSlider_2->setValue(400);

    QCOMPARE(MainWindowAccess::settings(*w)->value(QStringLiteral("PingTimeOut")).toInt(), 400);
    // No request is expected, so there is no count to wait for. The fixed time gives a wrong one
    // the chance to arrive.
    QTest::qWait(300);
    QVERIFY(board.requestBytes().isEmpty());
}

// Connection 5: a scan that no longer lists the chosen port.
void TestWiring::scanButtonRescans()
{
    PtyBoard board;
    PtyBoard other;
    QVERIFY(board.isValid() && other.isValid());
    reportedPorts = QStringList() << board.portName();
    MainWindow w(TestWindow::options(platform));
    QVERIFY(arrived(board, 2));

    // The first board is gone; another USB port is there now.
    reportedPorts = QStringList() << other.portName();
    // With the timer stopped, finding it active after the click shows that the rescan started it
    // again.
    MainWindowAccess::heartbeatTimer(w)->stop();
    const MainWindowForm &form = MainWindowAccess::form(w);
    form.pushButton->click();

    // The chosen board stays chosen, shown as not present, and fed: only the
    // user's own choice stops its heartbeats.
    QStringList listed;
    for (int i = 0; i < form.comboBox->count(); ++i)
        listed.append(form.comboBox->itemText(i));
    QCOMPARE(listed, QStringList({other.portName(), board.portName() + " (not present)"}));
    // The item's text carries the "(not present)" suffix while its data keeps the bare port name,
    // so code that needs the port has to read the data.
    QCOMPARE(form.comboBox->currentData().toString(), board.portName());
    QCOMPARE(MainWindowAccess::settings(w)->value(QStringLiteral("Port")).toString(),
             board.portName());
    QVERIFY(MainWindowAccess::heartbeatTimer(w)->isActive());
    board.clear();
    // The wait of up to 5 s is longer than the 3 s heartbeat interval. A tick therefore satisfies
    // it even if the requests sent by the rescan were already cleared.
    QVERIFY(settle(board, 1));
    QVERIFY(other.requestBytes().isEmpty());

    // Picking the other port is the user's choice: it is stored and fed.
    form.comboBox->setCurrentIndex(0);
    QCOMPARE(MainWindowAccess::settings(w)->value(QStringLiteral("Port")).toString(),
             other.portName());
    QVERIFY(settle(other, 1));
}

// Connections 6 to 16, 22 and 23.
void TestWiring::actionsSendTheirRequests_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("requests");
    // Delay of the release that follows by itself; 0 for none.
    QTest::addColumn<int>("releaseMs");

    QTest::newRow("reset_ch3") << "actionReset" << QStringList{"~S3", "~R3"} << 200;
    QTest::newRow("reset_ch4") << "actionReset_2" << QStringList{"~S4", "~R4"} << 200;
    QTest::newRow("power_ch3") << "actionPower" << QStringList{"~S3", "~R3"} << 5000;
    QTest::newRow("power_ch4") << "actionPower_2" << QStringList{"~S4", "~R4"} << 5000;
    // The number in an action's name does not tell its request: actionSet_1 sends ~S3, actionSet_2
    // sends ~S4 and actionSet_3 sends ~R4.
    QTest::newRow("set0_ch3") << "actionSet_0" << QStringList{"~R3"} << 0;
    QTest::newRow("set1_ch3") << "actionSet_1" << QStringList{"~S3"} << 0;
    QTest::newRow("set1_ch4") << "actionSet_2" << QStringList{"~S4"} << 0;
    QTest::newRow("set0_ch4") << "actionSet_3" << QStringList{"~R4"} << 0;
    QTest::newRow("service_reset") << "actionReset_3" << QStringList{"~T1"} << 0;
    QTest::newRow("service_power") << "actionPower_3" << QStringList{"~T2"} << 0;
    QTest::newRow("about") << "actionAbout" << QStringList{"~I"} << 0;
    QTest::newRow("set_pause") << "actionPause_timer" << QStringList{"~P1"} << 0;
    QTest::newRow("set_resume") << "actionResume_timer" << QStringList{"~P0"} << 0;
}

void TestWiring::actionsSendTheirRequests()
{
    QFETCH(QString, action);
    QFETCH(QStringList, requests);
    QFETCH(int, releaseMs);

    PtyBoard board;
    QVERIFY(board.isValid());
    auto w = startWithStoredPort(board);
    QVERIFY(arrived(board, 2));
    // Heartbeats would interleave with what the action sends.
    MainWindowAccess::heartbeatTimer(*w)->stop();
    board.clear();

    // Looked up by object name so that the table can hold plain strings. A renamed action gives
    // null and stops the row at the next check.
    auto *a = w->findChild<QAction *>(action);
    QVERIFY(a);
    a->trigger();

    if (releaseMs == 0) {
        // Waiting past a reset pulse shows that no release follows.
        QVERIFY(settle(board, requests.size()));
        // Together with the 300 ms in settle() this makes at least 500 ms, longer than the 200 ms
        // of a reset pulse but not the 5000 ms of a power pulse.
        QTest::qWait(200);
        QCOMPARE(requestsOf(board), requests);
        return;
    }
    // The limit grows with the pulse: 5400 ms for a release after 200 ms, and 15000 ms for one
    // after 5000 ms.
    QTRY_COMPARE_WITH_TIMEOUT(board.requestBytes().size(), 2, releaseMs * 2 + 5000);
    QCOMPARE(requestsOf(board), requests);
    // Bounds wide enough for a loaded machine, yet apart enough to tell a
    // reset pulse from a power pulse.
    const QVector<PtyBoard::Request> seen = board.requests();
    // Measured between the times the board recorded, so a delay that hits both requests alike
    // cancels out.
    const qint64 gap = seen.at(1).atMs - seen.at(0).atMs;
    // For 200 ms the gap must be from 100 to 2999 ms, for 5000 ms from 2500 to 7799 ms. A gap of
    // 200 ms thus fails the power rows, and one of 5000 ms fails the reset rows.
    QVERIFY2(gap >= releaseMs / 2, qPrintable(QString::number(gap)));
    QVERIFY2(gap < releaseMs + 2800, qPrintable(QString::number(gap)));
}

// Connection 17.
void TestWiring::aboutActionShowsBox()
{
    PtyBoard board;
    QVERIFY(board.isValid());
    auto w = startWithStoredPort(board);
    QVERIFY(arrived(board, 2));
    MainWindowAccess::heartbeatTimer(*w)->stop();
    board.clear();

    // The box is modal: it is read and closed from a timer while the action
    // waits in the box's own event loop.
    QString title;
    QString text;
    QTimer closer;
    closer.setInterval(20);
    // The lambda writes to locals by reference, which works because the timer is stopped and
    // destroyed within this function.
    connect(&closer, &QTimer::timeout, this, [&] {
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows) {
            auto *box = qobject_cast<QMessageBox *>(window);
            // The top-level list also holds hidden windows, and early ticks may come before the
            // box is up, so a tick without a visible box does nothing.
            if (box && box->isVisible()) {
                title = box->windowTitle();
                text = box->text();
                box->done(QMessageBox::Ok);
            }
        }
    });
    // Has to start before the trigger, which returns only after done() has ended the box's event
    // loop.
    closer.start();
    MainWindowAccess::form(*w).actionAbout_2->trigger();
    closer.stop();

    // Without a box both strings would still be empty, so this comparison also proves that one was
    // shown.
    QCOMPARE(title, QStringLiteral("About"));
    QVERIFY2(text.contains(QStringLiteral("Tarvelle Monitor")), qPrintable(text));
    // Unlike "Device info", it asks the board nothing.
    QTest::qWait(200);
    QVERIFY(board.requestBytes().isEmpty());
}

// Connection 18.
void TestWiring::workerResponseReachesReplyHandler()
{
    PtyBoard board;
    QVERIFY(board.isValid());
    // Set before the window exists, so that no real answer, not even one to the start-up requests,
    // can light the indicator in place of the signal emitted below.
    board.setReply([](const QByteArray &) { return QByteArray(); });
    auto w = startWithStoredPort(board);
    MainWindowAccess::heartbeatTimer(*w)->stop();
    QVERIFY(settle(board, 2));
    // The silent board made the start-up requests time out; let that pass.
    QTest::qWait(700);
    QCOMPARE(indicatorColour(*w), QColor(Qt::gray));

    emit MainWindowAccess::worker(*w).response(QStringLiteral("~A"));
    // Checked without a wait: the signal is emitted on the test's own thread, and the handler has
    // finished when emit returns. The return to gray comes later by itself and therefore needs the
    // event loop.
    QCOMPARE(indicatorColour(*w), QColor(Qt::green));
    QTRY_COMPARE_WITH_TIMEOUT(indicatorColour(*w), QColor(Qt::gray), 5000);
}

// Connections 19 and 20.
void TestWiring::workerFailuresReachErrorHandler_data()
{
    QTest::addColumn<bool>("isTimeout");
    QTest::addColumn<QString>("text");

    // The texts are samples, not what the worker would produce here. The handler has to show them
    // in the status bar unchanged.
    QTest::newRow("error") << false << QStringLiteral("Can't open nowhere, error code 1");
    QTest::newRow("timeout") << true << QStringLiteral("Wait read response timeout 12:00:00");
}

void TestWiring::workerFailuresReachErrorHandler()
{
    QFETCH(bool, isTimeout);
    QFETCH(QString, text);

    PtyBoard board;
    QVERIFY(board.isValid());
    auto w = startWithStoredPort(board);
    MainWindowAccess::heartbeatTimer(*w)->stop();
    QVERIFY(arrived(board, 2));
    // The worker must hold the port open at this point, or the count of 0 at the end would prove
    // nothing about the reset.
    QCOMPARE(board.programOpenCount(), 1);

    SerialThread &worker = MainWindowAccess::worker(*w);
    if (isTimeout)
        emit worker.timeout(text);
    else
        emit worker.error(text);

    QCOMPARE(MainWindowAccess::form(*w).statusBar->currentMessage(), text);
    // The handler's link reset makes the worker let go of the port.
    QTRY_COMPARE_WITH_TIMEOUT(board.programOpenCount(), 0, 5000);
}

// Connection 21.
void TestWiring::trayActivationShowsAndHides()
{
    PtyBoard board;
    QVERIFY(board.isValid());
    auto w = startWithStoredPort(board);
    w->show();
    QSystemTrayIcon *tray = MainWindowAccess::trayIcon(*w);
    QSettings *store = MainWindowAccess::settings(*w);

    // Emitting the tray icon's own signal stands in for a click, so no click on a real tray is
    // needed. The same activation hides a visible window and shows a hidden one.
    emit tray->activated(QSystemTrayIcon::Trigger);
    QVERIFY(!w->isVisible());
    QCOMPARE(store->value(QStringLiteral("Hidden")).toInt(), 1);

    emit tray->activated(QSystemTrayIcon::Trigger);
    QVERIFY(w->isVisible());
    QCOMPARE(store->value(QStringLiteral("Hidden")).toInt(), 0);
}

// Connection 24.
void TestWiring::pingModeActionOnlyOnUserActivation()
{
    PtyBoard board;
    QVERIFY(board.isValid());
    auto w = startWithStoredPort(board);
    const MainWindowForm &form = MainWindowAccess::form(*w);
    QSettings *store = MainWindowAccess::settings(*w);
    QVERIFY(!form.tab_2->isEnabled());

    // A check made by code is no activation.
    form.actionPing_mode->setChecked(true);
    QVERIFY(!store->contains(QStringLiteral("Ping_mode")));
    QVERIFY(!form.tab_2->isEnabled());
    // Unchecked again so that the first trigger below switches the mode on, and the second one
    // off.
    form.actionPing_mode->setChecked(false);

    form.actionPing_mode->trigger();
    QCOMPARE(store->value(QStringLiteral("Ping_mode")).toBool(), true);
    QVERIFY(form.tab_2->isEnabled());

    form.actionPing_mode->trigger();
    QCOMPARE(store->value(QStringLiteral("Ping_mode")).toBool(), false);
    QVERIFY(!form.tab_2->isEnabled());
}

// Connection 25.
void TestWiring::addressEditStoresWhenFinished()
{
    PtyBoard board;
    QVERIFY(board.isValid());
    auto w = startWithStoredPort(board);
    const MainWindowForm &form = MainWindowAccess::form(*w);
    QSettings *store = MainWindowAccess::settings(*w);
    // Ping mode is off, so the tab starts disabled, and a disabled field would ignore the key
    // press. Enabling the tab directly leaves the Ping_mode setting untouched.
    form.tab_2->setEnabled(true);

    // Setting the text from code does not emit editingFinished, so nothing may be stored yet. The
    // Return key below emits it.
    form.lineEdit->setText(QStringLiteral("127.0.0.1"));
    QVERIFY(!store->contains(QStringLiteral("Ping_mode_Addr")));

    QTest::keyClick(form.lineEdit, Qt::Key_Return);
    QCOMPARE(store->value(QStringLiteral("Ping_mode_Addr")).toString(),
             QStringLiteral("127.0.0.1"));
}

// Connection 26.
void TestWiring::heartbeatTickSendsHeartbeat()
{
    PtyBoard board;
    QVERIFY(board.isValid());
    auto w = startWithStoredPort(board);
    QVERIFY(arrived(board, 2));
    board.clear();

    // A short interval only speeds the ticks up; the connection is the same.
    QTimer *heartbeat = MainWindowAccess::heartbeatTimer(*w);
    heartbeat->start(50);
    QTRY_VERIFY_WITH_TIMEOUT(board.requestBytes().size() >= 2, 5000);
    heartbeat->stop();
    // A heartbeat already handed to the worker can still reach the board after the timer stops, so
    // the record is read a little later.
    QTest::qWait(200);
    const QStringList seen = requestsOf(board);
    // The number of ticks depends on the machine's speed, so the test asks that each recorded
    // request is ~U instead of fixing a count. The start-up ~W5 requests would break this, hence
    // the clear above.
    QCOMPARE(seen.count(QStringLiteral("~U")), seen.size());
}

// Connection 27.
void TestWiring::autostartActionRegisters()
{
    PtyBoard board;
    QVERIFY(board.isValid());
    auto w = startWithStoredPort(board);
    QAction *autostart = MainWindowAccess::form(*w).actionAutostart;
    QVERIFY(autostart->isEnabled());
    QVERIFY(autostart->isVisible());
    QVERIFY(!autostart->isChecked());
    // init() removed any earlier entry, so an entry found after the first trigger was written by
    // that trigger.
    QVERIFY(!QFile::exists(AutostartEntry::filePath()));

    autostart->trigger();
    QVERIFY(autostart->isChecked());
    QVERIFY(AutostartEntry::isRegistered());

    // Switching off deletes the file instead of leaving a disabled entry behind.
    autostart->trigger();
    QVERIFY(!autostart->isChecked());
    QVERIFY(!QFile::exists(AutostartEntry::filePath()));
}

void TestWiring::autostartStateLoadedWithoutWriting()
{
    // An entry the program did not write: rewriting it would change it.
    const QByteArray entry = "[Desktop Entry]\nType=Application\nExec=elsewhere\n";
    // The autostart directory may not exist yet, and opening the file does not create it. mkpath()
    // also succeeds when the directory is already there.
    QVERIFY(QDir().mkpath(QFileInfo(AutostartEntry::filePath()).absolutePath()));
    {
        // The inner block closes the file, which writes out its buffer before the window looks for
        // the entry.
        QFile file(AutostartEntry::filePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(entry);
    }

    PtyBoard board;
    QVERIFY(board.isValid());
    auto w = startWithStoredPort(board);
    // The entry's Exec line names another program, yet the action is checked, so the state does
    // not depend on this program having written the entry.
    QVERIFY(MainWindowAccess::form(*w).actionAutostart->isChecked());
    QCOMPARE(fileContents(AutostartEntry::filePath()), entry);
}

// The test class is declared in a source file, so the moc output has to be included after it.
// Without that include the class would have no meta-object code to link.
TARVELLE_TEST_MAIN(TestWiring)
#include "tst_wiring.moc"
