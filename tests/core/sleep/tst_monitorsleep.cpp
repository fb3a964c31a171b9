// The monitor around the computer's sleep, in-process: a board on a
// pseudo-terminal and logind faked on a private bus.

#include "core/board/boardlink.h"
#include "core/heartbeat/heartbeat.h"
#include "core/journal/eventjournal.h"
#include "core/monitor.h"
#include "core/monitorsettings.h"
#include "core/platform/linux/logindsleepwatcher.h"
#include "core/sleep/sleeppause.h"
#include "core/state/linkstate.h"
#include "core/state/protectionnotifier.h"
#include "coretestmain.h"
#include "fakelogind.h"
#include "monitoraccess.h"
#include "ptyboard.h"
#include "testplatform.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <memory>

namespace
{
// Generous bound for anything that should happen "at once" on a busy machine,
// and well short of the watcher's own 2 s bound on holding sleep back.
constexpr int promptMs = 1500;
// Where only the fact of feeding is judged, not the board's 3 s.
constexpr int shortTickMs = 150;
const QString noBusReason = QStringLiteral("Sleep not watched: no system bus");
const QString noLogindReason = QStringLiteral("Sleep not held back: logind gave no inhibitor lock");

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() >= timeoutMs)
            return false;
        QTest::qWait(10);
    }
    return true;
}

Monitor::Options ticking(int tickMs)
{
    Monitor::Options options;
    options.tickMs = tickMs;
    return options;
}

// A monitor feeding a board with period 7, its journal in a folder of its own.
struct FedMonitor {
    explicit FedMonitor(int tickMs = Heartbeat::intervalMs)
        : monitor(platform, ticking(tickMs), new EventJournal(journalDir.path()))
    {
    }

    QTemporaryDir journalDir;
    PtyBoard board;
    TestPlatform platform;
    Monitor monitor;
    QSignalSpy notifications{&monitor, &Monitor::notify};

    void startFeeding()
    {
        monitor.setPort(board.portName());
        monitor.setPeriod(7);
        monitor.start();
    }
    QList<QByteArray> requestsSince(int first) const { return board.requestBytes().mid(first); }
    QStringList journal() const { return monitor.journal()->lastLines(100); }
    int journalLinesContaining(const QString &text) const { return journal().filter(text).size(); }
};
} // namespace

class TestMonitorSleep : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void sleepPausesTheBoardAndWakingTakesItUp_data();
    void sleepPausesTheBoardAndWakingTakesItUp();
    void sleepWithoutAPortSendsNothingAndStartsNoTicks();
    void withoutSleepWatchingTheBoardIsStillFed_data();
    void withoutSleepWatchingTheBoardIsStillFed();

private:
    std::unique_ptr<FakeLogind> logind;
};

void TestMonitorSleep::init()
{
    logind = std::make_unique<FakeLogind>();
}

void TestMonitorSleep::cleanup()
{
    if (QTest::currentTestFailed())
        qWarning().noquote() << logind->log();
    logind.reset();
}

void TestMonitorSleep::sleepPausesTheBoardAndWakingTakesItUp_data()
{
    QTest::addColumn<bool>("pausedByUser");
    QTest::addColumn<QList<QByteArray>>("onWaking");
    QTest::addColumn<LinkState::Kind>("kindOnWaking");
    QTest::newRow("running") << false << QList<QByteArray>{"~P0", "~W7", "~U"}
                             << LinkState::Kind::Answering;
    // The user's pause stands: no "~P0", but the period and a heartbeat in
    // case the board lost power and woke counting.
    QTest::newRow("paused from the menu")
        << true << QList<QByteArray>{"~W7", "~U"} << LinkState::Kind::TimerPaused;
}

void TestMonitorSleep::sleepPausesTheBoardAndWakingTakesItUp()
{
    QFETCH(bool, pausedByUser);
    QFETCH(QList<QByteArray>, onWaking);
    QFETCH(LinkState::Kind, kindOnWaking);

    QVERIFY(logind->start());
    FedMonitor fed;
    fed.monitor.setSleepWatcher(new LogindSleepWatcher(logind->clientConnection("monitor")));
    fed.startFeeding();
    if (pausedByUser)
        fed.monitor.pauseTimer();
    QVERIFY(waitUntil([&] { return logind->openLocks() == 1; }, promptMs));
    QTRY_VERIFY_WITH_TIMEOUT(fed.board.requestBytes().size() >= (pausedByUser ? 2 : 1), promptMs);
    QTRY_COMPARE_WITH_TIMEOUT(fed.monitor.state()->kind(), kindOnWaking, promptMs);

    // Sleep: the pause goes out, then the lock is closed, sooner than the
    // watcher's own bound would close it.
    const int beforeSleep = fed.board.requestBytes().size();
    QElapsedTimer sinceSleep;
    sinceSleep.start();
    QVERIFY(logind->emitPrepareForSleep(true));
    QVERIFY(waitUntil([&] { return logind->openLocks() == 0; }, promptMs));
    QVERIFY2(sinceSleep.elapsed() < SleepWatcher::maxSleepDelayMs,
             qPrintable(QString::number(sinceSleep.elapsed())));
    // A tick due just as sleep came may come before the pause, never after.
    QVERIFY2(fed.requestsSince(beforeSleep).endsWith("~P1"),
             fed.requestsSince(beforeSleep).join(' ').constData());
    QVERIFY(!fed.monitor.isHeartbeatRunning());
    QCOMPARE(fed.monitor.state()->kind(), LinkState::Kind::TimerPaused);
    QCOMPARE(fed.monitor.state()->text(), QStringLiteral("Board timer paused: computer sleeping"));
    QCOMPARE(fed.journalLinesContaining(QStringLiteral("Computer going to sleep")), 1);

    // Waking: the heartbeat is taken up at once, and a new lock is taken.
    const int beforeWaking = fed.board.requestBytes().size();
    QVERIFY(logind->emitPrepareForSleep(false));
    QTRY_COMPARE_WITH_TIMEOUT(fed.requestsSince(beforeWaking), onWaking, promptMs);
    QVERIFY(fed.monitor.isHeartbeatRunning());
    QVERIFY(waitUntil([&] { return logind->openLocks() == 1; }, promptMs));
    QCOMPARE(logind->inhibitCalls().size(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(fed.monitor.state()->kind(), kindOnWaking, promptMs);
    if (pausedByUser)
        QCOMPARE(fed.monitor.state()->text(), QStringLiteral("Board timer paused"));
    QCOMPARE(fed.journalLinesContaining(QStringLiteral("Computer woke up")), 1);

    // A pause for sleep is no loss of protection.
    QCOMPARE(fed.notifications.count(), 0);
}

// Nothing is written to a port nobody chose, and sleep is not held back
// waiting for a write that will never come.
void TestMonitorSleep::sleepWithoutAPortSendsNothingAndStartsNoTicks()
{
    QVERIFY(logind->start());
    FedMonitor fed;
    fed.monitor.setSleepWatcher(new LogindSleepWatcher(logind->clientConnection("monitor")));
    QVERIFY(waitUntil([&] { return logind->openLocks() == 1; }, promptMs));

    QVERIFY(logind->emitPrepareForSleep(true));
    QVERIFY(waitUntil([&] { return logind->openLocks() == 0; }, promptMs));
    QVERIFY(logind->emitPrepareForSleep(false));
    QVERIFY(
        waitUntil([&] { return !MonitorAccess::sleepPause(fed.monitor)->isAsleep(); }, promptMs));
    QVERIFY(!fed.monitor.isHeartbeatRunning());
    QTest::qWait(200);
    QVERIFY(fed.board.received().isEmpty());
    QCOMPARE(fed.board.programOpenCount(), 0);
}

void TestMonitorSleep::withoutSleepWatchingTheBoardIsStillFed_data()
{
    QTest::addColumn<bool>("busWithoutLogind");
    QTest::addColumn<QString>("reason");
    // The test main points the system bus at a path where there is none.
    QTest::newRow("no system bus") << false << noBusReason;
    QTest::newRow("no logind") << true << noLogindReason;
}

void TestMonitorSleep::withoutSleepWatchingTheBoardIsStillFed()
{
    QFETCH(bool, busWithoutLogind);
    QFETCH(QString, reason);

    FedMonitor fed(shortTickMs);
    if (busWithoutLogind) {
        QVERIFY(logind->startBus());
        fed.monitor.setSleepWatcher(new LogindSleepWatcher(logind->clientConnection("monitor")));
    }
    fed.startFeeding();

    QTRY_VERIFY_WITH_TIMEOUT(fed.board.requestBytes().count("~U") >= 1, shortTickMs + 3000);
    QCOMPARE(fed.board.requestBytes().value(0), QByteArray("~W7"));
    QVERIFY(!MonitorAccess::sleepWatcher(fed.monitor)->isAvailable());
    QCOMPARE(fed.journalLinesContaining(reason), 1);
    QCOMPARE(fed.journalLinesContaining(QStringLiteral("Sleep not")), 1);
    QCOMPARE(fed.monitor.state()->kind(), LinkState::Kind::Answering);
}

TARVELLE_CORE_TEST_MAIN(TestMonitorSleep)
#include "tst_monitorsleep.moc"
