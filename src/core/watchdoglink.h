#pragma once

#include "serialthread.h"

#include <QObject>
#include <QString>

#include <functional>

// The link to the board: the port that requests go to and the worker that
// performs them. Every request to the board leaves through send().
class WatchdogLink : public QObject
{
    Q_OBJECT

public:
    // How long the worker waits for a request to be written and for the
    // first byte of its reply.
    static constexpr int replyWaitMs = 50;

    explicit WatchdogLink(QObject *parent = nullptr);

    // Where the port name comes from at the moment a request is sent: the
    // window's selection, or the service's configured port.
    void setPortSource(std::function<QString()> source);
    void setPort(const QString &port);
    QString port() const;

    SerialThread *worker() { return &serialThread; }

public slots:
    // Sends nothing while no port is chosen (ticket 0): bytes go only to a
    // port the user picked. Otherwise the worker's ticket for the request.
    quint64 send(const QString &request, SerialThread::Priority priority = SerialThread::Normal);

signals:
    // The port requests go to is now this one (empty: none chosen).
    void portChanged(const QString &port);
    // The port was closed after a failure or left for another: what was
    // half-read from it means nothing any more.
    void portDropped();
    // Written, but no reply came in time.
    void noReply();
    // code: QSerialPort::SerialPortError; reason: the system's words.
    void openFailed(const QString &port, int code, const QString &reason);
    // The request send() returned this ticket for is written out to the port.
    void written(quint64 ticket);
    // The worker's outcomes, relayed on the owner's thread.
    void replyReceived(const QString &reply);
    // A failed open, write or reply wait; the port is dropped so that the
    // next request opens it afresh.
    void requestFailed(const QString &message);

private:
    void fail(const QString &message);
    void dropPort();

    std::function<QString()> portSource;
    QString fixedPort;
    QString lastPort;
    bool portKnown = false;
    SerialThread serialThread;
};
