#include "core/board/pulsescheduler.h"
#include "core/board/serialthread.h"
#include "coretestmain.h"
#include "ptyboard.h"
#include "testplatform.h"
#include "workerrecorder.h"

#include <QElapsedTimer>

#include <atomic>
#include <thread>

namespace
{
constexpr int replyWaitMs = 50; // the window's

// Answers one request slowly: a stream of filler, a byte every few ms (well
// inside the worker's quiet gap) for the given time, then "~A". The worker
// keeps reading it all along, as from a board that trickles its reply.
class SlowReply
{
public:
    SlowReply(PtyBoard &board, const QByteArray &request, int durationMs)
    {
        board.setReply([request](const QByteArray &r) {
            return r == request ? QByteArray() : QByteArray("~A");
        });
        QObject::connect(&board, &PtyBoard::requestReceived, &board,
                         [this, &board, request](const QByteArray &r) {
                             if (r != request || go)
                                 return;
                             board.send(" "); // at once, as a board answers
                             go = true;
                         });
        // Started ahead, since a new thread may take longer to start than
        // the quiet gap that would end the reply.
        sender = std::thread([this, &board, durationMs] {
            while (!go && !stop)
                QThread::usleep(500);
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < durationMs && !stop) {
                board.send(" ");
                QThread::msleep(2);
            }
            if (!stop)
                board.send("~A");
        });
    }
    ~SlowReply()
    {
        stop = true;
        sender.join();
    }

private:
    std::atomic<bool> go{false};
    std::atomic<bool> stop{false};
    std::thread sender; // joined where a thread sanitizer sees it
};

qint64 arrivalOf(const PtyBoard &board, const QByteArray &request)
{
    for (const PtyBoard::Request &r : board.requests())
        if (r.bytes == request)
            return r.atMs;
    return -1;
}

// The worker and the scheduler wired as the program wires them, with the
// release submitted urgent to the board.
struct PulseRig {
    explicit PulseRig(PtyBoard &board) : port(board.portName())
    {
        QObject::connect(&worker, &SerialThread::written, &pulses, &PulseScheduler::onWritten);
        QObject::connect(&worker, &SerialThread::ended, &pulses, &PulseScheduler::onEnded);
        QObject::connect(&pulses, &PulseScheduler::releaseDue, &pulses, [this](int channel) {
            worker.submit(port, replyWaitMs, BoardRequest::release(channel));
        });
    }
    void press(int channel, int widthMs)
    {
        pulses.begin(channel, widthMs,
                     worker.submit(port, replyWaitMs, BoardRequest::set(channel)));
    }
    void heartbeats(int count)
    {
        for (int i = 0; i < count; ++i)
            worker.submit(port, replyWaitMs, BoardRequest::fromBytes("~U"));
    }

    QString port;
    TestPlatform platform;
    SerialThread worker{platform};
    WorkerRecorder record{worker};
    PulseScheduler pulses;
};
} // namespace

class TestPulseScheduler : public QObject
{
    Q_OBJECT

private slots:
    void widthIsKeptAtTheBoard_data();
    void widthIsKeptAtTheBoard();
    void eachPressHasItsOwnRelease();
    void unwrittenSetIsReleasedAtOnce();
    void releaseAllNowEndsEveryPulse();
};

void TestPulseScheduler::widthIsKeptAtTheBoard_data()
{
    QTest::addColumn<int>("widthMs");
    QTest::addColumn<int>("toleranceMs");
    QTest::addColumn<int>("slowMs"); // a reply in flight at the press, 0: none

    QTest::newRow("reset") << PulseScheduler::resetPulseMs << 20 << 0;
    QTest::newRow("reset behind a slow reply") << PulseScheduler::resetPulseMs << 20 << 600;
    QTest::newRow("power behind a slow reply") << PulseScheduler::powerPulseMs << 50 << 600;
}

// Measured where it matters: between the set's and the release's arrival at
// the board. Heartbeats queued behind the set would stretch the pulse if the
// release waited its turn.
void TestPulseScheduler::widthIsKeptAtTheBoard()
{
    QFETCH(int, widthMs);
    QFETCH(int, toleranceMs);
    QFETCH(int, slowMs);
    // A machine too busy to keep the filler flowing ends the slow reply early,
    // and the press no longer waits behind it: that run proves nothing, so
    // the scene is set again, a few times at most.
    for (int attempt = 0; attempt < 3; ++attempt) {
        PtyBoard board;
        QVERIFY(board.isValid());
        SlowReply slow(board, "~I", slowMs);
        PulseRig rig(board);

        if (slowMs > 0) {
            QSignalSpy arrived(&board, &PtyBoard::requestReceived);
            rig.worker.submit(rig.port, replyWaitMs, BoardRequest::fromBytes("~I"));
            QVERIFY(arrived.wait(5000));
            QTest::qWait(100); // the press comes while the reply trickles in
        }
        rig.press(3, widthMs);
        rig.heartbeats(30);

        QTRY_VERIFY_WITH_TIMEOUT(arrivalOf(board, "~R3") >= 0, widthMs + 5000);
        QVERIFY(!rig.pulses.hasPending());
        const qint64 setWaited = arrivalOf(board, "~S3") - arrivalOf(board, "~I");
        if (slowMs > 0 && setWaited < slowMs - 50) {
            qWarning("The slow reply ended after %lld ms; again", setWaited);
            continue;
        }
        const qint64 width = arrivalOf(board, "~R3") - arrivalOf(board, "~S3");
        const QStringList failures = rig.record.timeouts + rig.record.errors;
        QVERIFY2(qAbs(width - widthMs) <= toleranceMs,
                 qPrintable(QStringLiteral("%1 ms; failures: %2")
                                .arg(width)
                                .arg(failures.join(QLatin1String(", ")))));
        return;
    }
    QFAIL("The machine is too busy to trickle a reply");
}

void TestPulseScheduler::eachPressHasItsOwnRelease()
{
    PtyBoard board;
    QVERIFY(board.isValid());
    PulseRig rig(board);

    rig.press(3, 600);
    QTest::qWait(200);
    rig.press(3, 100); // a short pulse on top of the long one
    rig.press(4, 300);
    QTRY_COMPARE_WITH_TIMEOUT(board.requestBytes().size(), 6, 5000);
    QCOMPARE(board.requestBytes(), (QList<QByteArray>{"~S3", "~S3", "~S4", "~R3", "~R4", "~R3"}));
    const QVector<PtyBoard::Request> r = board.requests();
    QVERIFY2(r[5].atMs - r[0].atMs >= 550, qPrintable(QString::number(r[5].atMs - r[0].atMs)));
    QVERIFY(!rig.pulses.hasPending());
}

void TestPulseScheduler::unwrittenSetIsReleasedAtOnce()
{
    // A set that fails (the port is gone) and one the worker refused (it has
    // finished): nothing to time, the release goes at once.
    PulseScheduler pulses;
    QList<int> released;
    connect(&pulses, &PulseScheduler::releaseDue, &pulses,
            [&released](int channel) { released.append(channel); });
    TestPlatform platform;
    SerialThread worker(platform);
    connect(&worker, &SerialThread::written, &pulses, &PulseScheduler::onWritten);
    connect(&worker, &SerialThread::ended, &pulses, &PulseScheduler::onEnded);

    pulses.begin(4, PulseScheduler::powerPulseMs,
                 worker.submit(QStringLiteral("/nonexistent/tarvelle-tty"), replyWaitMs,
                               BoardRequest::fromBytes("~S4")));
    QVERIFY(pulses.hasPending());
    QTRY_COMPARE_WITH_TIMEOUT(released, QList<int>{4}, 2000);
    QVERIFY(!pulses.hasPending());

    worker.finishQueued();
    QTRY_VERIFY_WITH_TIMEOUT(worker.isFinished(), 5000);
    pulses.begin(3, PulseScheduler::powerPulseMs,
                 worker.submit(QStringLiteral("/nonexistent/tarvelle-tty"), replyWaitMs,
                               BoardRequest::fromBytes("~S3")));
    QCOMPARE(released, (QList<int>{4, 3}));
    QVERIFY(!pulses.hasPending());
}

// At the orderly end every pulse is released at once and in press order,
// written or still queued, and no timer fires a second release later. The
// worker keeps each release behind its own set.
void TestPulseScheduler::releaseAllNowEndsEveryPulse()
{
    PtyBoard board;
    QVERIFY(board.isValid());
    SlowReply slow(board, "~I", 300);
    PulseRig rig(board);

    rig.press(3, PulseScheduler::powerPulseMs);
    QTRY_COMPARE_WITH_TIMEOUT(rig.record.written.size(), 1, 5000);
    QSignalSpy arrived(&board, &PtyBoard::requestReceived);
    rig.worker.submit(rig.port, replyWaitMs, BoardRequest::fromBytes("~I"));
    QVERIFY(arrived.wait(5000));
    rig.press(4, PulseScheduler::powerPulseMs); // queued behind the slow reply
    rig.heartbeats(2);

    QElapsedTimer clock;
    clock.start();
    rig.pulses.releaseAllNow();
    QVERIFY(!rig.pulses.hasPending());
    rig.worker.finishQueued();
    QTRY_VERIFY_WITH_TIMEOUT(rig.worker.isFinished(), 5000);
    QVERIFY2(clock.elapsed() < SerialThread::finishBudgetMs,
             qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(board.requestBytes(),
             (QList<QByteArray>{"~S3", "~I", "~R3", "~S4", "~R4", "~U", "~U"}));
    QTest::qWait(200);
    QCOMPARE(board.requestBytes().size(), 7);
}

TARVELLE_CORE_TEST_MAIN(TestPulseScheduler)
#include "tst_pulsescheduler.moc"
