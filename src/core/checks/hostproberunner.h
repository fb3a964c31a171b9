#pragma once

#include "core/checks/hostprobe.h"

#include <QMap>
#include <QObject>
#include <QVector>

// The probes of host checks, run on the check's own thread (the monitor's,
// which is the window's in the tray program): nothing in them waits. An echo
// request and a TCP connection are sockets the event loop watches, a name is
// looked up on Qt's own lookup threads, and the ping command, where no echo
// socket may be had, is started with posix_spawn (no copy of the caller's
// page tables) and watched through a pidfd on Linux, by QProcess on Windows;
// a hop to a thread of their own and back each tick cost more than these.
// At most maxRunning probes live at once, dying ones of abandoned checks
// included, so that a check's programs and descriptors stay few whatever the
// list; the rest wait their turn in order.
//
// Ping targets get their echo requests from one socket per family, opened
// at the first target of the family and kept; where the system refuses it,
// the ping command checks that family's targets from then on. Either way is
// chosen once and said once, not on every tick.
class HostProbeRunner : public QObject
{
    Q_OBJECT

public:
    struct Spec {
        int index = 0; // the target's place in its check
        HostProbe::Kind kind = HostProbe::Kind::Ping;
        QString host;
        quint16 port = 0;
    };

    static constexpr int maxRunning = 4;
    // Set in the environment: ping targets are checked by the ping command
    // even where the program could send the echo requests itself.
    static constexpr const char *commandVariable = "TARVELLE_PING_COMMAND";

    // The platform outlives the runner; it is asked from the runner's thread.
    explicit HostProbeRunner(const Platform &platform, QObject *parent = nullptr)
        : QObject(parent), platform(platform)
    {
    }

    void launch(quint64 check, const QVector<Spec> &specs, int replyWaitMs);
    // Ends the probes of a check without their reports: pings are killed.
    void dismiss(quint64 check);

signals:
    void settled(quint64 check, int index, bool answered, qint64 elapsedMs);

private:
    struct Waiting {
        quint64 check = 0;
        Spec spec;
        int replyWaitMs = 0;
    };
    void startWaiting();
    EchoSocket *echoSocket(QAbstractSocket::NetworkLayerProtocol family);

    struct Echo {
        bool chosen = false;
        EchoSocket *socket = nullptr; // a child; nullptr: the ping command
    };

    const Platform &platform;
    Echo echo4;
    Echo echo6;
    QMultiMap<quint64, HostProbe *> probes; // running or dying, by check
    QVector<Waiting> waiting;               // not started yet, in order
};
