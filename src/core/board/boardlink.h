#pragma once

#include "core/board/serialthread.h"

#include <QObject>
#include <QString>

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

public slots:
    // Sends nothing while no port is chosen (ticket 0): bytes go only to a
    // port the user picked. Otherwise the worker's ticket for the request.
    quint64 send(const BoardRequest &request);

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
    // The request send() returned this ticket for is written out to the port.
    void written(quint64 ticket);
    // The request is done, after its outcome.
    void ended(quint64 ticket);
    // The board replied to the request with this ticket, before its ended().
    void answered(quint64 ticket);
    // The worker's outcomes, relayed on the owner's thread.
    void replyReceived(const QString &port, const QString &reply);
    // A failed open, write or reply wait; the port is dropped so that the
    // next request opens it afresh.
    void requestFailed(const QString &message);

private:
    void fail(const QString &message);
    void dropPort();

    QString currentPort;
    bool portKnown = false;
    // The port of the transaction whose outcomes are coming in now.
    QString transactionPort;
    quint64 transactionTicket = 0;
    SerialThread serialThread;
};
