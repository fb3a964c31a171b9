#pragma once

#include "hostprobe.h"

#include <QMap>
#include <QObject>
#include <QVector>

// The probes of host checks, run on a thread of their own: starting a
// program is a fork, which copies the caller's page tables and can take
// milliseconds, and a window's thread must not pay for it. Called only
// through queued calls from the check's thread.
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

    using QObject::QObject;

    void launch(quint64 check, const QVector<Spec> &specs, int replyWaitMs);
    // Ends the probes of a check without their reports: pings are killed.
    void dismiss(quint64 check);

signals:
    void settled(quint64 check, int index, bool answered, qint64 elapsedMs);

private:
    QMultiMap<quint64, HostProbe *> probes; // running or dying, by check
};
