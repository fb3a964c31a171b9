#include "core/board/watchdoglink.h"

WatchdogLink::WatchdogLink(const Platform &platform, QObject *parent)
    : QObject(parent), serialThread(platform)
{
    // The worker reports a transaction's start before its outcomes, all in
    // order through queued signals, so each outcome is tied to its port.
    connect(&serialThread, &SerialThread::began, this,
            [this](quint64, const QString &port) { transactionPort = port; });
    connect(&serialThread, &SerialThread::response, this,
            [this](const QString &reply) { emit replyReceived(transactionPort, reply); });
    connect(&serialThread, &SerialThread::error, this, &WatchdogLink::fail);
    connect(&serialThread, &SerialThread::timeout, this, &WatchdogLink::fail);
    connect(&serialThread, &SerialThread::timeout, this, [this] { emit noReply(transactionPort); });
    connect(&serialThread, &SerialThread::written, this, &WatchdogLink::written);
    connect(&serialThread, &SerialThread::ended, this, &WatchdogLink::ended);
    connect(&serialThread, &SerialThread::openFailed, this,
            [this](const QString &port, int code, const QString &reason) {
                emit openFailed(port, code, reason);
            });
}

void WatchdogLink::fail(const QString &message)
{
    emit requestFailed(message);
    dropPort();
}

void WatchdogLink::setPort(const QString &port)
{
    if (portKnown && port == currentPort)
        return;
    portKnown = true;
    currentPort = port;
    emit portDropped();
    emit portChanged(port);
}

quint64 WatchdogLink::send(const BoardRequest &request)
{
    if (currentPort.isEmpty())
        return 0;
    return serialThread.submit(currentPort, replyWaitMs, request);
}

void WatchdogLink::dropPort()
{
    emit portDropped();
    // An empty submission makes the worker close its port; the next real
    // request opens it again.
    serialThread.submit(QString(), 0, BoardRequest());
}
