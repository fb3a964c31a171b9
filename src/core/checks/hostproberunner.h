#pragma once

#include "core/checks/hostprobe.h"

#include <QMap>
#include <QObject>
#include <QVector>

// The probes of host checks, run on a thread of their own: starting a
// program is a fork, which copies the caller's page tables and can take
// milliseconds, and a window's thread must not pay for it. Called only
// through queued calls from the check's thread. At most maxRunning probes
// live at once, dying ones of abandoned checks included, so that a check's
// programs and descriptors stay few whatever the list; the rest wait their
// turn in order.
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

    const Platform &platform;
    QMultiMap<quint64, HostProbe *> probes; // running or dying, by check
    QVector<Waiting> waiting;               // not started yet, in order
};
