#include "control/controlconnection.h"

#include "control/controlpeer.h"
#include "control/controlprotocol.h"

#include <QJsonObject>
#include <QLocalSocket>

ControlConnection::ControlConnection(QLocalSocket *socket, QObject *parent)
    : QObject(parent), socket(socket)
{
    socket->setParent(this);
    // Qt's own buffer would otherwise take in all a client sends.
    socket->setReadBufferSize(4 * ControlProtocol::maxRequestBytes);
    connect(socket, &QLocalSocket::readyRead, this, &ControlConnection::readAvailable);
    connect(socket, &QLocalSocket::disconnected, this, &ControlConnection::socketDisconnected);
}

ControlConnection::~ControlConnection() = default;

void ControlConnection::send(const QJsonObject &message)
{
    if (!open)
        return;
    socket->write(ControlProtocol::encode(message));
    if (socket->bytesToWrite() > maxPendingOutput)
        drop(QStringLiteral("it did not read %1 bytes of replies").arg(socket->bytesToWrite()));
}

void ControlConnection::finish()
{
    if (!open)
        return;
    open = false;
    socket->disconnectFromServer();
    if (socket->state() == QLocalSocket::UnconnectedState)
        socketDisconnected();
}

void ControlConnection::drop(const QString &reason)
{
    if (!open)
        return;
    open = false;
    emit dropped(reason);
    socket->abort();
    socketDisconnected();
}

const ControlPeer &ControlConnection::peer(const QString &commandGroup)
{
    if (!peerInfo)
        peerInfo = std::make_unique<ControlPeer>(socket->socketDescriptor(), commandGroup);
    return *peerInfo;
}

void ControlConnection::readAvailable()
{
    while (open && socket->bytesAvailable() > 0) {
        input += socket->read(ControlProtocol::maxRequestBytes);
        int start = 0;
        for (int end = input.indexOf('\n'); open && end >= 0; end = input.indexOf('\n', start)) {
            if (skippingLongLine)
                skippingLongLine = false;
            else if (end - start > ControlProtocol::maxRequestBytes)
                emit lineTooLong();
            else
                emit lineReceived(input.mid(start, end - start));
            start = end + 1;
        }
        input.remove(0, start);
        if (input.size() > ControlProtocol::maxRequestBytes) {
            if (!skippingLongLine)
                emit lineTooLong();
            skippingLongLine = true;
            input.clear();
        }
    }
}

void ControlConnection::socketDisconnected()
{
    if (ended)
        return;
    ended = true;
    open = false;
    emit closed();
    deleteLater();
}
