/*
 * Reads systemd's SystemState property with an asynchronous D-Bus call and turns the outcome into
 * one answered() signal for each ask(). The answer comes from the event loop after ask() has
 * returned, even without a bus, so the loop must run. Overlapping calls are each answered, but the
 * signal does not say which call it belongs to.
 */
#include "core/platform/linux/systemshutdownprobe.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

SystemShutdownProbe::SystemShutdownProbe(QObject *parent)
    : SystemShutdownProbe(QDBusConnection::systemBus(), parent)
{
}

SystemShutdownProbe::SystemShutdownProbe(const QDBusConnection &bus, QObject *parent)
    : QObject(parent), bus(bus)
{
}

void SystemShutdownProbe::ask(int timeoutMs)
{
    if (!bus.isConnected()) {
        // Queued, so that the caller sees the answer as it would any other.
        QMetaObject::invokeMethod(
            this,
            [this] {
                emit answered(Answer::Unknown,
                              tr("no system bus: %1").arg(bus.lastError().message()));
            },
            Qt::QueuedConnection);
        return;
    }
    QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.systemd1"), QStringLiteral("/org/freedesktop/systemd1"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.freedesktop.systemd1.Manager") << QStringLiteral("SystemState");
    // The watcher is the probe's child, so destroying the probe also drops a call still waiting.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(get, timeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher *call) {
                call->deleteLater();
                // Get wraps the property in a variant; a reply of another type counts as an error
                // here and so ends as Unknown.
                const QDBusPendingReply<QDBusVariant> reply = *call;
                if (reply.isError()) {
                    emit answered(Answer::Unknown, reply.error().message());
                    return;
                }
                const QString state = reply.value().variant().toString();
                // Any other state, "starting" and "degraded" included, counts as Running.
                emit answered(state == QLatin1String("stopping") ? Answer::ShuttingDown
                                                                 : Answer::Running,
                              QString());
            });
}
