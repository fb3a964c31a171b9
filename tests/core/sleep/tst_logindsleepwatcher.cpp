/*
 * Runs a LogindSleepWatcher against a fake logind and follows its delay lock from both ends: the
 * watcher's signals and state, and the fake's count of open locks. A lock is taken at start,
 * PrepareForSleep true leads to aboutToSleep, and allowSleep() or the watcher's own time bound
 * closes the lock; PrepareForSleep false leads to wokeUp and, if the lock was closed, to a new
 * one. The answers arrive through the event loop, so the tests wait for a signal or poll before
 * they judge.
 */
#include "core/platform/linux/logindsleepwatcher.h"
#include "core/platform/platform.h"
#include "coretestmain.h"
#include "fakelogind.h"

#include <QElapsedTimer>

#include <functional>
#include <memory>

namespace
{
// Generous bound for anything that should happen "at once" on a busy machine.
constexpr int promptMs = 3000;

// Polls for states that have no signal to wait for, such as the fake's lock count. The condition
// is tested before the clock, so one that already holds succeeds at once.
bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() >= timeoutMs)
            return false;
        // qWait() keeps the event loop running; a plain sleep would stop the D-Bus traffic the
        // condition depends on.
        QTest::qWait(10);
    }
    return true;
}

// A watcher on the fake logind's bus, with its signals recorded.
struct WatchedSleep {
    explicit WatchedSleep(FakeLogind &logind)
        : watcher(logind.clientConnection(QStringLiteral("watcher"))),
          asleep(&watcher, &SleepWatcher::aboutToSleep), awake(&watcher, &SleepWatcher::wokeUp),
          availability(&watcher, &SleepWatcher::availabilityChanged)
    {
    }
    // Declared before the spies because members are built in this order and the spies connect to
    // it.
    LogindSleepWatcher watcher;
    QSignalSpy asleep;
    QSignalSpy awake;
    QSignalSpy availability;
};

// The arguments of logind's Inhibit call in order: what, who, why and mode. Mode "delay" holds
// sleep back for a limited time, where "block" would forbid it.
const QStringList expectedInhibit{"sleep", "Tarvelle Monitor",
                                  "Pause the watchdog board before sleeping", "delay"};
} // namespace

class TestLogindSleepWatcher : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void takesADelayLockAtStart();
    void holdsSleepUntilAllowed();
    void allowsSleepByItselfAfterTheBound();
    void keepsTheLockWhenSleepIsGivenUp();
    void takesANewLockFromARestartedLogind();
    void unavailableWithAReason_data();
    void unavailableWithAReason();
    void createdWatcherUsesTheSystemBus();

private:
    // Made anew by init() for each test and each data row, so lock counts and recorded calls start
    // from nothing.
    std::unique_ptr<FakeLogind> logind;
};

void TestLogindSleepWatcher::init()
{
    logind = std::make_unique<FakeLogind>();
}

void TestLogindSleepWatcher::cleanup()
{
    // The log has to be printed before the fake is destroyed, and is of use only for a failed
    // test.
    if (QTest::currentTestFailed())
        qWarning().noquote() << logind->log();
    logind.reset();
}

void TestLogindSleepWatcher::takesADelayLockAtStart()
{
    QVERIFY(logind->start());
    WatchedSleep sleep(*logind);
    QVERIFY(!sleep.watcher.isAvailable()); // logind has not answered yet

    // wait() misses a signal sent before it is called. None can be lost here, as the event loop
    // has not run since the watcher was made.
    QVERIFY(sleep.availability.wait(promptMs));
    QVERIFY(sleep.watcher.isAvailable());
    QVERIFY(sleep.watcher.unavailableReason().isEmpty());
    QVERIFY(sleep.watcher.holdsLock());
    QCOMPARE(logind->inhibitCalls(), QList<QStringList>{expectedInhibit});
    QCOMPARE(logind->openLocks(), 1);
}

void TestLogindSleepWatcher::holdsSleepUntilAllowed()
{
    QVERIFY(logind->start());
    WatchedSleep sleep(*logind);
    // Without a lock held first, the count of 0 further down would prove nothing.
    QVERIFY(waitUntil([&] { return sleep.watcher.holdsLock(); }, promptMs));

    QVERIFY(logind->emitPrepareForSleep(true));
    QVERIFY(sleep.asleep.wait(promptMs));
    // Long enough for a lock closed too early to show, and well short of the bound at which the
    // watcher lets go by itself.
    QTest::qWait(500);
    QCOMPARE(logind->openLocks(), 1);

    sleep.watcher.allowSleep();
    QVERIFY(waitUntil([&] { return logind->openLocks() == 0; }, promptMs));

    QVERIFY(logind->emitPrepareForSleep(false));
    QVERIFY(sleep.awake.wait(promptMs));
    QVERIFY(waitUntil([&] { return logind->openLocks() == 1; }, promptMs));
    // Two calls, because a closed delay lock is used up and the next sleep needs a fresh one.
    QCOMPARE(logind->inhibitCalls(), QList<QStringList>({expectedInhibit, expectedInhibit}));
    QCOMPARE(sleep.asleep.count(), 1);
    QCOMPARE(sleep.awake.count(), 1);
    QVERIFY(sleep.watcher.isAvailable());
}

void TestLogindSleepWatcher::allowsSleepByItselfAfterTheBound()
{
    QVERIFY(logind->start());
    WatchedSleep sleep(*logind);
    QVERIFY(waitUntil([&] { return sleep.watcher.holdsLock(); }, promptMs));

    QElapsedTimer held;
    held.start();
    QVERIFY(logind->emitPrepareForSleep(true));
    // Nobody calls allowSleep() here, so only the watcher's own bound can close the lock.
    QVERIFY(waitUntil([&] { return logind->openLocks() == 0; },
                      SleepWatcher::maxSleepDelayMs + promptMs));
    // The lower limit leaves 200 ms for timer inaccuracy: with a bound of 2000 ms, a lock closed
    // after 1700 ms fails and one closed after 1850 ms passes.
    QVERIFY2(held.elapsed() >= SleepWatcher::maxSleepDelayMs - 200,
             qPrintable(QString::number(held.elapsed())));
    QCOMPARE(sleep.asleep.count(), 1);
}

// A sleep given up (PrepareForSleep false before the lock was closed) must
// leave the lock held for the next one, also past the bound.
void TestLogindSleepWatcher::keepsTheLockWhenSleepIsGivenUp()
{
    QVERIFY(logind->start());
    WatchedSleep sleep(*logind);
    QVERIFY(waitUntil([&] { return sleep.watcher.holdsLock(); }, promptMs));

    QVERIFY(logind->emitPrepareForSleep(true));
    QVERIFY(sleep.asleep.wait(promptMs));
    QVERIFY(logind->emitPrepareForSleep(false));
    QVERIFY(sleep.awake.wait(promptMs));
    // Waits past the bound counted from the first signal: a timer still running from the abandoned
    // sleep would close the lock in this time.
    QTest::qWait(SleepWatcher::maxSleepDelayMs + 500);

    QCOMPARE(logind->openLocks(), 1);
    // The open count alone would not tell a kept lock from one closed and taken again; a single
    // Inhibit call does.
    QCOMPARE(logind->inhibitCalls().size(), 1);

    // Allowing while awake releases nothing either.
    sleep.watcher.allowSleep();
    // Gives a wrongly closed lock time to reach the fake before the count is read.
    QTest::qWait(200);
    QCOMPARE(logind->openLocks(), 1);
}

void TestLogindSleepWatcher::takesANewLockFromARestartedLogind()
{
    QVERIFY(logind->startBus());
    WatchedSleep sleep(*logind);
    // The outcome of the first attempt is announced even when it is a failure and isAvailable()
    // stays false.
    QVERIFY(sleep.availability.wait(promptMs));
    QVERIFY(!sleep.watcher.isAvailable()); // no logind yet

    QVERIFY(logind->startLogind());
    QVERIFY(waitUntil([&] { return sleep.watcher.isAvailable(); }, promptMs));
    QCOMPARE(logind->openLocks(), 1);

    logind->stopLogind();
    QVERIFY(logind->startLogind());
    QVERIFY(waitUntil([&] { return logind->openLocks() == 1; }, promptMs));
    // A full round with the restarted logind: its signal must still reach the watcher, and
    // allowSleep() must close the new lock, not one left from before.
    QVERIFY(logind->emitPrepareForSleep(true));
    QVERIFY(sleep.asleep.wait(promptMs));
    sleep.watcher.allowSleep();
    QVERIFY(waitUntil([&] { return logind->openLocks() == 0; }, promptMs));
}

void TestLogindSleepWatcher::unavailableWithAReason_data()
{
    QTest::addColumn<bool>("withBus");
    QTest::addColumn<bool>("withLogind");
    QTest::addColumn<bool>("lockRefused");
    QTest::addColumn<QString>("reasonPart");

    // The rows fail one step later each time: no connection, a bus without the logind service, and
    // a logind that refuses the lock.
    QTest::newRow("no bus") << false << false << false << "no system bus";
    QTest::newRow("no logind") << true << false << false << "org.freedesktop.login1";
    QTest::newRow("lock refused") << true << true << true << "Access denied";
}

void TestLogindSleepWatcher::unavailableWithAReason()
{
    QFETCH(bool, withBus);
    QFETCH(bool, withLogind);
    QFETCH(bool, lockRefused);
    QFETCH(QString, reasonPart);

    if (withBus)
        QVERIFY(logind->startBus());
    if (withLogind)
        QVERIFY(logind->startLogind());
    // Must be set before the watcher is made, or its first request would be granted.
    if (lockRefused)
        QVERIFY(logind->refuseInhibit(true));
    const QDBusConnection bus =
        withBus ? logind->clientConnection(QStringLiteral("watcher"))
                : QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                QStringLiteral("nowhere"));

    LogindSleepWatcher watcher(bus);
    QSignalSpy availability(&watcher, &SleepWatcher::availabilityChanged);
    // This also requires that the failure is reported from the event loop: a signal sent inside
    // the constructor would come before the spy exists.
    QVERIFY(availability.wait(promptMs));
    QVERIFY(!watcher.isAvailable());
    const QString reason = watcher.unavailableReason();
    QVERIFY2(reason.contains(reasonPart) && !reason.contains(QLatin1Char('\n')),
             qPrintable(reason));
    // Allowing sleep without a lock must do nothing, so the count of announcements stays at 1.
    watcher.allowSleep();
    QTest::qWait(200);
    QCOMPARE(availability.count(), 1);
    // QtDBus keeps a named connection until it is disconnected by that name.
    if (!withBus)
        QDBusConnection::disconnectFromBus(QStringLiteral("nowhere"));
}

// What the monitor makes: the system bus as $DBUS_SYSTEM_BUS_ADDRESS names it.
void TestLogindSleepWatcher::createdWatcherUsesTheSystemBus()
{
    QVERIFY(logind->start());
    // Has to come before the watcher is created, since an open connection does not follow a later
    // change of the address.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", logind->address().toLocal8Bit());
    std::unique_ptr<SleepWatcher> watcher(Platform::system().createSleepWatcher(nullptr));
    QSignalSpy asleep(watcher.get(), &SleepWatcher::aboutToSleep);
    QVERIFY(waitUntil([&] { return watcher->isAvailable(); }, promptMs));
    // The lock appears on this fake, which proves that the watcher went to the address in the
    // variable.
    QCOMPARE(logind->openLocks(), 1);
    QVERIFY(logind->emitPrepareForSleep(true));
    QVERIFY(asleep.wait(promptMs));
}

TARVELLE_CORE_TEST_MAIN(TestLogindSleepWatcher)
#include "tst_logindsleepwatcher.moc"
