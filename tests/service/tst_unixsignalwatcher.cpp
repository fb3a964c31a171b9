#include "core/platform/linux/unixsignalwatcher.h"
#include "coretestmain.h"

#include <csignal>
#include <unistd.h>

namespace
{
using Handler = void (*)(int);

// QtTest has handlers of its own for these signals: they are the ones to get back.
Handler handlerOf(int signalNumber)
{
    struct sigaction current = {};
    ::sigaction(signalNumber, nullptr, &current);
    return current.sa_handler;
}
} // namespace

class TestUnixSignalWatcher : public QObject
{
    Q_OBJECT

private slots:
    void signalsArriveThroughTheEventLoop_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<int>("terminations");
        QTest::addColumn<int>("reloads");
        QTest::newRow("SIGTERM") << int(SIGTERM) << 1 << 0;
        QTest::newRow("SIGINT") << int(SIGINT) << 1 << 0;
        QTest::newRow("SIGHUP") << int(SIGHUP) << 0 << 1;
    }

    void signalsArriveThroughTheEventLoop()
    {
        QFETCH(int, signalNumber);
        QFETCH(int, terminations);
        QFETCH(int, reloads);
        UnixSignalWatcher watcher;
        QVERIFY(watcher.isActive());
        QSignalSpy terminate(&watcher, &UnixSignalWatcher::terminateRequested);
        QSignalSpy reload(&watcher, &UnixSignalWatcher::reloadRequested);

        QCOMPARE(::kill(::getpid(), signalNumber), 0);
        // Nothing is emitted from inside the handler.
        QCOMPARE(terminate.count() + reload.count(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(terminate.count() + reload.count(), 1, 5000);
        QTest::qWait(50);
        QCOMPARE(terminate.count(), terminations);
        QCOMPARE(reload.count(), reloads);
        if (terminations)
            QCOMPARE(terminate.first().first().toInt(), signalNumber);
    }

    // Each signal raised while the loop is busy is still seen, in order.
    void signalsRaisedTogetherAreAllSeen()
    {
        UnixSignalWatcher watcher;
        QSignalSpy terminate(&watcher, &UnixSignalWatcher::terminateRequested);
        QSignalSpy reload(&watcher, &UnixSignalWatcher::reloadRequested);
        ::raise(SIGHUP);
        ::raise(SIGTERM);
        QTRY_COMPARE_WITH_TIMEOUT(terminate.count(), 1, 5000);
        QCOMPARE(reload.count(), 1);
    }

    // The handlers belong to the process: one watcher at a time holds them,
    // gives back the earlier ones when it goes, and a later one can take over.
    void oneWatcherAtATimeAndHandlersRestored()
    {
        const Handler termBefore = handlerOf(SIGTERM);
        const Handler intBefore = handlerOf(SIGINT);
        const Handler hupBefore = ::signal(SIGHUP, SIG_IGN);
        {
            UnixSignalWatcher first;
            QVERIFY(first.isActive());
            QVERIFY(handlerOf(SIGTERM) != termBefore);
            UnixSignalWatcher second;
            QVERIFY(!second.isActive());
            QSignalSpy firstTerminate(&first, &UnixSignalWatcher::terminateRequested);
            ::raise(SIGINT);
            QTRY_COMPARE_WITH_TIMEOUT(firstTerminate.count(), 1, 5000);
        }
        QVERIFY(handlerOf(SIGTERM) == termBefore);
        QVERIFY(handlerOf(SIGINT) == intBefore);
        QVERIFY(handlerOf(SIGHUP) == SIG_IGN);
        ::signal(SIGHUP, hupBefore);

        UnixSignalWatcher later;
        QVERIFY(later.isActive());
        QSignalSpy reload(&later, &UnixSignalWatcher::reloadRequested);
        ::raise(SIGHUP);
        QTRY_COMPARE_WITH_TIMEOUT(reload.count(), 1, 5000);
    }

    // A slot that ends the watcher (as quitting may) must not leave the
    // reader on a closed pair.
    void slotMayDeleteTheWatcher()
    {
        const Handler termBefore = handlerOf(SIGTERM);
        auto *watcher = new UnixSignalWatcher;
        QPointer<UnixSignalWatcher> guard(watcher);
        connect(watcher, &UnixSignalWatcher::terminateRequested, watcher,
                [watcher] { delete watcher; });
        ::raise(SIGTERM);
        ::raise(SIGTERM);
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 5000);
        QVERIFY(handlerOf(SIGTERM) == termBefore);
    }
};

TARVELLE_CORE_TEST_MAIN(TestUnixSignalWatcher)
#include "tst_unixsignalwatcher.moc"
