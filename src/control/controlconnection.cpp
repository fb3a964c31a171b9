/*
 * Turns a client's byte stream into lines and paces its reading by the replies still unwritten.
 * readAvailable() emits a signal for each line, whose handler may answer through send(); written()
 * resumes reading once enough output has drained. finish() flushes and drop() aborts, and both,
 * like the peer's own disconnect, end in socketDisconnected(), which emits closed() once and
 * schedules the deletion.
 */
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
    connect(socket, &QLocalSocket::bytesWritten, this, &ControlConnection::written);
    lastRequest.start();
    connect(socket, &QLocalSocket::disconnected, this, &ControlConnection::socketDisconnected);
}

ControlConnection::~ControlConnection() = default;

void ControlConnection::send(const QJsonObject &message)
{
    if (!open)
        return;
    socket->write(ControlProtocol::encode(message));
    // Timed from the first message left unwritten, not the latest, so that steady sending cannot
    // hide a client that stopped reading.
    if (!stalled.isValid())
        stalled.start();
    // drop() emits closed() from inside send(), so a caller looping over a list that closed()
    // changes must walk a copy.
    if (socket->bytesToWrite() > maxPendingOutput)
        drop(QStringLiteral("it did not read %1 bytes of replies").arg(socket->bytesToWrite()));
}

void ControlConnection::finish()
{
    if (!open)
        return;
    open = false;
    // What fits the system's buffer now is not lost if the owner ends soon.
    socket->flush();
    socket->disconnectFromServer();
    if (socket->state() == QLocalSocket::UnconnectedState)
        socketDisconnected();
}

void ControlConnection::drop(const QString &reason)
{
    if (!open)
        return;
    // Cleared before the signal, so that a send() made by its handler returns at once.
    open = false;
    // Without a reason: closed by the owner, nothing to report.
    if (!reason.isEmpty())
        emit dropped(reason);
    socket->abort();
    socketDisconnected();
}

const ControlPeer &ControlConnection::peer(const QString &commandGroup, const QString &appGroup)
{
    // Kept after the first call: later calls get the same peer, whatever groups they name.
    if (!peerInfo)
        peerInfo =
            std::make_unique<ControlPeer>(socket->socketDescriptor(), commandGroup, appGroup);
    return *peerInfo;
}

qint64 ControlConnection::outputStalledFor() const
{
    return stalled.isValid() ? stalled.elapsed() : 0;
}

void ControlConnection::readAvailable()
{
    // One line at a time, so that the replies are counted as they are made.
    while (open && socket->bytesToWrite() <= pauseReadingAt) {
        const int end = input.indexOf('\n');
        if (end < 0) {
            // Input without a line end stays bounded: at most 8192 bytes are kept before another
            // 8192 are read.
            if (input.size() > ControlProtocol::maxRequestBytes) {
                if (!skippingLongLine)
                    emit lineTooLong();
                skippingLongLine = true;
                input.clear();
            }
            if (socket->bytesAvailable() <= 0)
                return;
            input += socket->read(ControlProtocol::maxRequestBytes);
            continue;
        }
        const QByteArray line = input.left(end);
        // Taken out before the signal, so that a nested call cannot deliver the line twice.
        input.remove(0, end + 1);
        if (skippingLongLine) {
            skippingLongLine = false;
        } else if (line.size() > ControlProtocol::maxRequestBytes) {
            emit lineTooLong();
        } else {
            lastRequest.restart();
            emit lineReceived(line);
        }
    }
}

void ControlConnection::written()
{
    if (socket->bytesToWrite() == 0)
        stalled.invalidate();
    // Requests held back while the replies piled up.
    if (open && socket->bytesToWrite() <= pauseReadingAt)
        readAvailable();
}

void ControlConnection::socketDisconnected()
{
    if (ended)
        return;
    ended = true;
    open = false;
    emit closed();
    // Deferred, since this can run inside a signal this object is still emitting.
    deleteLater();
}
