/*
 * Hands requests to the serial worker and relays its outcomes as signals. send() looks up the port
 * name each time and announces a change before submitting; after an error or a timeout, fail() has
 * the worker close the port.
 */
#include "watchdoglink.h"

WatchdogLink::WatchdogLink(QObject *parent) : QObject(parent)
{
    connect(&serialThread, &SerialThread::response, this, &WatchdogLink::replyReceived);
    connect(&serialThread, &SerialThread::error, this, &WatchdogLink::fail);
    connect(&serialThread, &SerialThread::timeout, this, &WatchdogLink::fail);
    // Connected after fail(), so on a timeout listeners get requestFailed() and portDropped()
    // before noReply().
    connect(&serialThread, &SerialThread::timeout, this, &WatchdogLink::noReply);
    connect(&serialThread, &SerialThread::written, this, &WatchdogLink::written);
    connect(
        &serialThread, &SerialThread::openFailed, this,
        [this](const QString &port, int code, const QString &reason) {
            emit openFailed(port, code, reason);
        });
}

void WatchdogLink::fail(const QString &message)
{
    emit requestFailed(message);
    dropPort();
}

void WatchdogLink::setPortSource(std::function<QString()> source)
{
    portSource = std::move(source);
}

void WatchdogLink::setPort(const QString &port)
{
    // A source still set would win over the fixed name in port().
    portSource = nullptr;
    fixedPort = port;
}

QString WatchdogLink::port() const
{
    return portSource ? portSource() : fixedPort;
}

quint64 WatchdogLink::send(const QString &request, SerialThread::Priority priority)
{
    const QString name = port();
    // portKnown makes the first call announce its port even when the name is empty and so equals
    // the initial lastPort.
    if (!portKnown || name != lastPort) {
        portKnown = true;
        lastPort = name;
        emit portDropped();
        emit portChanged(name);
    }
    if (name.isEmpty())
        return 0;
    return serialThread.submit(name, replyWaitMs, request, priority);
}

void WatchdogLink::dropPort()
{
    emit portDropped();
    // An empty submission makes the worker close its port; the next real
    // request opens it again.
    serialThread.submit(QString(), 0, QString());
}
