#include "supervision.h"
#include "testmain.h"
#include "workerrecorder.h"

#include <QComboBox>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>

using namespace Supervision;

namespace
{
enum class Occasion { StartUp, PeriodSlider, PortChange, Rescan };
enum class TimerAfter { Stopped, Kept, Restarted };

// Long enough that a restarted phase stands well apart from one that has
// aged, short enough not to wait the board's 3 s for it.
constexpr int occasionTickMs = 1000;

// Well above the board's 50 ms to start an answer, so that each failure is
// over long before the next tick; half the board's 3 s.
constexpr int silentTickMs = 1500;
} // namespace
Q_DECLARE_METATYPE(Occasion)
Q_DECLARE_METATYPE(TimerAfter)

class TestHeartbeat : public QObject
{
    Q_OBJECT

    TestPlatform platform;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void occasions_data();
    void occasions();
    void heartbeatsOutlastASilentBoard();

private:
    QStringList portsFound;
};

void TestHeartbeat::initTestCase()
{
    // Scans list only the boards played here, never the machine's ports.
    platform.ports = ([this] { return FakePorts::usb(portsFound); });
}

void TestHeartbeat::cleanupTestCase()
{
    platform.ports = {};
}

void TestHeartbeat::occasions_data()
{
    QTest::addColumn<bool>("portStored");
    QTest::addColumn<Occasion>("occasion");
    QTest::addColumn<QByteArrayList>("atFirstBoard");
    QTest::addColumn<QByteArrayList>("atSecondBoard");
    QTest::addColumn<TimerAfter>("timer");
    QTest::addColumn<bool>("secondBoardSelected");

    // The stored period is 7; the form starts at 5, and start-up sends that
    // first, before the stored value is loaded.
    const QByteArrayList none;
    QTest::newRow("start-up with a stored port")
        << true << Occasion::StartUp << QByteArrayList{"~W5", "~W7"} << none
        << TimerAfter::Restarted << false;
    // The scan finds one USB port: it is fed as if the user had picked it.
    QTest::newRow("start-up without a stored port")
        << false << Occasion::StartUp << QByteArrayList{"~W5", "~W7"} << none
        << TimerAfter::Restarted << false;
    QTest::newRow("period slider moved") << true << Occasion::PeriodSlider << QByteArrayList{"~W2"}
                                         << none << TimerAfter::Kept << false;
    QTest::newRow("port changed") << true << Occasion::PortChange << none
                                  << QByteArrayList{"~W7", "~W7"} << TimerAfter::Restarted << true;
    // The scan no longer lists the chosen port, and another USB port has
    // appeared: the chosen port stays chosen and fed, and the other gets
    // nothing.
    QTest::newRow("rescan without the chosen port")
        << false << Occasion::Rescan << QByteArrayList{"~W7"} << none << TimerAfter::Restarted
        << false;
}

void TestHeartbeat::occasions()
{
    QFETCH(bool, portStored);
    QFETCH(Occasion, occasion);
    QFETCH(QByteArrayList, atFirstBoard);
    QFETCH(QByteArrayList, atSecondBoard);
    QFETCH(TimerAfter, timer);
    QFETCH(bool, secondBoardSelected);

    PtyBoard first;
    PtyBoard second;
    QVERIFY(first.isValid() && second.isValid());
    QVariantMap values{{QStringLiteral("Time"), 7}};
    if (portStored)
        values.insert(QStringLiteral("Port"), first.portName());
    resetSettings(values);
    portsFound = QStringList{first.portName()};

    MainWindow w(TestWindow::options(platform, occasionTickMs));
    MainWindowForm &form = MainWindowAccess::form(w);
    QTimer *heartbeat = MainWindowAccess::heartbeatTimer(w);
    int remainingBefore = -1;
    if (occasion != Occasion::StartUp) {
        QCOMPARE(flush(w, first), QByteArrayList({"~W5", "~W7"}));
        // Let the phase age, so that a restart can be told from a kept phase.
        QTest::qWait(occasionTickMs * 2 / 5);
        remainingBefore = heartbeat->remainingTime();
        first.clear();
        second.clear();
        switch (occasion) {
        case Occasion::PeriodSlider:
            form.horizontalSlider->setValue(2);
            break;
        case Occasion::PortChange:
            form.comboBox->addItem(second.portName());
            form.comboBox->setCurrentIndex(1);
            break;
        case Occasion::Rescan:
            portsFound = QStringList{second.portName()};
            form.pushButton->click();
            break;
        case Occasion::StartUp:
            break;
        }
    }

    const int remaining = heartbeat->remainingTime();
    switch (timer) {
    case TimerAfter::Stopped:
        QVERIFY(!heartbeat->isActive());
        break;
    case TimerAfter::Kept:
        QVERIFY(heartbeat->isActive());
        QVERIFY2(remaining <= remainingBefore + 50,
                 qPrintable(QStringLiteral("re-phased: %1 ms left before, %2 ms after")
                                .arg(remainingBefore)
                                .arg(remaining)));
        break;
    case TimerAfter::Restarted:
        QVERIFY(heartbeat->isActive());
        QCOMPARE(heartbeat->interval(), occasionTickMs);
        QVERIFY2(remaining >= occasionTickMs - 300,
                 qPrintable(QStringLiteral("%1 ms left").arg(remaining)));
        break;
    }

    PtyBoard &selected = secondBoardSelected ? second : first;
    const QByteArrayList atSelected = flush(w, selected);
    QCOMPARE(secondBoardSelected ? requestsWithoutTicks(first) : atSelected, atFirstBoard);
    QCOMPARE(secondBoardSelected ? atSelected : requestsWithoutTicks(second), atSecondBoard);
    QCOMPARE(MainWindowAccess::settings(w)->value(QStringLiteral("Port")).toString(),
             selected.portName());
}

// The board stops answering and comes back: the ticks go on regardless, each
// failure is shown once and closes the port, the link stays quiet until the
// next tick, and each tick after a failure opens the port again with the
// period ahead of its heartbeat: what answers may be another board, or this
// one restarted on its own default.
void TestHeartbeat::heartbeatsOutlastASilentBoard()
{
    PtyBoard board;
    QVERIFY(board.isValid());
    board.setReply([](const QByteArray &) { return QByteArray(); });
    QStringList statusTexts;
    const qint64 startedAt = board.elapsedMs();
    auto w = windowOnPort(platform, board.portName(), {}, silentTickMs);
    QStatusBar *statusBar = MainWindowAccess::form(*w).statusBar;
    connect(statusBar, &QStatusBar::messageChanged, statusBar,
            [&](const QString &text) { statusTexts.append(text); });
    SerialThread &worker = MainWindowAccess::worker(*w);

    // Both start-up period requests go unanswered; the link then drops the port.
    QTRY_COMPARE_WITH_TIMEOUT(board.requestBytes(), QByteArrayList({"~W5", "~W5"}), 3000);
    QTRY_COMPARE_WITH_TIMEOUT(board.programOpenCount(), 0, 2000);
    // Recorded on the test thread: a spy on the worker is written from its thread.
    const WorkerRecorder record(worker);
    const QStringList &timeouts = record.timeouts;
    const QStringList &errors = record.errors;
    const QStringList &responses = record.responses;

    const auto tickTimes = [&board] {
        QVector<qint64> times;
        for (const PtyBoard::Request &r : board.requests()) {
            if (r.bytes == "~U")
                times.append(r.atMs);
        }
        return times;
    };

    QVERIFY(QTest::qWaitFor([&] { return tickTimes().size() == 1; }, silentTickMs + 3000));
    const qint64 firstTick = tickTimes().at(0) - startedAt;
    QVERIFY2(firstTick >= silentTickMs - 200 && firstTick <= silentTickMs + 800,
             qPrintable(QStringLiteral("first tick %1 ms after start-up").arg(firstTick)));
    // Nothing bounced between the worker and the window while waiting: the
    // tick's period at most.
    QVERIFY(timeouts.count() + errors.count() <= 1);

    QTRY_COMPARE_WITH_TIMEOUT(timeouts.count(), 2, 2000);
    const QString failure = timeouts.at(1);
    QVERIFY2(timeouts.at(0).startsWith(QStringLiteral("Wait read response timeout ")),
             qPrintable(timeouts.at(0)));
    QVERIFY2(failure.startsWith(QStringLiteral("Wait read response timeout ")),
             qPrintable(failure));
    QTRY_VERIFY_WITH_TIMEOUT(statusTexts.contains(failure), 2000);
    QTRY_COMPARE_WITH_TIMEOUT(board.programOpenCount(), 0, 2000);

    board.setReply([](const QByteArray &) { return QByteArrayLiteral("~A"); });
    QTRY_VERIFY_WITH_TIMEOUT(statusBar->currentMessage().isEmpty(), 2000);

    QVERIFY(QTest::qWaitFor([&] { return tickTimes().size() == 2; }, silentTickMs + 2000));
    const qint64 interval = tickTimes().at(1) - tickTimes().at(0);
    QVERIFY2(interval >= silentTickMs - 200 && interval <= silentTickMs + 800,
             qPrintable(QStringLiteral("ticks %1 ms apart").arg(interval)));
    QCOMPARE(timeouts.count() + errors.count(), 2);

    QTRY_COMPARE_WITH_TIMEOUT(responses, QStringList({"~A", "~A"}), 2000);
    QCOMPARE(board.requestBytes().mid(2), QByteArrayList({"~W5", "~U", "~W5", "~U"}));
    QCOMPARE(board.programOpenCount(), 1);
    QTest::qWait(300);
    QCOMPARE(timeouts.count() + errors.count(), 2);
    QCOMPARE(board.programOpenCount(), 1);
    QVERIFY(statusBar->currentMessage().isEmpty());
    QVERIFY(MainWindowAccess::heartbeatTimer(*w)->isActive());
}

TARVELLE_TEST_MAIN(TestHeartbeat)
#include "tst_heartbeat.moc"
