#pragma once

#include <QAbstractSocket>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>

class EchoSocket;
class Platform;
class QHostAddress;
class QHostInfo;
class QTcpSocket;
class SpawnedProcess;

// One target's attempt within a host check: an echo request, a ping run or a
// TCP connection, bounded in time, reporting at most once. Nothing in it
// waits: the socket, the name lookup and the program report through the
// event loop.
class HostProbe : public QObject
{
    Q_OBJECT

public:
    enum class Kind { Ping, Tcp };

    // The socket that sends a ping target's echo request for a family;
    // nullptr: the ping command checks the target instead.
    using EchoSockets = std::function<EchoSocket *(QAbstractSocket::NetworkLayerProtocol)>;

    // Time ping may take beyond its own reply wait (start-up, name lookup).
    static constexpr int pingGraceMs = 1000;

    // The platform spells the ping's arguments; it outlives the probe.
    HostProbe(const Platform &platform, Kind kind, const QString &host, quint16 port,
              int replyWaitMs, EchoSockets echoSockets = {}, QObject *parent = nullptr);
    // Only at teardown: a ping still running is killed and reaped here.
    ~HostProbe() override;

    // Starts the attempt; settled() follows later (or, when nothing can even
    // be started, possibly before this returns).
    void launch();

    // Ends the attempt without reporting. A ping is killed; the probe
    // deletes itself once the program has gone.
    void dismiss();

signals:
    void settled(bool answered, qint64 elapsedMs);

private:
    void launchPing();
    void launchCommand();
    void launchTcp();
    void lookedUp(const QHostInfo &info);
    void sendEcho(EchoSocket *socket, const QHostAddress &address);
    void settle(bool answered);
    void releaseWhenGone();

    const Platform &platform;
    Kind kind;
    QString host;
    quint16 port;
    int replyWaitMs;
    EchoSockets echoSockets;
    SpawnedProcess *process = nullptr;
    QTcpSocket *socket = nullptr;
    QPointer<EchoSocket> echo; // the runner's, shared with other probes
    int echoSequence = -1;     // the request still out on it
    int lookupId = -1;         // the name lookup still running
    QTimer deadline;
    QElapsedTimer clock;
    bool done = false;
};
