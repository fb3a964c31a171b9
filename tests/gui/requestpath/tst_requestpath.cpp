#include "fakeports.h"
#include "mainwindowaccess.h"
#include "ptyboard.h"
#include "testmain.h"
#include "testwindow.h"
#include "workerrecorder.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QSlider>

#include <memory>

namespace
{
// The store the window keeps its port in.
QString storedPort()
{
    QSettings store(QStringLiteral("Brumholt"), QStringLiteral("Tarvelle Monitor"));
    return store.value(QStringLiteral("Port")).toString();
}

bool portIsStored()
{
    QSettings store(QStringLiteral("Brumholt"), QStringLiteral("Tarvelle Monitor"));
    return store.contains(QStringLiteral("Port"));
}

// The scan sees exactly these names and never the machine's own ports.
void listPorts(TestPlatform &platform, const QStringList &names)
{
    platform.ports = ([names] { return FakePorts::usb(names); });
}

QStringList portList(MainWindow &window)
{
    QStringList names;
    const QComboBox *list = MainWindowAccess::form(window).comboBox;
    for (int i = 0; i < list->count(); ++i)
        names.append(list->itemData(i).toString());
    return names;
}

QList<QByteArray> bytesOf(const QStringList &requests)
{
    QList<QByteArray> list;
    for (const QString &request : requests)
        list.append(request.toLatin1());
    return list;
}

// Lets the requests already on their way arrive and be answered.
void settle(int ms = 200)
{
    QTest::qWait(ms);
}

// A window whose scan found both boards, switched to the second one; the
// heartbeat is stopped and both boards are cleared of what start-up sent (the
// answers to the second board's may still be on their way).
// Null when the second board never heard from the window.
std::unique_ptr<MainWindow> windowOnSecondBoard(TestPlatform &platform, PtyBoard &first,
                                                PtyBoard &second)
{
    listPorts(platform, {first.portName(), second.portName()});
    auto window = std::make_unique<MainWindow>(TestWindow::options(platform));
    MainWindowAccess::form(*window).comboBox->setCurrentIndex(1);
    MainWindowAccess::heartbeatTimer(*window)->stop();
    // The new selection stores the port and restarts the heartbeat: two period requests.
    // The worker performs requests in order, so once these have arrived, so
    // has everything start-up sent the first board.
    if (!QTest::qWaitFor([&second] { return second.requestBytes().size() >= 2; }, 5000))
        return nullptr;
    first.clear();
    second.clear();
    return window;
}
} // namespace

class TestRequestPath : public QObject
{
    Q_OBJECT

    TestPlatform platform;

private slots:
    void init();
    void menuRequestsLeaveOnTheSelectedPort_data();
    void menuRequestsLeaveOnTheSelectedPort();
    void periodRequestFollowsTheSlider();
    void heartbeatLeavesOnTheSelectedPort();
    void lateAnswerEndsInReadTimeout();
    void scanPutsUsbFirstAndSelectsIt();
    void scanWithoutUsbChoosesNothing();
    void rescanKeepsTheChosenPort();
};

void TestRequestPath::init()
{
    listPorts(platform, {});
    // With no stored port the window scans on construction.
    QSettings store(QStringLiteral("Brumholt"), QStringLiteral("Tarvelle Monitor"));
    store.clear();
    store.sync();
}

void TestRequestPath::menuRequestsLeaveOnTheSelectedPort_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("requests");
    QTest::newRow("channel 3 set 1") << "actionSet_1" << QStringList{"~S3"};
    QTest::newRow("channel 3 set 0") << "actionSet_0" << QStringList{"~R3"};
    QTest::newRow("channel 4 set 1") << "actionSet_2" << QStringList{"~S4"};
    QTest::newRow("channel 4 set 0") << "actionSet_3" << QStringList{"~R4"};
    QTest::newRow("channel 3 reset") << "actionReset" << QStringList{"~S3", "~R3"};
    QTest::newRow("channel 4 reset") << "actionReset_2" << QStringList{"~S4", "~R4"};
    QTest::newRow("self test reset") << "actionReset_3" << QStringList{"~T1"};
    QTest::newRow("self test power") << "actionPower_3" << QStringList{"~T2"};
    QTest::newRow("timer pause") << "actionPause_timer" << QStringList{"~P1"};
    QTest::newRow("timer resume") << "actionResume_timer" << QStringList{"~P0"};
    QTest::newRow("device info") << "actionAbout" << QStringList{"~I"};
}

void TestRequestPath::menuRequestsLeaveOnTheSelectedPort()
{
    QFETCH(QString, action);
    QFETCH(QStringList, requests);
    PtyBoard first;
    PtyBoard second;
    QVERIFY(first.isValid() && second.isValid());
    const auto window = windowOnSecondBoard(platform, first, second);
    QVERIFY(window);
    auto *entry = window->findChild<QAction *>(action);
    QVERIFY(entry);

    entry->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(second.requestBytes(), bytesOf(requests), 5000);
    settle();
    QCOMPARE(second.received(), bytesOf(requests).join());
    QCOMPARE(first.received(), QByteArray());
}

void TestRequestPath::periodRequestFollowsTheSlider()
{
    PtyBoard first;
    PtyBoard second;
    QVERIFY(first.isValid() && second.isValid());
    const auto window = windowOnSecondBoard(platform, first, second);
    QVERIFY(window);
    QSlider *period = MainWindowAccess::form(*window).horizontalSlider;
    QCOMPARE(period->minimum(), 1);
    QCOMPARE(period->maximum(), 9);

    QStringList requests;
    for (int minutes = 1; minutes <= 9; ++minutes) {
        if (period->value() == minutes)
            continue; // no change, nothing sent
        period->setValue(minutes);
        requests.append(QStringLiteral("~W%1").arg(minutes));
    }
    QTRY_COMPARE_WITH_TIMEOUT(second.requestBytes(), bytesOf(requests), 5000);
    QCOMPARE(requests.size(), 9); // the walk starts away from 1, so every value is sent
    settle();
    QCOMPARE(second.received(), bytesOf(requests).join());
    QCOMPARE(first.received(), QByteArray());
}

void TestRequestPath::heartbeatLeavesOnTheSelectedPort()
{
    PtyBoard first;
    PtyBoard second;
    QVERIFY(first.isValid() && second.isValid());
    const auto window = windowOnSecondBoard(platform, first, second);
    QVERIFY(window);

    // One tick of the heartbeat timer, without waiting its 3 s interval.
    QVERIFY(QMetaObject::invokeMethod(MainWindowAccess::heartbeatTimer(*window), "timeout"));
    QTRY_COMPARE_WITH_TIMEOUT(second.requestBytes(), bytesOf({"~U"}), 5000);
    settle();
    QCOMPARE(second.received(), QByteArray("\x7e\x55"));
    QCOMPARE(first.received(), QByteArray());
}

// Requests allow the board 50 ms to start its answer; far later is a failure.
void TestRequestPath::lateAnswerEndsInReadTimeout()
{
    PtyBoard first;
    PtyBoard second;
    QVERIFY(first.isValid() && second.isValid());
    const auto window = windowOnSecondBoard(platform, first, second);
    QVERIFY(window);
    second.setReply([](const QByteArray &) {
        QThread::msleep(300);
        return QByteArray("~A");
    });
    // Start-up's answers come in before the recording starts.
    settle();
    SerialThread &worker = MainWindowAccess::worker(*window);
    // Recorded on the test thread: a spy on the worker is written from its thread.
    const WorkerRecorder record(worker);
    const QStringList &timeouts = record.timeouts;
    const QStringList &responses = record.responses;

    MainWindowAccess::sendRequest(*window, BoardRequest::fromBytes("~U"));
    QTRY_COMPARE_WITH_TIMEOUT(timeouts.count(), 1, 5000);
    QVERIFY2(timeouts.at(0).startsWith(QLatin1String("Wait read response timeout ")),
             qPrintable(timeouts.at(0)));
    QCOMPARE(responses.count(), 0);
    QCOMPARE(second.requestBytes(), bytesOf({"~U"}));
}

void TestRequestPath::scanPutsUsbFirstAndSelectsIt()
{
    PtyBoard board;
    PtyBoard uart;
    QVERIFY(board.isValid() && uart.isValid());
    // A mainboard UART listed first, the USB board after it.
    platform.ports = ([&] {
        return FakePorts::other({uart.portName(), QStringLiteral("/nonexistent/ttyS1")}) +
               FakePorts::usb({board.portName()});
    });
    MainWindow window(TestWindow::options(platform));

    // USB first; the only USB port is selected, stored and fed.
    QCOMPARE(portList(window), QStringList({board.portName(), uart.portName(),
                                            QStringLiteral("/nonexistent/ttyS1")}));
    QCOMPARE(MainWindowAccess::form(window).comboBox->currentIndex(), 0);
    QCOMPARE(storedPort(), board.portName());
    QTRY_VERIFY_WITH_TIMEOUT(!board.requestBytes().isEmpty(), 5000);
    settle();
    QCOMPARE(uart.received(), QByteArray());
}

// Without a USB port nothing is chosen, nothing is stored, and not a byte
// goes to any port until the user picks one.
void TestRequestPath::scanWithoutUsbChoosesNothing()
{
    PtyBoard uart;
    QVERIFY(uart.isValid());
    platform.ports = ([&] { return FakePorts::other({uart.portName()}); });
    MainWindow window(TestWindow::options(platform));
    SerialThread &worker = MainWindowAccess::worker(window);
    // Recorded on the test thread: a spy on the worker is written from its thread.
    const WorkerRecorder record(worker);
    const QStringList &timeouts = record.timeouts;
    const QStringList &errors = record.errors;

    QCOMPARE(MainWindowAccess::form(window).comboBox->count(), 1);
    QCOMPARE(MainWindowAccess::form(window).comboBox->currentIndex(), -1);
    QVERIFY(!portIsStored());
    QVERIFY(!MainWindowAccess::heartbeatTimer(window)->isActive());

    MainWindowAccess::sendRequest(window, BoardRequest::fromBytes("~U"));
    QTest::qWait(500);
    QCOMPARE(uart.received(), QByteArray());
    QCOMPARE(timeouts.count(), 0);
    QCOMPARE(errors.count(), 0);

    // The user's pick is stored and fed.
    MainWindowAccess::form(window).comboBox->setCurrentIndex(0);
    QCOMPARE(storedPort(), uart.portName());
    QTRY_VERIFY_WITH_TIMEOUT(!uart.received().isEmpty(), 5000);
    MainWindowAccess::heartbeatTimer(window)->stop();
    settle();
}

// A rescan keeps the port the user chose rather than jumping to another.
void TestRequestPath::rescanKeepsTheChosenPort()
{
    PtyBoard first;
    PtyBoard second;
    QVERIFY(first.isValid() && second.isValid());
    const auto window = windowOnSecondBoard(platform, first, second);
    QVERIFY(window);
    QComboBox *list = MainWindowAccess::form(*window).comboBox;
    QCOMPARE(list->currentData().toString(), second.portName());
    QCOMPARE(storedPort(), second.portName());

    MainWindowAccess::form(*window).pushButton->click();
    MainWindowAccess::heartbeatTimer(*window)->stop();
    QCOMPARE(portList(*window), QStringList({first.portName(), second.portName()}));
    QCOMPARE(list->currentIndex(), 1);
    QCOMPARE(storedPort(), second.portName());

    // The next request still goes to the chosen board.
    settle();
    first.clear();
    second.clear();
    MainWindowAccess::sendRequest(*window, BoardRequest::fromBytes("~T1"));
    QTRY_COMPARE_WITH_TIMEOUT(second.requestBytes(), bytesOf({"~T1"}), 5000);
    settle();
    QCOMPARE(second.received(), QByteArray("~T1"));
    QCOMPARE(first.received(), QByteArray());
}

TARVELLE_TEST_MAIN(TestRequestPath)
#include "tst_requestpath.moc"
