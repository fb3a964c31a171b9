#pragma once

#include "core/board/serialthread.h"

#include <QObject>
#include <QString>

#include <functional>

// The link to the board: the port that requests go to and the worker that
// performs them. Every request to the board leaves through send(), and every
// outcome comes back naming the port it came from.
class BoardLink : public QObject
{
    Q_OBJECT

public:
    // How long the worker waits for a request to be written and for the
    // first byte of its reply.
    static constexpr int replyWaitMs = 50;

    // The platform outlives the link; its worker asks it about ports.
    explicit BoardLink(const Platform &platform, QObject *parent = nullptr);

    // The port requests go to from now on; empty: none.
    void setPort(const QString &port);
    QString port() const { return currentPort; }

    SerialThread *worker() { return &serialThread; }

    // Closes the port after what is queued before it: the device behind the
    // name left, or came back, and the next request opens it afresh.
    void closePort() { dropPort(); }

    // What a routine request's outcome is while nothing changes, as the
    // owner's state says it now: such an outcome, repeating the one before
    // it, is relayed when the owner next looks (collect()) instead of at once.
    using SteadyOutcome = std::function<SerialThread::Routine()>;
    void setSteadyOutcome(SteadyOutcome steady) { steadyOutcome = std::move(steady); }

    // A request the heartbeat makes at every tick, like send(), whose reply
    // ends as soon as it is the whole answer; a follow-up goes out right
    // after it once its bytes were written, and has the ticket after the
    // one returned.
    quint64 sendRoutine(const BoardRequest &request, const BoardRequest &followUp = BoardRequest());

public slots:
    // Sends nothing while no port is chosen (ticket 0): bytes go only to a
    // port the user picked. Otherwise the worker's ticket for the request.
    quint64 send(const BoardRequest &request);
    // Relays, in order, every outcome the worker has kept since the last
    // look: before anything that depends on the last tick's outcome.
    void collect();

signals:
    // The port requests go to is now this one (empty: none chosen).
    void portChanged(const QString &port);
    // The port was closed after a failure or left for another: what was
    // half-read from it means nothing any more.
    void portDropped();
    // Written (or not even that), but no reply came in time.
    void noReply(const QString &port);
    // code: QSerialPort::SerialPortError; reason: the system's words.
    void openFailed(const QString &port, int code, const QString &reason);
    // The request send() returned this ticket for is written out to the
    // port, ageMs ago (a routine request's write is relayed late).
    void written(quint64 ticket, qint64 ageMs);
    // The request is done, after its outcome.
    void ended(quint64 ticket);
    // The board replied to the request with this ticket, before its ended().
    void answered(quint64 ticket);
    // The worker's outcomes, relayed on the owner's thread; the reply came
    // ageMs ago.
    void replyReceived(const QString &port, const QString &reply, qint64 ageMs);
    // A failed open, write or reply wait; the port is dropped so that the
    // next request opens it afresh.
    void requestFailed(const QString &message);

private:
    quint64 submit(const BoardRequest &request, SerialThread::Handling handling);
    void relay(const SerialThread::Report &report);
    void fail(const QString &message);
    void dropPort();

    QThread *const ownerThread;
    QString currentPort;
    bool portKnown = false;
    SteadyOutcome steadyOutcome;
    SerialThread serialThread;
};
