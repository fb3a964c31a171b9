/*
 * Keeps a queue of targets and starts their probes while places are free. launch() appends to the
 * queue and startWaiting() drains it. A probe holds its place from its start to its destruction,
 * and that destruction queues the next startWaiting(), so the queue moves on without a timer. Both
 * echo sockets are chosen lazily, through the callback handed to each probe.
 */
#include "core/checks/hostproberunner.h"

#include "core/platform/echosocket.h"
#include "core/platform/platform.h"

#include <QDebug>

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
        auto *probe = new HostProbe(
            platform, next.spec.kind, next.spec.host, next.spec.port, next.replyWaitMs,
            [this](QAbstractSocket::NetworkLayerProtocol family) { return echoSocket(family); },
            this);
        // Recorded and connected before launch(), because a probe may settle before launch()
        // returns and its report would be lost.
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
    // Targets still queued are dropped, so no later startWaiting() can launch one for this check.
    // Dismissed probes stay in the map, and count towards maxRunning, until they are destroyed.
    waiting.erase(std::remove_if(waiting.begin(), waiting.end(),
                                 [check](const Waiting &w) { return w.check == check; }),
                  waiting.end());
    const QList<HostProbe *> ofCheck = probes.values(check);
    for (HostProbe *probe : ofCheck)
        probe->dismiss();
}

EchoSocket *HostProbeRunner::echoSocket(QAbstractSocket::NetworkLayerProtocol family)
{
    const bool ipv6 = family == QAbstractSocket::IPv6Protocol;
    Echo &echo = ipv6 ? echo6 : echo4;
    if (echo.chosen)
        return echo.socket;
    // Marked before the attempt, so that a refusal is remembered like a success and a null socket
    // is not asked for again.
    echo.chosen = true;
    const QString familyName = ipv6 ? QStringLiteral("IPv6") : QStringLiteral("IPv4");
    QString reason;
    if (qEnvironmentVariableIsSet(commandVariable))
        reason = tr("%1 is set").arg(QLatin1String(commandVariable));
    else
        echo.socket = platform.createEchoSocket(
            ipv6 ? QAbstractSocket::IPv6Protocol : QAbstractSocket::IPv4Protocol, this, &reason);
    if (echo.socket)
        qInfo().noquote() << tr("Ping mode sends its %1 echo requests itself").arg(familyName);
    else
        qInfo().noquote()
            << tr("Ping mode runs the ping command for %1 targets: %2").arg(familyName, reason);
    return echo.socket;
}
