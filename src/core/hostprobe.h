#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>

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

    HostProbe(Kind kind, const QString &host, quint16 port, int replyWaitMs,
              QObject *parent = nullptr);
    // Only at teardown: a ping still running is killed and reaped here.
    ~HostProbe() override;

    // Starts the attempt; settled() follows later (or, when the program
    // cannot even be started, possibly before this returns).
    void launch();

    // Ends the attempt without reporting. A ping is killed; the probe
    // deletes itself once the program has gone.
    void dismiss();

    // One echo request with the given reply wait; the address goes last, as
    // a single argument, trimmed.
    static QStringList pingArguments(int replyWaitMs, const QString &address);

signals:
    void settled(bool answered, qint64 elapsedMs);

private:
    void launchPing();
    void launchTcp();
    void settle(bool answered);
    void releaseWhenGone();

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
