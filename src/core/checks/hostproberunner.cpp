#include "core/checks/hostproberunner.h"

#include <algorithm>

void HostProbeRunner::launch(quint64 check, const QVector<Spec> &specs, int replyWaitMs)
{
    for (const Spec &spec : specs)
        waiting << Waiting{check, spec, replyWaitMs};
    startWaiting();
}

void HostProbeRunner::startWaiting()
{
    while (!waiting.isEmpty() && probes.size() < maxRunning) {
        const Waiting next = waiting.takeFirst();
        const quint64 check = next.check;
        const int index = next.spec.index;
        auto *probe = new HostProbe(platform, next.spec.kind, next.spec.host, next.spec.port,
                                    next.replyWaitMs, this);
        probes.insert(check, probe);
        connect(probe, &HostProbe::settled, this, [this, check, index](bool answered, qint64 ms) {
            emit settled(check, index, answered, ms);
        });
        // Probes delete themselves once settled and their program is gone;
        // only then is their place free. The next one starts from the event
        // loop, not from within a destructor.
        connect(probe, &QObject::destroyed, this, [this, check, probe] {
            probes.remove(check, probe);
            QMetaObject::invokeMethod(this, &HostProbeRunner::startWaiting, Qt::QueuedConnection);
        });
        probe->launch();
    }
}

void HostProbeRunner::dismiss(quint64 check)
{
    waiting.erase(std::remove_if(waiting.begin(), waiting.end(),
                                 [check](const Waiting &w) { return w.check == check; }),
                  waiting.end());
    const QList<HostProbe *> ofCheck = probes.values(check);
    for (HostProbe *probe : ofCheck)
        probe->dismiss();
}
