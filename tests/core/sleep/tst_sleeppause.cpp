#include "core/sleep/sleeppause.h"
#include "coretestmain.h"

#include <memory>

namespace
{
// The board's link and the heartbeat as one log of what the pause did, in
// order. Requests are tickets 1, 2, ... unless no port is chosen.
struct FakeHeartbeat {
    QStringList log;
    bool portChosen = true;
    quint64 lastTicket = 0;
    int period = 7;
    // What the link state says of the user's own pause.
    bool pausedByUser = false;

    std::unique_ptr<SleepPause> makePause()
    {
        SleepPause::Hooks hooks;
        hooks.submit = [this](const BoardRequest &request) -> SleepPause::Ticket {
            if (!portChosen)
                return 0;
            log << QString::fromLatin1(request.bytes());
            return ++lastTicket;
        };
        hooks.stopTicks = [this] { log << QStringLiteral("stop ticks"); };
        hooks.startTicks = [this] { log << QStringLiteral("start ticks"); };
        hooks.period = [this] { return period; };
        hooks.allowSleep = [this] { log << QStringLiteral("allow sleep"); };
        hooks.pausedByUser = [this] { return pausedByUser; };
        return std::make_unique<SleepPause>(hooks);
    }
};
} // namespace

class TestSleepPause : public QObject
{
    Q_OBJECT

private slots:
    void sleepWaitsForThePauseToBeWritten();
    void sleepWithoutAPortIsAllowedAtOnce();
    void wakingTakesUpTheHeartbeat_data();
    void wakingTakesUpTheHeartbeat();
};

void TestSleepPause::sleepWaitsForThePauseToBeWritten()
{
    FakeHeartbeat board;
    auto pause = board.makePause();
    QSignalSpy paused(pause.get(), &SleepPause::pausedForSleep);
    board.log << QStringLiteral("~U");
    board.lastTicket = 1; // a heartbeat still queued ahead of the pause

    pause->prepareForSleep();
    QCOMPARE(board.log, QStringList({"~U", "stop ticks", "~P1"}));
    QCOMPARE(paused.count(), 1);
    QVERIFY(pause->isAsleep());

    // The heartbeat ahead of it is written first: not yet.
    pause->requestWritten(1);
    QCOMPARE(board.log.count(QStringLiteral("allow sleep")), 0);

    pause->requestWritten(2);
    QCOMPARE(board.log.last(), QStringLiteral("allow sleep"));

    // A second notice of the same sleep neither pauses nor allows again.
    pause->prepareForSleep();
    pause->requestWritten(2);
    QCOMPARE(board.log, QStringList({"~U", "stop ticks", "~P1", "allow sleep"}));
    QCOMPARE(paused.count(), 1);
}

void TestSleepPause::sleepWithoutAPortIsAllowedAtOnce()
{
    FakeHeartbeat board;
    board.portChosen = false;
    auto pause = board.makePause();

    pause->prepareForSleep();
    QCOMPARE(board.log, QStringList({"stop ticks", "allow sleep"}));
}

void TestSleepPause::wakingTakesUpTheHeartbeat_data()
{
    QTest::addColumn<bool>("pausedByUser");
    QTest::addColumn<bool>("sleepAllowed");
    QTest::addColumn<QStringList>("afterWaking");

    const QStringList resumed{"~P0", "~W7", "~U", "start ticks"};
    // Paused from the menu: stays paused, but a board that lost power in sleep
    // comes back counting, so it still gets its period and heartbeats.
    const QStringList stillPaused{"~W7", "~U", "start ticks"};
    QTest::newRow("running") << false << true << resumed;
    QTest::newRow("paused by the user") << true << true << stillPaused;
    // Sleep given up before the pause was written: the late write allows nothing.
    QTest::newRow("sleep given up early") << false << false << resumed;
}

void TestSleepPause::wakingTakesUpTheHeartbeat()
{
    QFETCH(bool, pausedByUser);
    QFETCH(bool, sleepAllowed);
    QFETCH(QStringList, afterWaking);

    FakeHeartbeat board;
    auto pause = board.makePause();
    QSignalSpy resumed(pause.get(), &SleepPause::resumedAfterSleep);

    pause->prepareForSleep();
    // Asked on waking, not remembered: the pause is the link state's.
    board.pausedByUser = pausedByUser;
    const quint64 pauseTicket = board.lastTicket;
    if (sleepAllowed)
        pause->requestWritten(pauseTicket);
    board.log.clear();

    pause->resumeAfterSleep();
    pause->requestWritten(pauseTicket);
    QCOMPARE(board.log, afterWaking);
    QCOMPARE(resumed.count(), 1);
    QVERIFY(!pause->isAsleep());
}

TARVELLE_CORE_TEST_MAIN(TestSleepPause)
#include "tst_sleeppause.moc"
