#pragma once

#include "core/board/boardrequest.h"
#include "core/state/localoffset.h"

#include <QString>
#include <QThread>
#include <QVector>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>

class Platform;
class SerialLine;

// Performs serial transactions with the watchdog board on a thread of its own,
// one at a time, so that the GUI thread never blocks on the port. Outcomes come
// back only through signals; a handled submission's also as reports, which
// the owner takes when reportsWaiting() rings, or when it next looks.
class SerialThread : public QThread
{
    Q_OBJECT

public:
    // The platform tells whether a port's device is there before an open; it
    // outlives the worker, and is asked from the worker's thread.
    explicit SerialThread(const Platform &platform, QObject *parent = nullptr);
    // Without finishQueued() first: ends the transaction in flight and drops
    // the rest. After it: waits for the orderly end, which its budget bounds.
    ~SerialThread() override;

    // Queues one transaction and returns its ticket: 1, 2, 3... per worker, or
    // 0 when the worker has already finished (nothing is then performed). An
    // empty port name with no request is the link reset: the worker closes
    // its port and reports nothing but portDropped() and ended().
    // An urgent request (BoardRequest::isUrgent) goes ahead of every queued
    // one that is not, in submission order among the urgent, but never
    // overtakes a queued request for the same channel (a set then its
    // release stay in that order), so a release cannot leave behind it the
    // set it was meant to end.
    quint64 submit(const QString &portName, int waitTimeout, const BoardRequest &request);

    // The outcome a routine request is expected to have while nothing
    // changes: one that has it, as the transaction before it had, is kept
    // for takeReports() without ringing reportsWaiting().
    enum class Routine {
        None,         // every outcome rings
        Acknowledged, // the request's whole answer (BoardRequest::isWholeAnswer)
        OpenFails,    // the port would not open, for the same reason as before
    };
    // How the board's link has its submissions performed, beyond submit().
    struct Handling {
        // The reply ends as soon as it is the request's whole answer, without
        // waiting for the quiet gap; other replies still end at the gap.
        bool endsAtWholeAnswer = false;
        // After an unanswered request the port is closed once nothing is
        // queued any more, so that the next request opens it afresh.
        bool closesWhenUnanswered = false;
        // The write is reported with the outcome rather than at once: for a
        // request whose write nobody times anything from.
        bool writeWithOutcome = false;
        Routine routine = Routine::None;
        // Performed next, ahead of the other queued requests but behind the
        // urgent ones, once this request's bytes were written; never if
        // they were not. Its ticket is the one after this request's, and
        // the request's outcome rings with the follow-up's.
        BoardRequest followUp;
    };
    // Like submit(); outcomes are reported through takeReports() as well as
    // through the signals.
    quint64 submit(const QString &portName, int waitTimeout, const BoardRequest &request,
                   const Handling &handling);

    // One step of a handled submission, as the owner's thread takes it.
    struct Report {
        enum class Step {
            Written,    // the bytes have left; the outcome follows
            Answered,   // reply: what the board said
            Unanswered, // written (or, writeFailed, not even that), no reply
            OpenFailed, // code and reason: as openFailed() says them
        };
        Step step = Step::Answered;
        quint64 ticket = 0;
        QString port;
        QString reply;
        // Unanswered and OpenFailed: the failure's words (failureText()).
        QString text;
        bool writeFailed = false;
        int code = 0;
        QString reason;
        // When it happened: the monotonic clock's µs, and the wall clock's ms.
        qint64 steadyUs = 0;
        qint64 wallMs = 0;

        // How long ago it happened, in ms.
        qint64 ageMs() const;
    };
    // The reports of handled submissions since the last call, in the order
    // they happened; on the thread that owns the worker.
    QVector<Report> takeReports();

    // Orderly end: performs what is queued (urgent first) and what is still
    // submitted meanwhile, then stops. After budgetMs it gives up: waits in
    // flight, the current transaction's too, are cut short and the rest is
    // dropped. Requests an end may drop (heartbeats) are
    // dropped once the budget left could not hold one more transaction.
    void finishQueued(int budgetMs = finishBudgetMs);

    // A reply stops growing at this many bytes or this long after its first byte.
    static constexpr int maxReplyBytes = 4096;
    static constexpr int maxReplyMs = 1000;
    // The line must be quiet this long before a reply counts as complete.
    static constexpr int replyQuietMs = 10;
    // The quiet that ends a reply while a release waits behind it.
    static constexpr int urgentQuietMs = 1;
    static constexpr int finishBudgetMs = 2000;
    // The wait for a reply is sliced so that an orderly end can cut it short.
    static constexpr int replyWaitSliceMs = 50;

    // openFailed()'s code for a node that exists but that the device policy
    // of the unit the program runs in refuses (EPERM): beside QSerialPort's
    // own codes, which have no word for it.
    static constexpr int RefusedByPolicyError = 1000;

signals:
    // The submission's transaction starts, on this port (empty: link reset);
    // its outcomes follow.
    void began(quint64 ticket, const QString &port);
    void response(const QString &s);
    void error(const QString &s);
    void timeout(const QString &s);
    // The port could not be opened: the system's reason, beside error().
    // code: a QSerialPort::SerialPortError, or RefusedByPolicyError.
    void openFailed(const QString &port, int code, const QString &reason);
    // The request's bytes have left for the board (written and flushed).
    void written(quint64 ticket);
    // The submission is done, after its response(), error() or timeout().
    // Submissions dropped at a stop report nothing.
    void ended(quint64 ticket);
    // The open port was closed (link reset, another name, failed open): the
    // next reply starts a fresh byte stream.
    void portDropped();
    // A handled submission's report waits for takeReports(); rung once until
    // they are taken, and never for a routine outcome that repeats.
    void reportsWaiting();

protected:
    void run() override;

private:
    struct Submission {
        quint64 ticket = 0; // 0: the close owed after an unanswered request
        QString port;
        int wait = 0;
        BoardRequest request;
        Handling handling;
        bool handled = false;
    };

    quint64 queue(const QString &portName, int waitTimeout, const BoardRequest &request,
                  const Handling &handling, bool handled);
    bool takeNext(Submission &next);
    Report transact(SerialLine &port, QString &currentPort, const Submission &job);
    void conclude(const Submission &job, Report &report);
    void post(const Report &report, bool ring);
    bool queueFollowUp(const Submission &job);
    bool waitForReply(SerialLine &port, int ms) const;
    void discardStaleInput(SerialLine &port) const;
    QByteArray collectReply(SerialLine &port, const Submission &job);
    qint64 budgetLeftMs() const;
    int withinBudget(int ms) const;
    void dropPort(SerialLine &port, QString &currentPort);
    void closeIfBroken(SerialLine &port, QString &currentPort);
    // A failure's words, as error() and timeout() carry them; on the worker.
    QString failureText(const Report &report);

    const Platform &platform;

    std::mutex lock;
    std::condition_variable wakeUp;
    std::deque<Submission> urgent;
    // Read by the worker during its I/O, without the lock.
    std::atomic<bool> urgentWaiting{false};
    std::deque<Submission> normal;
    quint64 lastTicket = 0;
    bool stopRequested = false;
    bool finishing = false;
    bool done = false; // the thread has stopped for good; nothing is accepted
    // The end of the orderly end's budget on the monotonic clock, read by the
    // worker during its I/O without the lock.
    std::atomic<qint64> finishByNs{std::numeric_limits<qint64>::max()};

    // Handled submissions' reports, under the lock, until taken.
    std::deque<Report> reports;
    std::atomic<bool> reportsRung{false};
    // The worker's own: the last handled outcome, which a routine one must
    // repeat to stay unrung, and whether an unanswered request owes a close.
    Report lastOutcome;
    // The worker's own: a silent board times out at every tick, and each
    // timeout's text names the local time.
    LocalOffset localOffset;
    bool haveLastOutcome = false;
    bool closeOwed = false;
    bool followUpQueued = false;
    // News of a request whose follow-up was queued, rung with the follow-up.
    bool ringOwed = false;
};
