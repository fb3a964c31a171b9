#pragma once

#include "core/board/boardrequest.h"

#include <QString>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>

class Platform;
class QSerialPort;

// Performs serial transactions with the watchdog board on a thread of its own,
// one at a time, so that the GUI thread never blocks on the port. Outcomes come
// back only through signals.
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

protected:
    void run() override;

private:
    struct Submission {
        quint64 ticket = 0;
        QString port;
        int wait = 0;
        BoardRequest request;
    };

    bool takeNext(Submission &next);
    void transact(QSerialPort &port, QString &currentPort, const Submission &job);
    bool waitForReply(QSerialPort &port, int ms) const;
    void discardStaleInput(QSerialPort &port) const;
    QByteArray collectReply(QSerialPort &port);
    qint64 budgetLeftMs() const;
    int withinBudget(int ms) const;
    void dropPort(QSerialPort &port, QString &currentPort);
    void closeIfBroken(QSerialPort &port, QString &currentPort);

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
};
