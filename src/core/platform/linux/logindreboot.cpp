/*
 * Asks logind for a reboot with one asynchronous D-Bus call and passes the outcome on through
 * answered(), which is emitted from the event loop and not from inside request().
 */
#include "core/platform/linux/logindreboot.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QMetaObject>

LogindReboot::LogindReboot(QObject *parent) : LogindReboot(QDBusConnection::systemBus(), parent) {}

LogindReboot::LogindReboot(const QDBusConnection &bus, QObject *parent)
    : SystemReboot(parent), bus(bus)
{
}

void LogindReboot::request(const QString &)
{
    // logind takes no reason: the intent record and the journal hold it.
    if (!bus.isConnected()) {
        const QString error = QStringLiteral("no system bus (%1)").arg(bus.lastError().message());
        // Queued, so a caller sees the same order as with a real reply: request() returns first,
        // the answer follows.
        QMetaObject::invokeMethod(
            this, [this, error] { emit answered(false, error); }, Qt::QueuedConnection);
        return;
    }
    // A request made while one is on its way is dropped with no answer of its own; the running
    // call's answer serves for both.
    if (pending)
        return;
    pending = true;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Reboot"));
    call << false; // not interactive: polkit decides by its rules alone
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, callTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher *done) {
                // Cleared before the signal, so a slot that calls request() again from answered()
                // starts a new call.
                pending = false;
                const QDBusPendingReply<> reply = *done;
                done->deleteLater();
                emit answered(!reply.isError(),
                              reply.isError() ? QStringLiteral("%1 (%2)").arg(
                                                    reply.error().message(), reply.error().name())
                                              : QString());
            });
}
