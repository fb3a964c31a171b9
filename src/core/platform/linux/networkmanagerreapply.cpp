/*
 * Finds the device behind the default route through a chain of asynchronous D-Bus calls and has
 * NetworkManager apply its connection again. start() reads PrimaryConnection, and primaryFound()
 * goes on to that connection's settings path, its devices and the first device's interface name,
 * each read begun by the answer to the one before. A rehearsal stops there; otherwise reapply()
 * follows, and reactivate() if that is refused. Results are kept in members between the steps, so
 * one run at a time is allowed. Success and failure alike leave through finish(), which ends the
 * run and emits finished().
 */
#include "core/platform/linux/networkmanagerreapply.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QMetaObject>

namespace
{
const QString service = QStringLiteral("org.freedesktop.NetworkManager");
const QString managerPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString managerInterface = QStringLiteral("org.freedesktop.NetworkManager");
const QString activeInterface = QStringLiteral("org.freedesktop.NetworkManager.Connection.Active");
const QString deviceInterface = QStringLiteral("org.freedesktop.NetworkManager.Device");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

using ConnectionSettings = QMap<QString, QVariantMap>;

// A value of another type gives an empty path, which primaryFound() treats like "/", the bus's way
// of saying no object.
QDBusObjectPath pathOf(const QVariant &value)
{
    if (value.canConvert<QDBusObjectPath>())
        return value.value<QDBusObjectPath>();
    return QDBusObjectPath();
}
} // namespace

NetworkManagerReapply::NetworkManagerReapply(QObject *parent)
    : NetworkManagerReapply(QDBusConnection::systemBus(), parent)
{
}

NetworkManagerReapply::NetworkManagerReapply(const QDBusConnection &bus, QObject *parent)
    : NetworkReapply(parent), bus(bus)
{
    // Without this registration QtDBus cannot marshal the nested map that reapply() sends as its
    // first argument.
    qDBusRegisterMetaType<ConnectionSettings>();
    if (!bus.isConnected()) {
        managerPresent = false;
        return;
    }
    // Followed, never asked on the spot: the monitor's thread does not wait.
    auto *watcher =
        new QDBusServiceWatcher(service, this->bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    // An empty new owner means that the name has left the bus; a non-empty one means that
    // NetworkManager has started or was replaced.
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &owner) {
                managerPresent = !owner.isEmpty();
            });
    // The watcher reports changes only, so the state at start-up has to be asked for once. Until
    // the answer comes, managerPresent keeps its initial true.
    QDBusMessage hasOwner = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    hasOwner << service;
    auto *answer = new QDBusPendingCallWatcher(this->bus.asyncCall(hasOwner), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher *done) {
                const QDBusPendingReply<bool> reply = *done;
                done->deleteLater();
                // On an error the earlier value stays: a failed question says nothing about
                // NetworkManager.
                if (!reply.isError())
                    managerPresent = reply.value();
            });
}

void NetworkManagerReapply::start(bool rehearse, int callTimeoutMs)
{
    // A start during a run is ignored and gets no finished() of its own; the members below belong
    // to the run in progress.
    if (running)
        return;
    running = true;
    rehearsing = rehearse;
    timeoutMs = callTimeoutMs;
    // Cleared so that a run failing before the interface is known does not report the previous
    // run's device.
    deviceName.clear();
    if (!bus.isConnected()) {
        const QString text = QStringLiteral("no system bus (%1)").arg(bus.lastError().message());
        // Queued, so finished() does not arrive before start() has returned, just as with the
        // answers from the bus.
        QMetaObject::invokeMethod(
            this, [this, text] { finish(false, text); }, Qt::QueuedConnection);
        return;
    }
    property(managerPath, managerInterface, QStringLiteral("PrimaryConnection"),
             [this](const QVariant &value) { primaryFound(value); });
}

void NetworkManagerReapply::call(const QDBusMessage &message,
                                 std::function<void(const QDBusMessage &)> next)
{
    // The limit holds for each call, not for the whole run. The longest path has six calls (four
    // reads, Reapply, ActivateConnection), so with 5000 ms each a run can last nearly 30 s.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, timeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, next](QDBusPendingCallWatcher *done) {
                const QDBusMessage reply = done->reply();
                done->deleteLater();
                // A time-out ends the run here, before next is called. For Reapply this matters:
                // an unanswered call may still be at work, so it must not be taken for a refusal
                // and followed by a reactivation. Other errors go to next, which decides what they
                // mean.
                if (reply.type() == QDBusMessage::ErrorMessage &&
                    (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
                     reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.Timeout"))) {
                    // Divided by 1000.0 to keep fractions: 2500 ms reads as 2.5 s.
                    finish(false, QStringLiteral("NetworkManager did not answer within %1 s")
                                      .arg(timeoutMs / 1000.0));
                    return;
                }
                next(reply);
            });
}

// Reads one property and hands its bare value to next. On an error reply the run is finished and
// next is not called, so the steps chained on it need no error handling of their own.
void NetworkManagerReapply::property(const QString &path, const QString &interface,
                                     const QString &name,
                                     std::function<void(const QVariant &)> next)
{
    QDBusMessage get =
        QDBusMessage::createMethodCall(service, path, propertiesInterface, QStringLiteral("Get"));
    get << interface << name;
    call(get, [this, next, name](const QDBusMessage &reply) {
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            // ServiceUnknown comes from the bus itself when nobody owns the name, so it gets a
            // clearer text than a property that could not be read.
            const bool absent =
                reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown");
            finish(false, absent ? QStringLiteral("NetworkManager does not run")
                                 : QStringLiteral("NetworkManager did not tell its %1 (%2)")
                                       .arg(name, reply.errorMessage()));
            return;
        }
        // Get wraps its answer in a D-Bus variant; both layers come off here.
        next(reply.arguments().first().value<QDBusVariant>().variant());
    });
}

void NetworkManagerReapply::primaryFound(const QVariant &value)
{
    // Kept in a member because two more reads, Connection and Devices, go to this same object.
    activeConnection = pathOf(value);
    if (activeConnection.path().isEmpty() || activeConnection.path() == QLatin1String("/")) {
        finish(false, QStringLiteral("no connection carries the default route"));
        return;
    }
    property(activeConnection.path(), activeInterface, QStringLiteral("Connection"),
             [this](const QVariant &value) {
                 // The stored settings, as opposed to the active connection they were read from;
                 // ActivateConnection needs this path.
                 connection = pathOf(value);
                 property(activeConnection.path(), activeInterface, QStringLiteral("Devices"),
                          [this](const QVariant &devices) {
                              // An array of object paths arrives still marshalled, so it takes
                              // qdbus_cast rather than a plain value().
                              const auto list = qdbus_cast<QList<QDBusObjectPath>>(devices);
                              if (list.isEmpty()) {
                                  finish(false, QStringLiteral("the default route's connection "
                                                               "has no device"));
                                  return;
                              }
                              // For a connection with several devices the first one listed stands
                              // for it, in the name reported and in the calls that follow.
                              device = list.first();
                              property(device.path(), deviceInterface, QStringLiteral("Interface"),
                                       [this](const QVariant &name) {
                                           deviceName = name.toString();
                                           // A rehearsal has made every read a real run makes but
                                           // changes nothing, so its success does not show that
                                           // Reapply would be accepted.
                                           if (rehearsing)
                                               finish(true, QString());
                                           else
                                               reapply();
                                       });
                          });
             });
}

void NetworkManagerReapply::reapply()
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, device.path(), deviceInterface,
                                                          QStringLiteral("Reapply"));
    // No settings of its own and version 0: the connection as it is stored.
    message << QVariant::fromValue(ConnectionSettings()) << quint64(0) << quint32(0);
    // Any error reply other than a time-out counts as a refusal; its text travels on so that the
    // final message can name both attempts.
    call(message, [this](const QDBusMessage &reply) {
        if (reply.type() == QDBusMessage::ReplyMessage)
            finish(true, QStringLiteral("reapplied the connection of %1").arg(deviceName));
        else
            reactivate(reply.errorMessage());
    });
}

// Reapply refuses what cannot change in place; activating the same
// connection again on the same device is the next gentlest thing.
void NetworkManagerReapply::reactivate(const QString &refusal)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, managerPath, managerInterface,
                                                          QStringLiteral("ActivateConnection"));
    // The last argument is the specific object, such as a Wi-Fi access point; "/" leaves that
    // choice to NetworkManager.
    message << QVariant::fromValue(connection) << QVariant::fromValue(device)
            << QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")));
    call(message, [this, refusal](const QDBusMessage &reply) {
        // The reply means that the activation was accepted and has begun, not that the link is up
        // again.
        if (reply.type() == QDBusMessage::ReplyMessage)
            finish(true, QStringLiteral("reactivated the connection of %1 (reapply refused: %2)")
                             .arg(deviceName, refusal));
        else
            finish(false, QStringLiteral("NetworkManager refused to reapply (%1) and to "
                                         "reactivate (%2) the connection of %3")
                              .arg(refusal, reply.errorMessage(), deviceName));
    });
}

void NetworkManagerReapply::finish(bool done, const QString &text)
{
    if (!running)
        return;
    // Cleared before the signal, so a slot on finished() may call start() again at once.
    running = false;
    emit finished(done, deviceName, text);
}
