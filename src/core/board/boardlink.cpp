#include "core/board/boardlink.h"

BoardLink::BoardLink(const Platform &platform, QObject *parent)
    : QObject(parent), serialThread(platform)
{
    // The worker reports a transaction's start before its outcomes, all in
    // order through queued signals, so each outcome is tied to its port.
    connect(&serialThread, &SerialThread::began, this, [this](quint64 ticket, const QString &port) {
        transactionTicket = ticket;
        transactionPort = port;
    });
    connect(&serialThread, &SerialThread::response, this, [this](const QString &reply) {
        emit replyReceived(transactionPort, reply);
        emit answered(transactionTicket);
    });
    connect(&serialThread, &SerialThread::error, this, &BoardLink::fail);
    connect(&serialThread, &SerialThread::timeout, this, &BoardLink::fail);
    connect(&serialThread, &SerialThread::timeout, this, [this] { emit noReply(transactionPort); });
    connect(&serialThread, &SerialThread::written, this, &BoardLink::written);
    connect(&serialThread, &SerialThread::ended, this, &BoardLink::ended);
    connect(&serialThread, &SerialThread::openFailed, this,
            [this](const QString &port, int code, const QString &reason) {
                emit openFailed(port, code, reason);
            });
}

void BoardLink::fail(const QString &message)
{
    emit requestFailed(message);
    dropPort();
}

void BoardLink::setPort(const QString &port)
{
    if (portKnown && port == currentPort)
        return;
    portKnown = true;
    currentPort = port;
    emit portDropped();
    emit portChanged(port);
}

quint64 BoardLink::send(const BoardRequest &request)
{
    if (currentPort.isEmpty())
        return 0;
    return serialThread.submit(currentPort, replyWaitMs, request);
}

void BoardLink::dropPort()
{
    emit portDropped();
    // An empty submission makes the worker close its port; the next real
    // request opens it again.
    serialThread.submit(QString(), 0, BoardRequest());
}
