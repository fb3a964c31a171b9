#include "core/board/serialthread.h"
#include "coretestmain.h"
#include "ptyboard.h"
#include "testplatform.h"
#include "workerrecorder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTime>

#include <atomic>
#include <memory>
#include <thread>

namespace
{
// Generous bound for anything that should happen "at once" on a busy machine.
constexpr int promptMs = 1000;
// Long enough for the board, which answers from the test's event loop, to
// reply even when the machine is busy.
constexpr int relaxedWaitMs = 500;

// A name under a private folder that can be pointed at one board and then at
// another, so a test can tell whether the worker reopened the name.
struct PortAlias {
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("board")); }
    bool pointAt(const PtyBoard &board) const
    {
        QFile::remove(path());
        return QFile::link(board.portName(), path());
    }
};

// Spins the event loop so the board can answer and late signals can arrive.
void settle(int ms)
{
    QTest::qWait(ms);
}

// The time in a worker text: HH:MM:SS, and close to now (across midnight too).
bool isCurrentTime(const QString &text)
{
    const QTime stamp = QTime::fromString(text, Qt::TextDate);
    if (!stamp.isValid())
        return false;
    const int diff = ((stamp.secsTo(QTime::currentTime()) % 86400) + 86400) % 86400;
    return diff <= 5 || diff >= 86400 - 5;
}

QString timeoutPattern(const QString &text)
{
    return QStringLiteral("^%1 (?<time>\\d\\d:\\d\\d:\\d\\d)$")
        .arg(QRegularExpression::escape(text));
}

// Holds the worker in a transaction: the board leaves "~I" unanswered, so the
// worker waits its full reply wait for it.
void occupyWorker(SerialThread &worker, PtyBoard &board, int waitMs)
{
    board.setReply([](const QByteArray &request) {
        return request == "~I" ? QByteArray() : QByteArray("~A");
    });
    QSignalSpy arrived(&board, &PtyBoard::requestReceived);
    worker.submit(board.portName(), waitMs, BoardRequest::fromBytes("~I"));
    QVERIFY(arrived.wait(5000));
}

// "!~R3" marks a request whose kind makes it urgent.
void submitAll(SerialThread &worker, const QString &port, int waitMs, const QStringList &requests)
{
    for (const QString &r : requests) {
        const bool urgent = r.startsWith(QLatin1Char('!'));
        const BoardRequest request = BoardRequest::fromBytes(r.mid(urgent ? 1 : 0).toLatin1());
        QVERIFY2(!request.isNone() && request.isUrgent() == urgent, qPrintable(r));
        worker.submit(port, waitMs, request);
    }
}

QStringList receivedRequests(const PtyBoard &board)
{
    QStringList list;
    for (const QByteArray &r : board.requestBytes())
        list.append(QString::fromLatin1(r));
    return list;
}

QString openErrorPattern(const QString &port, const QString &code)
{
    return QStringLiteral("^%1%2$").arg(
        QRegularExpression::escape(QStringLiteral("Can't open %1, error code ").arg(port)), code);
}
} // namespace

class TestSerialThread : public QObject
{
    Q_OBJECT

private slots:
    void requestBytesAreWrittenExactly_data();
    void requestBytesAreWrittenExactly();
    void replyIsCutAndDecoded_data();
    void replyIsCutAndDecoded();
    void staleInputIsNoAnswer();
    void replyPiecesJoinUntilTheLineIsQuiet_data();
    void replyPiecesJoinUntilTheLineIsQuiet();
    void floodingReplyIsCutAtTheByteBound();
    void tricklingReplyIsCutAtTheTimeBound();
    void failuresAreReportedWithTheirText_data();
    void failuresAreReportedWithTheirText();
    void platformSaysWhetherThePortIsThere_data();
    void platformSaysWhetherThePortIsThere();
    void repeatedNameKeepsThePortOpen();
    void newNameClosesTheOldPortBeforeOpening();
    void failedOpenIsTriedAgainWithTheSameName();
    void brokenPortIsClosedAtOnce();
    void rapidSubmissionsAreAllPerformedInOrder();
    void emptySubmissionClosesThePortSilently();
    void emptySubmissionOnIdleWorkerIsSilent();
    void destructionReturnsPromptly_data();
    void destructionReturnsPromptly();
    void destructionDuringTransactionFinishesItOnly();
    void eachTicketReportsWrittenAndEnded();
    void urgentGoesAheadOfTheQueue_data();
    void urgentGoesAheadOfTheQueue();
    void finishPerformsTheQueueThenStops();
    void finishGivesUpWhenTheBudgetEnds_data();
    void finishGivesUpWhenTheBudgetEnds();

private:
    TestPlatform platform;
};

void TestSerialThread::requestBytesAreWrittenExactly_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("heartbeat") << "~U" << QByteArray("\x7e\x55");
    QTest::newRow("period") << "~W9" << QByteArray("\x7e\x57\x39");
    QTest::newRow("channel") << "~S3" << QByteArray("\x7e\x53\x33");
    QTest::newRow("device info") << "~I" << QByteArray("\x7e\x49");
}

// Nothing may be added to a request: no line end, terminator or checksum.
void TestSerialThread::requestBytesAreWrittenExactly()
{
    QFETCH(QString, request);
    QFETCH(QByteArray, bytes);
    PtyBoard board;
    QVERIFY(board.isValid());
    SerialThread worker(platform);
    WorkerRecorder record(worker);

    worker.submit(board.portName(), relaxedWaitMs, BoardRequest::fromBytes(request.toLatin1()));
    QTRY_COMPARE_WITH_TIMEOUT(record.responses.size(), 1, 5000);
    QCOMPARE(record.responses.at(0), QStringLiteral("~A"));
    settle(50);
    QCOMPARE(board.received(), bytes);
    QCOMPARE(record.outcomes(), 1);
    QCOMPARE(board.programOpenCount(), 1);
}

void TestSerialThread::replyIsCutAndDecoded_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << QByteArray("~A") << true << QStringLiteral("~A");
    QTest::newRow("zero inside") << QByteArray("~A\0~B", 5) << true << QStringLiteral("~A");
    // Which requests the board acknowledges is its own matter: any reply
    // with something in it is an answer.
    QTest::newRow("zero first") << QByteArray("\0~A", 3) << true << QString();
    QTest::newRow("other text") << QByteArray("?") << true << QStringLiteral("?");
    QTest::newRow("utf-8") << QByteArray("~I\xc3\xa9\xe2\x82\xac") << true
                           << QStringLiteral("~I\u00e9\u20ac");
    // A line that idles at zero is no answer.
    QTest::newRow("one zero") << QByteArray(1, '\0') << false << QString();
    QTest::newRow("only zeros") << QByteArray(64, '\0') << false << QString();
}

void TestSerialThread::replyIsCutAndDecoded()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, answered);
    QFETCH(QString, text);
    PtyBoard board;
    QVERIFY(board.isValid());
    board.setReply([reply](const QByteArray &) { return reply; });
    SerialThread worker(platform);
    WorkerRecorder record(worker);

    worker.submit(board.portName(), relaxedWaitMs, BoardRequest::fromBytes("~U"));
    QTRY_COMPARE_WITH_TIMEOUT(record.outcomes(), 1, 5000);
    if (answered) {
        QCOMPARE(record.responses, QStringList{text});
    } else {
        QCOMPARE(record.timeouts.size(), 1);
        QVERIFY(record.timeouts.at(0).startsWith(QStringLiteral("Wait read response timeout ")));
    }
}

// The tail of a reply cut at its bound arrives before the next request is
// written: it is not that request's answer.
void TestSerialThread::staleInputIsNoAnswer()
{
    PtyBoard board;
    QVERIFY(board.isValid());
    // Silent to everything but "~I". Both halves of the long reply fit the
    // terminal's buffers, so they are sent whole whether or not anyone reads.
    const QByteArray half(2 * SerialThread::maxReplyBytes, 'v');
    board.setReply(
        [half](const QByteArray &request) { return request == "~I" ? half : QByteArray(); });
    SerialThread worker(platform);
    WorkerRecorder record(worker);

    worker.submit(board.portName(), relaxedWaitMs, BoardRequest::fromBytes("~I"));
    QTRY_COMPARE_WITH_TIMEOUT(record.outcomes(), 1, 5000);
    QCOMPARE(record.responses.size(), 1);
    settle(50);
    board.send(half);
    settle(50);
    worker.submit(board.portName(), relaxedWaitMs, BoardRequest::fromBytes("~U"));
    worker.submit(board.portName(), relaxedWaitMs, BoardRequest::fromBytes("~U"));
    QTRY_COMPARE_WITH_TIMEOUT(record.outcomes(), 3, 10000);
    QCOMPARE(record.responses.size(), 1);
    QCOMPARE(record.timeouts.size(), 2);
}

void TestSerialThread::replyPiecesJoinUntilTheLineIsQuiet_data()
{
    QTest::addColumn<int>("gapMs");
    QTest::addColumn<QString>("text");
    // A few ms between pieces is well inside the 10 ms quiet gap.
    QTest::newRow("short gaps") << 2 << QStringLiteral("~A~B~C~D");
    QTest::newRow("long gap") << 60 << QStringLiteral("~A");
}

void TestSerialThread::replyPiecesJoinUntilTheLineIsQuiet()
{
    QFETCH(int, gapMs);
    QFETCH(QString, text);
    PtyBoard board;
    QVERIFY(board.isValid());
    board.setReply([](const QByteArray &) { return QByteArray(); });
    // The board sleeps on the test thread between pieces: the worker reads on
    // its own thread meanwhile, so it sees each piece arrive separately.
    connect(&board, &PtyBoard::requestReceived, &board, [&board, gapMs] {
        const QList<QByteArray> pieces{"~A", "~B", "~C", "~D"};
        for (int i = 0; i < pieces.size(); ++i) {
            if (i > 0)
                QThread::msleep(gapMs);
            board.send(pieces.at(i));
        }
    });
    SerialThread worker(platform);
    WorkerRecorder record(worker);

    worker.submit(board.portName(), relaxedWaitMs, BoardRequest::fromBytes("~U"));
    QTRY_COMPARE_WITH_TIMEOUT(record.responses.size(), 1, 5000);
    // Late pieces must not come back as a response of their own.
    settle(100);
    QCOMPARE(record.outcomes(), 1);
    QCOMPARE(record.responses.at(0), text);
}

void TestSerialThread::floodingReplyIsCutAtTheByteBound()
{
    PtyBoard board;
    QVERIFY(board.isValid());
    // Sent in one burst, far faster than the time bound could end it.
    const QByteArray flood(2 * SerialThread::maxReplyBytes + 512, 'x');
    board.setReply([flood](const QByteArray &) { return flood; });
    SerialThread worker(platform);
    WorkerRecorder record(worker);

    worker.submit(board.portName(), relaxedWaitMs, BoardRequest::fromBytes("~U"));
    QTRY_COMPARE_WITH_TIMEOUT(record.responses.size(), 1, 5000);
    const QString text = record.responses.at(0);
    QVERIFY(!text.isEmpty());
    QVERIFY2(text.size() <= SerialThread::maxReplyBytes, qPrintable(QString::number(text.size())));
}

void TestSerialThread::tricklingReplyIsCutAtTheTimeBound()
{
    PtyBoard board;
    QVERIFY(board.isValid());
    board.setReply([](const QByteArray &) { return QByteArray(); });
    // One byte every 5 ms, never a quiet 10 ms: only the time bound ends it.
    // A thread of its own keeps the pace, which the test's event loop, with its
    // sleeps between polls, could not. A std::thread, whose join a thread
    // sanitizer sees, unlike QThread::wait() in an uninstrumented Qt.
    std::atomic<bool> stop{false};
    std::thread trickle;
    const auto stopTrickle = qScopeGuard([&] {
        stop = true;
        if (trickle.joinable())
            trickle.join();
    });
    QElapsedTimer sinceRequest;
    connect(&board, &PtyBoard::requestReceived, &board, [&] {
        sinceRequest.start();
        trickle = std::thread([&board, &stop] {
            while (!stop) {
                board.send("x");
                QThread::msleep(5);
            }
        });
    });
    SerialThread worker(platform);
    WorkerRecorder record(worker);

    worker.submit(board.portName(), relaxedWaitMs, BoardRequest::fromBytes("~U"));
    QTRY_COMPARE_WITH_TIMEOUT(record.responses.size(), 1, 5000);
    const qint64 took = sinceRequest.elapsed();
    QVERIFY2(took < SerialThread::maxReplyMs + 700, qPrintable(QString::number(took)));
    QVERIFY(!record.responses.at(0).isEmpty());
}

void TestSerialThread::failuresAreReportedWithTheirText_data()
{
    QTest::addColumn<QString>("before"); // port of an earlier successful transaction
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("request");
    QTest::addColumn<int>("wait");
    QTest::addColumn<int>("replyDelayMs"); // -1: the board never answers
    QTest::addColumn<bool>("isError");     // error() rather than timeout()
    // A time-out's text before its time, or the expression an error code must match.
    QTest::addColumn<QString>("expected");

    // "<board>" stands for the board's port, "<file>" for a plain file.
    const QString board = QStringLiteral("<board>");
    const QString read = QStringLiteral("Wait read response timeout");
    const QString write = QStringLiteral("Wait write request timeout");

    QTest::newRow("no answer") << "" << board << "~U" << 100 << -1 << false << read;
    QTest::newRow("answer after the wait") << "" << board << "~U" << 50 << 250 << false << read;
    QTest::newRow("empty request") << "" << board << "" << 100 << 0 << false << write;
    QTest::newRow("empty port name") << ""
                                     << ""
                                     << "~U" << 100 << 0 << false << write;
    QTest::newRow("missing device")
        << ""
        << "/nonexistent/tarvelle-tty"
        << "~U" << 100 << 0 << true << QString::number(QSerialPort::DeviceNotFoundError);
    QTest::newRow("not a terminal")
        << ""
        << "<file>"
        << "~U" << 100 << 0 << true << QString::number(QSerialPort::UnsupportedOperationError);
    // Going from an open port to no name at all closes it and fails to open.
    QTest::newRow("changed to the empty name") << board << ""
                                               << "~U" << 100 << 0 << true << "[1-9]\\d*";
}

void TestSerialThread::failuresAreReportedWithTheirText()
{
    QFETCH(QString, before);
    QFETCH(QString, port);
    QFETCH(QString, request);
    QFETCH(int, wait);
    QFETCH(int, replyDelayMs);
    QFETCH(bool, isError);
    QFETCH(QString, expected);

    PtyBoard board;
    QVERIFY(board.isValid());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("not-a-tty"));
    QFile plain(file);
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    const auto resolve = [&](QString name) {
        return name.replace(QStringLiteral("<board>"), board.portName())
            .replace(QStringLiteral("<file>"), file);
    };
    port = resolve(port);
    before = resolve(before);

    SerialThread worker(platform);
    WorkerRecorder record(worker);
    if (!before.isEmpty()) {
        worker.submit(before, relaxedWaitMs, BoardRequest::fromBytes("~U"));
        QTRY_COMPARE_WITH_TIMEOUT(record.responses.size(), 1, 5000);
        record.responses.clear();
        board.clear();
    }
    board.setReply([replyDelayMs](const QByteArray &) {
        if (replyDelayMs < 0)
            return QByteArray();
        QThread::msleep(replyDelayMs);
        return QByteArray("~A");
    });

    worker.submit(port, wait, BoardRequest::fromBytes(request.toLatin1()));
    const QStringList &outcome = isError ? record.errors : record.timeouts;
    QTRY_COMPARE_WITH_TIMEOUT(outcome.size(), 1, 5000);
    // One outcome per transaction: a failed write is not also a failed read.
    settle(replyDelayMs > 0 ? replyDelayMs + 100 : 100);
    QCOMPARE(record.outcomes(), 1);

    const QString text = outcome.at(0);
    const QString pattern = isError ? openErrorPattern(port, expected) : timeoutPattern(expected);
    const QRegularExpressionMatch match = QRegularExpression(pattern).match(text);
    QVERIFY2(match.hasMatch(), qPrintable(text + QStringLiteral(" !~ ") + pattern));
    if (!isError)
        QVERIFY2(isCurrentTime(match.captured(QStringLiteral("time"))), qPrintable(text));
    // A failure never stops the thread: the next submission is served by it.
    QVERIFY(worker.isRunning());
}

// The worker asks the platform it was given, not the machine, whether the
// device is there: a board that is plugged in but said to be missing, or
// refused by the unit's device policy, is never opened.
void TestSerialThread::platformSaysWhetherThePortIsThere_data()
{
    QTest::addColumn<int>("presence"); // a Platform::Presence
    QTest::addColumn<int>("code");
    QTest::newRow("missing") << int(Platform::Presence::Missing)
                             << int(QSerialPort::DeviceNotFoundError);
    QTest::newRow("refused by policy")
        << int(Platform::Presence::RefusedByPolicy) << int(SerialThread::RefusedByPolicyError);
}

void TestSerialThread::platformSaysWhetherThePortIsThere()
{
    QFETCH(int, presence);
    QFETCH(int, code);
    PtyBoard board;
    QVERIFY(board.isValid());
    std::atomic<bool> hidden{true};
    TestPlatform saying;
    saying.presence = [&board, &hidden, presence](const QString &port) {
        return hidden && port == board.portName() ? Platform::Presence(presence)
                                                  : Platform::Presence::Present;
    };
    SerialThread worker(saying);
    // Recorded on the test's thread, as WorkerRecorder does: a spy would be
    // appended to on the worker's.
    QList<QPair<QString, int>> failed;
    QObject onTestThread;
    connect(
        &worker, &SerialThread::openFailed, &onTestThread,
        [&failed](const QString &port, int failure, const QString &) {
            failed.append({port, failure});
        },
        Qt::QueuedConnection);
    QSignalSpy arrived(&board, &PtyBoard::requestReceived);
    worker.submit(board.portName(), relaxedWaitMs, BoardRequest::fromBytes("~U"));
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 5000);
    QCOMPARE(failed.at(0).first, board.portName());
    QCOMPARE(failed.at(0).second, code);

    // Once the platform sees it, the same name opens and the board is fed.
    hidden = false;
    worker.submit(board.portName(), relaxedWaitMs, BoardRequest::fromBytes("~U"));
    QVERIFY(arrived.wait(5000));
    QCOMPARE(arrived.size(), 1);
}

void TestSerialThread::repeatedNameKeepsThePortOpen()
{
    PtyBoard first;
    PtyBoard second;
    QVERIFY(first.isValid() && second.isValid());
    PortAlias alias;
    QVERIFY(alias.pointAt(first));
    SerialThread worker(platform);
    WorkerRecorder record(worker);

    worker.submit(alias.path(), relaxedWaitMs, BoardRequest::fromBytes("~U"));
    QTRY_COMPARE_WITH_TIMEOUT(record.responses.size(), 1, 5000);
    // A worker that reopened the same name would now reach the second board.
    QVERIFY(alias.pointAt(second));
    worker.submit(alias.path(), relaxedWaitMs, BoardRequest::fromBytes("~S3"));
    worker.submit(alias.path(), relaxedWaitMs, BoardRequest::fromBytes("~R3"));
    QTRY_COMPARE_WITH_TIMEOUT(record.responses.size(), 3, 5000);

    QCOMPARE(first.received(), QByteArray("~U~S3~R3"));
    QCOMPARE(second.received(), QByteArray());
    QCOMPARE(first.programOpenCount(), 1);
    QCOMPARE(second.programOpenCount(), 0);
    QCOMPARE(record.outcomes(), 3);
}

void TestSerialThread::newNameClosesTheOldPortBeforeOpening()
{
    PtyBoard first;
    PtyBoard second;
    QVERIFY(first.isValid() && second.isValid());
    SerialThread worker(platform);
    WorkerRecorder record(worker);

    worker.submit(first.portName(), relaxedWaitMs, BoardRequest::fromBytes("~U"));
    QTRY_COMPARE_WITH_TIMEOUT(record.responses.size(), 1, 5000);
    QCOMPARE(first.programOpenCount(), 1);

    worker.submit(second.portName(), relaxedWaitMs, BoardRequest::fromBytes("~S4"));
    QTRY_COMPARE_WITH_TIMEOUT(record.responses.size(), 2, 5000);
    QCOMPARE(first.programOpenCount(), 0);
    QCOMPARE(second.programOpenCount(), 1);
    QCOMPARE(first.received(), QByteArray("~U"));
    QCOMPARE(second.received(), QByteArray("~S4"));

    // The old port is closed even when the new one then fails to open.
    worker.submit(QStringLiteral("/nonexistent/tarvelle-tty"), relaxedWaitMs,
                  BoardRequest::fromBytes("~U"));
    QTRY_COMPARE_WITH_TIMEOUT(record.errors.size(), 1, 5000);
    QCOMPARE(second.programOpenCount(), 0);

    // After the failed open nothing is open, whatever name was open before.
    worker.submit(second.portName(), relaxedWaitMs, BoardRequest::fromBytes("~R4"));
    QTRY_COMPARE_WITH_TIMEOUT(record.responses.size(), 3, 5000);
    QCOMPARE(second.received(), QByteArray("~S4~R4"));
    QCOMPARE(second.programOpenCount(), 1);
    QCOMPARE(record.outcomes(), 4);
}

void TestSerialThread::failedOpenIsTriedAgainWithTheSameName()
{
    PtyBoard board;
    QVERIFY(board.isValid());
    PortAlias alias;
    SerialThread worker(platform);
    WorkerRecorder record(worker);

    worker.submit(alias.path(), relaxedWaitMs, BoardRequest::fromBytes("~U"));
    QTRY_COMPARE_WITH_TIMEOUT(record.errors.size(), 1, 5000);

    // The board appears under the name that just failed.
    QVERIFY(alias.pointAt(board));
    worker.submit(alias.path(), relaxedWaitMs, BoardRequest::fromBytes("~P1"));
    QTRY_COMPARE_WITH_TIMEOUT(record.responses.size(), 1, 5000);
    QCOMPARE(board.received(), QByteArray("~P1"));
    QCOMPARE(board.programOpenCount(), 1);
    QCOMPARE(record.outcomes(), 2);
}

// A board unplugged while its port is open: the write fails, and the worker
// closes the port itself, before anything queued behind, so that the kernel
// can give the board its name back when it returns. Nothing but the worker
// closes it here: a bare worker gets no link reset.
void TestSerialThread::brokenPortIsClosedAtOnce()
{
    PtyBoard board;
    QVERIFY(board.isValid());
    SerialThread worker(platform);
    WorkerRecorder record(worker);
    worker.submit(board.portName(), relaxedWaitMs, BoardRequest::fromBytes("~U"));
    QTRY_COMPARE_WITH_TIMEOUT(record.responses.size(), 1, 5000);
    QCOMPARE(record.portDrops, 0);

    board.hangUp();
    worker.submit(board.portName(), relaxedWaitMs, BoardRequest::fromBytes("~U"));
    QTRY_COMPARE_WITH_TIMEOUT(record.timeouts.size(), 1, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(record.portDrops, 1, promptMs);
    QCOMPARE(record.events.filter(QStringLiteral("portDropped")).size(), 1);
}

void TestSerialThread::rapidSubmissionsAreAllPerformedInOrder()
{
    PtyBoard board;
    QVERIFY(board.isValid());
    QStringList requests;
    QList<QByteArray> expected;
    const QString letters = QStringLiteral("WS");
    for (int i = 0; i < 50; ++i) {
        const QString request = QStringLiteral("~%1%2").arg(letters.at(i / 10 % 2)).arg(i % 10);
        requests.append(request);
        expected.append(request.toLatin1());
    }
    SerialThread worker(platform);
    WorkerRecorder record(worker);

    // Back to back, without letting the worker finish anything in between.
    for (const QString &request : qAsConst(requests))
        worker.submit(board.portName(), relaxedWaitMs, BoardRequest::fromBytes(request.toLatin1()));
    QTRY_COMPARE_WITH_TIMEOUT(record.responses.size(), requests.size(), 20000);
    QCOMPARE(board.requestBytes(), expected);
    QCOMPARE(board.received(), expected.join()); // nothing added between requests
    QCOMPARE(record.outcomes(), requests.size());
}

void TestSerialThread::emptySubmissionClosesThePortSilently()
{
    PtyBoard board;
    QVERIFY(board.isValid());
    SerialThread worker(platform);
    WorkerRecorder record(worker);

    worker.submit(board.portName(), relaxedWaitMs, BoardRequest::fromBytes("~U"));
    QTRY_COMPARE_WITH_TIMEOUT(record.responses.size(), 1, 5000);
    QCOMPARE(board.programOpenCount(), 1);

    worker.submit(QString(), 0, BoardRequest());
    QTRY_COMPARE_WITH_TIMEOUT(board.programOpenCount(), 0, 5000);
    // Any signal here would start the window's error handling over again.
    settle(200);
    QCOMPARE(record.outcomes(), 1);
    QCOMPARE(board.received(), QByteArray("~U"));

    // Same name as before: the worker must not believe the port is still open.
    worker.submit(board.portName(), relaxedWaitMs, BoardRequest::fromBytes("~T1"));
    QTRY_COMPARE_WITH_TIMEOUT(record.responses.size(), 2, 5000);
    QCOMPARE(board.programOpenCount(), 1);
    QCOMPARE(board.received(), QByteArray("~U~T1"));
    QCOMPARE(record.outcomes(), 2);
}

// The window answers every failure with an empty submission; with no port to
// close, that must not produce another failure.
void TestSerialThread::emptySubmissionOnIdleWorkerIsSilent()
{
    SerialThread worker(platform);
    WorkerRecorder record(worker);
    connect(&worker, &SerialThread::timeout, &worker,
            [&worker] { worker.submit(QString(), 0, BoardRequest()); });

    worker.submit(QString(), 0, BoardRequest());
    worker.submit(QString(), relaxedWaitMs, BoardRequest::fromBytes("~U"));
    QTRY_COMPARE_WITH_TIMEOUT(record.timeouts.size(), 1, 5000);
    settle(300);
    QCOMPARE(record.outcomes(), 1);
}

void TestSerialThread::destructionReturnsPromptly_data()
{
    QTest::addColumn<QString>("state");
    QTest::newRow("never started") << "never started";
    QTest::newRow("waiting after a reply") << "reply";
    QTest::newRow("waiting after a failed open") << "failed open";
    QTest::newRow("waiting after the empty submission") << "empty";
}

void TestSerialThread::destructionReturnsPromptly()
{
    QFETCH(QString, state);
    PtyBoard board;
    QVERIFY(board.isValid());
    auto worker = std::make_unique<SerialThread>(platform);
    WorkerRecorder record(*worker);

    int outcomes = 0;
    if (state == QLatin1String("reply")) {
        worker->submit(board.portName(), relaxedWaitMs, BoardRequest::fromBytes("~U"));
        outcomes = 1;
    } else if (state == QLatin1String("failed open")) {
        worker->submit(QStringLiteral("/nonexistent/tarvelle-tty"), relaxedWaitMs,
                       BoardRequest::fromBytes("~U"));
        outcomes = 1;
    } else if (state == QLatin1String("empty")) {
        worker->submit(QString(), 0, BoardRequest());
    }
    QTRY_COMPARE_WITH_TIMEOUT(record.outcomes(), outcomes, 5000);
    settle(50);

    QElapsedTimer clock;
    clock.start();
    worker.reset();
    QVERIFY2(clock.elapsed() < promptMs, qPrintable(QString::number(clock.elapsed())));
    settle(50);
    QCOMPARE(record.outcomes(), outcomes);
    QCOMPARE(board.programOpenCount(), 0);
    QCOMPARE(board.received(), state == QLatin1String("reply") ? QByteArray("~U") : QByteArray());
}

void TestSerialThread::destructionDuringTransactionFinishesItOnly()
{
    PtyBoard board;
    QVERIFY(board.isValid());
    board.setReply([](const QByteArray &) { return QByteArray(); });
    auto worker = std::make_unique<SerialThread>(platform);
    WorkerRecorder record(*worker);
    QSignalSpy arrived(&board, &PtyBoard::requestReceived);

    // The long reply wait keeps the worker inside this transaction.
    const int waitMs = 1500;
    worker->submit(board.portName(), waitMs, BoardRequest::fromBytes("~U"));
    QVERIFY(arrived.wait(5000));
    worker->submit(board.portName(), waitMs, BoardRequest::fromBytes("~S3"));
    worker->submit(board.portName(), waitMs, BoardRequest::fromBytes("~S4"));

    QElapsedTimer clock;
    clock.start();
    worker.reset();
    const qint64 took = clock.elapsed();
    QVERIFY2(took < waitMs + promptMs, qPrintable(QString::number(took)));
    // The unanswered transaction ran to its end, and nothing queued after it.
    settle(100);
    QCOMPARE(record.timeouts.size(), 1);
    QVERIFY2(QRegularExpression(timeoutPattern(QStringLiteral("Wait read response timeout")))
                 .match(record.timeouts.at(0))
                 .hasMatch(),
             qPrintable(record.timeouts.at(0)));
    QCOMPARE(record.outcomes(), 1);
    QCOMPARE(board.received(), QByteArray("~U"));
    QCOMPARE(board.programOpenCount(), 0);
}

// Tickets tie every signal to its submission: written only when the bytes
// went out, ended after the outcome, portDropped only when an open port closed.
void TestSerialThread::eachTicketReportsWrittenAndEnded()
{
    PtyBoard board;
    PtyBoard other;
    QVERIFY(board.isValid() && other.isValid());
    const QString missing = QStringLiteral("/nonexistent/tarvelle-tty");
    SerialThread worker(platform);
    WorkerRecorder record(worker);

    const QList<quint64> tickets{
        worker.submit(board.portName(), relaxedWaitMs, BoardRequest::fromBytes("~U")),
        worker.submit(board.portName(), relaxedWaitMs, BoardRequest()), // nothing to write
        worker.submit(QString(), 0, BoardRequest()),                    // link reset, port open
        worker.submit(QString(), 0, BoardRequest()),                    // link reset, nothing open
        worker.submit(missing, relaxedWaitMs, BoardRequest::fromBytes("~U")),
        worker.submit(board.portName(), relaxedWaitMs, BoardRequest::fromBytes("~W5")),
        worker.submit(other.portName(), relaxedWaitMs, BoardRequest::fromBytes("~U")),
        worker.submit(missing, relaxedWaitMs, BoardRequest::fromBytes("~U")),
    };
    QCOMPARE(tickets, (QList<quint64>{1, 2, 3, 4, 5, 6, 7, 8}));
    QTRY_COMPARE_WITH_TIMEOUT(record.ended.size(), tickets.size(), 10000);

    QStringList events = record.events;
    for (QString &e : events) // times and codes are checked elsewhere
        e = e.section(QLatin1Char(' '), 0, e.startsWith(QLatin1String("timeout")) ? 4 : 1);
    const QStringList expected{
        "written 1",   "response ~A", "ended 1",     "timeout Wait write request timeout",
        "ended 2",     "portDropped", "ended 3",     "ended 4",
        "error Can't", "ended 5",     "written 6",   "response ~A",
        "ended 6",     "portDropped", "written 7",   "response ~A",
        "ended 7",     "portDropped", "error Can't", "ended 8"};
    QCOMPARE(events, expected);
}

void TestSerialThread::urgentGoesAheadOfTheQueue_data()
{
    QTest::addColumn<QStringList>("queued"); // "!" marks an urgent submission
    QTest::addColumn<QStringList>("order");  // at the board, after the "~I" in flight

    QTest::newRow("ahead of heartbeats") << QStringList{"~U", "~U", "!~R3", "~W5", "!~R4"}
                                         << QStringList{"~R3", "~R4", "~U", "~U", "~W5"};
    // A release must not overtake the set it ends, nor what came before that.
    QTest::newRow("behind a set of its channel")
        << QStringList{"~U", "~S3", "~U", "~S4", "~W5", "!~R3"}
        << QStringList{"~U", "~S3", "~R3", "~U", "~S4", "~W5"};
    QTest::newRow("urgent submissions keep their order")
        << QStringList{"~S4", "!~R4", "~T1", "~U", "!~R3"}
        << QStringList{"~S4", "~R4", "~R3", "~T1", "~U"};
}

void TestSerialThread::urgentGoesAheadOfTheQueue()
{
    QFETCH(QStringList, queued);
    QFETCH(QStringList, order);
    PtyBoard board;
    QVERIFY(board.isValid());
    SerialThread worker(platform);
    WorkerRecorder record(worker);
    occupyWorker(worker, board, 300);

    submitAll(worker, board.portName(), relaxedWaitMs, queued);
    QTRY_COMPARE_WITH_TIMEOUT(record.ended.size(), queued.size() + 1, 10000);
    QCOMPARE(receivedRequests(board), QStringList{"~I"} + order);
}

void TestSerialThread::finishPerformsTheQueueThenStops()
{
    PtyBoard board;
    QVERIFY(board.isValid());
    SerialThread worker(platform);
    WorkerRecorder record(worker);
    occupyWorker(worker, board, 300);
    submitAll(worker, board.portName(), relaxedWaitMs, {"~W5", "~U", "!~R3"});

    worker.finishQueued();
    // Still accepted while the worker finishes.
    QVERIFY(worker.submit(board.portName(), relaxedWaitMs, BoardRequest::fromBytes("~R4")) > 0);
    QTRY_VERIFY_WITH_TIMEOUT(worker.isFinished(), 5000);
    QCOMPARE(receivedRequests(board), (QStringList{"~I", "~R3", "~R4", "~W5", "~U"}));

    // Nothing more is accepted, and nothing restarts the thread.
    QCOMPARE(worker.submit(board.portName(), relaxedWaitMs, BoardRequest::fromBytes("~U")),
             quint64(0));
    settle(100);
    QVERIFY(worker.isFinished());
    QCOMPARE(board.requestBytes().size(), 5);
    QCOMPARE(record.ended.size(), 5);

    // A worker that never started finishes at once.
    SerialThread idle(platform);
    idle.finishQueued();
    QCOMPARE(idle.submit(board.portName(), relaxedWaitMs, BoardRequest::fromBytes("~U")),
             quint64(0));
    QVERIFY(!idle.isRunning());
}

void TestSerialThread::finishGivesUpWhenTheBudgetEnds_data()
{
    QTest::addColumn<int>("budgetMs");
    QTest::addColumn<QStringList>("queued");
    QTest::addColumn<QStringList>("performed"); // after the "~I" in flight

    // The board never answers: each transaction lasts its full 800 ms wait,
    // the "~I" in flight at the finish too. A heartbeat's worst case
    // (800 + 1000 ms) no longer fits in what is left of 1200 ms.
    QTest::newRow("heartbeats dropped")
        << 1200 << QStringList{"~U", "~W5", "~U"} << QStringList{"~W5"};
    // The release's wait is cut at the end of the budget, the rest dropped.
    QTest::newRow("cut at the end")
        << 1000 << QStringList{"~W1", "~W2", "!~R3", "!~R4"} << QStringList{"~R3"};
    QTest::newRow("cut in flight") << 300 << QStringList{"!~R3", "~W5"} << QStringList{};
}

void TestSerialThread::finishGivesUpWhenTheBudgetEnds()
{
    QFETCH(int, budgetMs);
    QFETCH(QStringList, queued);
    QFETCH(QStringList, performed);
    PtyBoard board;
    QVERIFY(board.isValid());
    auto worker = std::make_unique<SerialThread>(platform);
    WorkerRecorder record(*worker);
    const int waitMs = 800;
    // Busy, so that the queue is still whole when the finish begins.
    occupyWorker(*worker, board, waitMs);
    board.setReply([](const QByteArray &) { return QByteArray(); });

    QElapsedTimer clock;
    clock.start();
    submitAll(*worker, board.portName(), waitMs, queued);
    worker->finishQueued(budgetMs);
    worker.reset(); // waits for the orderly end
    const qint64 took = clock.elapsed();
    QVERIFY2(took < budgetMs + 500, qPrintable(QString::number(took)));
    settle(100);
    QCOMPARE(receivedRequests(board), QStringList{"~I"} + performed);
    QCOMPARE(record.ended.size(), 1 + performed.size());
}

TARVELLE_CORE_TEST_MAIN(TestSerialThread)
#include "tst_serialthread.moc"
