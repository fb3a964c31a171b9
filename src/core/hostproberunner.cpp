/*
 * Runs one probe for each target of a check, filed under the check's number, and relays each
 * outcome with that number and the target's index.
 */
#include "hostproberunner.h"

void HostProbeRunner::launch(quint64 check, const QVector<Spec> &specs, int replyWaitMs)
{
    for (const Spec &spec : specs) {
        auto *probe = new HostProbe(spec.kind, spec.host, spec.port, replyWaitMs, this);
        probes.insert(check, probe);
        const int index = spec.index;
        connect(probe, &HostProbe::settled, this, [this, check, index](bool answered, qint64 ms) {
            emit settled(check, index, answered, ms);
        });
        // Probes delete themselves once settled and their program is gone.
        connect(probe, &QObject::destroyed, this,
                [this, check, probe] { probes.remove(check, probe); });
        // Launched only once connected: a ping that cannot start may settle before this returns.
        probe->launch();
    }
}

void HostProbeRunner::dismiss(quint64 check)
{
    // Empty for a check whose probes have all gone, so a late dismissal does nothing.
    const QList<HostProbe *> ofCheck = probes.values(check);
    for (HostProbe *probe : ofCheck)
        probe->dismiss();
}
