#pragma once

#include "control/controladmission.h"
#include "control/kickratelimit.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <memory>

class ControlPeer;
class QJsonObject;
class QLocalSocket;

// One client of the control endpoint, on the owner's side: splits what it
// sends into lines and queues what it is sent, never waiting on it. A line
// longer than the protocol allows is reported once and skipped up to its end.
// While more than pauseReadingAt bytes of replies wait to be written, its
// further requests wait unread: a client that sends many at once is served
// as fast as it reads, and the system's socket buffer holds it back. A client
// that lets more than maxPendingOutput bytes pile up unread (a subscriber's
// events) is dropped, so that a client that stops reading costs a bounded
// amount of memory and never holds the owner up.
class ControlConnection : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 maxPendingOutput = 256 * 1024;
    // Below maxPendingOutput by more than the largest reply (an "events"
    // reply of 128 KiB).
    static constexpr qint64 pauseReadingAt = 64 * 1024;

    // Takes ownership of the connected socket.
    explicit ControlConnection(QLocalSocket *socket, QObject *parent = nullptr);
    ~ControlConnection() override;

    // Queued for the client; drops the client when too much is unread.
    void send(const QJsonObject &message);
    // Ends the connection once what is queued has been written.
    void finish();
    // Ends it at once, discarding what is queued.
    void drop(const QString &reason);
    bool isOpen() const { return open; }

    // How long since its last request, in ms.
    qint64 sinceLastRequest() const { return lastRequest.elapsed(); }
    // How long what it was sent has waited unwritten, in ms; 0 when nothing
    // waits.
    qint64 outputStalledFor() const;

    // The peer's credentials, read at the first call with this command group.
    const ControlPeer &peer(const QString &commandGroup, const QString &appGroup = QString());
    // Its kicks' share (app-kick, app-extend, app-fail).
    KickRateLimit kicks;

    bool subscribed = false;
    bool firmwareAsked = false;
    // Its slot, as it was admitted.
    ControlAdmission::Peer admission;

signals:
    void lineReceived(const QByteArray &line);
    void lineTooLong();
    // The client was dropped: why.
    void dropped(const QString &reason);
    // The connection is over; the object deletes itself later.
    void closed();

private:
    void readAvailable();
    void written();
    void socketDisconnected();

    QLocalSocket *socket;
    QByteArray input;
    bool skippingLongLine = false;
    bool open = true;
    bool ended = false;
    QElapsedTimer lastRequest;
    QElapsedTimer stalled;
    std::unique_ptr<ControlPeer> peerInfo;
};
