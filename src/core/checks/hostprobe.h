#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>

class Platform;
class QTcpSocket;
class SpawnedProcess;

// One target's attempt within a host check: a ping run or a TCP connection,
// bounded in time, reporting at most once. Nothing in it waits: the program
// and the socket report through the event loop.
class HostProbe : public QObject
{
    Q_OBJECT

public:
    enum class Kind { Ping, Tcp };

    // Time ping may take beyond its own reply wait (start-up, name lookup).
    static constexpr int pingGraceMs = 1000;

    // The platform spells the ping's arguments; it outlives the probe.
    HostProbe(const Platform &platform, Kind kind, const QString &host, quint16 port,
              int replyWaitMs, QObject *parent = nullptr);
    // Only at teardown: a ping still running is killed and reaped here.
    ~HostProbe() override;

    // Starts the attempt; settled() follows later (or, when the program
    // cannot even be started, possibly before this returns).
    void launch();

    // Ends the attempt without reporting. A ping is killed; the probe
    // deletes itself once the program has gone.
    void dismiss();

signals:
    void settled(bool answered, qint64 elapsedMs);

private:
    void launchPing();
    void launchTcp();
    void settle(bool answered);
    void releaseWhenGone();

    const Platform &platform;
    Kind kind;
    QString host;
    quint16 port;
    int replyWaitMs;
    SpawnedProcess *process = nullptr;
    QTcpSocket *socket = nullptr;
    QTimer deadline;
    QElapsedTimer clock;
    bool done = false;
};
