#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class ControlPeer;
class QJsonObject;
class QLocalSocket;

// One client of the control endpoint, on the owner's side: splits what it
// sends into lines and queues what it is sent, never waiting on it. A line
// longer than the protocol allows is reported once and skipped up to its end.
// A client that lets more than maxPendingOutput bytes pile up unread is
// dropped, so that a client that stops reading costs a bounded amount of
// memory and never holds the owner up.
class ControlConnection : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 maxPendingOutput = 256 * 1024;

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

    // The peer's credentials, read at the first call with this command group.
    const ControlPeer &peer(const QString &commandGroup);

    bool subscribed = false;
    bool firmwareAsked = false;

signals:
    void lineReceived(const QByteArray &line);
    void lineTooLong();
    // The client was dropped: why.
    void dropped(const QString &reason);
    // The connection is over; the object deletes itself later.
    void closed();

private:
    void readAvailable();
    void socketDisconnected();

    QLocalSocket *socket;
    QByteArray input;
    bool skippingLongLine = false;
    bool open = true;
    bool ended = false;
    std::unique_ptr<ControlPeer> peerInfo;
};
