/*
 * Holds a logind delay lock while the machine is awake, so that a coming sleep can be announced
 * and prepared for. takeLock() asks for the lock and lockAnswered() stores it.
 * PrepareForSleep(true) starts a deadline and emits aboutToSleep(); allowSleep(), called from
 * outside or by the deadline, closes the lock and lets logind go on. PrepareForSleep(false) asks
 * for a new lock if none is left and emits wokeUp(). What each step does depends on lock,
 * pendingLock and sleeping together.
 */
#include "core/platform/linux/logindsleepwatcher.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QTimer>

namespace
{
const QString logindService = QStringLiteral("org.freedesktop.login1");
const QString logindPath = QStringLiteral("/org/freedesktop/login1");
const QString logindManager = QStringLiteral("org.freedesktop.login1.Manager");

// logind answers at once; this only bounds a hung one.
constexpr int inhibitCallTimeoutMs = 5000;

QString oneLine(QString text)
{
    return text.replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified();
}
} // namespace

LogindSleepWatcher::LogindSleepWatcher(QObject *parent)
    : LogindSleepWatcher(QDBusConnection::systemBus(), parent)
{
}

LogindSleepWatcher::LogindSleepWatcher(const QDBusConnection &bus, QObject *parent)
    : SleepWatcher(parent), bus(bus), sleepDeadline(new QTimer(this))
{
    sleepDeadline->setSingleShot(true);
    // A coarse timer may run some 5 percent late, and logind waits for a delay lock only up to a
    // limit of its own.
    sleepDeadline->setTimerType(Qt::PreciseTimer);
    sleepDeadline->setInterval(maxSleepDelayMs);
    connect(sleepDeadline, &QTimer::timeout, this, &LogindSleepWatcher::allowSleep);

    if (!bus.isConnected()) {
        setAvailability(
            false,
            tr("Sleep not watched: no system bus (%1)").arg(oneLine(bus.lastError().message())));
        return;
    }
    // The lock is the file descriptor in Inhibit's reply, so a bus that cannot carry descriptors
    // can never deliver it.
    if (!(bus.connectionCapabilities() & QDBusConnection::UnixFileDescriptorPassing)) {
        setAvailability(false, tr("Sleep not watched: the system bus cannot pass "
                                  "the inhibitor lock"));
        return;
    }
    // Followed before the lock is asked for, so the signal is already heard when the lock starts
    // to hold sleep back. The member is named in full because the parameter that hides it is
    // const, and connect() is not.
    if (!this->bus.connect(logindService, logindPath, logindManager,
                           QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool)))) {
        setAvailability(false, tr("Sleep not watched: cannot follow logind (%1)")
                                   .arg(oneLine(this->bus.lastError().message())));
        return;
    }
    // A restarted logind has forgotten the lock, and one that comes late has
    // none to remember: either way ask it for a new one.
    auto *logindWatcher = new QDBusServiceWatcher(logindService, this->bus,
                                                  QDBusServiceWatcher::WatchForRegistration, this);
    connect(logindWatcher, &QDBusServiceWatcher::serviceRegistered, this, [this] {
        lock = QDBusUnixFileDescriptor();
        // A call already on its way will bring a lock; a second one would overwrite pendingLock.
        if (!pendingLock)
            takeLock();
    });
    takeLock();
}

bool LogindSleepWatcher::isAvailable() const
{
    return available;
}

QString LogindSleepWatcher::unavailableReason() const
{
    return reason;
}

void LogindSleepWatcher::allowSleep()
{
    sleepDeadline->stop();
    // Assigning an empty descriptor closes the held one. Outside a sleep the lock stays, so a late
    // or repeated call does not give away the one meant for the next sleep.
    if (sleeping)
        lock = QDBusUnixFileDescriptor();
}

void LogindSleepWatcher::prepareForSleep(bool start)
{
    if (start) {
        // A repeated signal neither restarts the deadline nor announces the same sleep twice.
        if (sleeping)
            return;
        sleeping = true;
        sleepDeadline->start();
        emit aboutToSleep();
        return;
    }
    // Remembered so that an end without a beginning, as when the watcher started in between, emits
    // no wokeUp().
    const bool slept = sleeping;
    sleeping = false;
    sleepDeadline->stop();
    // Sleep given up before the lock was closed: the same lock serves next time.
    if (!lock.isValid() && !pendingLock)
        takeLock();
    if (slept)
        emit wokeUp();
}

void LogindSleepWatcher::takeLock()
{
    QDBusMessage inhibit = QDBusMessage::createMethodCall(logindService, logindPath, logindManager,
                                                          QStringLiteral("Inhibit"));
    inhibit << QStringLiteral("sleep") << QStringLiteral("Tarvelle Monitor")
            << QStringLiteral("Pause the watchdog board before sleeping")
            << QStringLiteral("delay");
    pendingLock = new QDBusPendingCallWatcher(bus.asyncCall(inhibit, inhibitCallTimeoutMs), this);
    connect(pendingLock, &QDBusPendingCallWatcher::finished, this,
            &LogindSleepWatcher::lockAnswered);
}

void LogindSleepWatcher::lockAnswered(QDBusPendingCallWatcher *call)
{
    pendingLock = nullptr;
    const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *call;
    // The reply holds its own copy of the descriptor, and the lock lasts until
    // every copy is closed: only the watcher's own copy may outlive this call.
    const QDBusUnixFileDescriptor granted =
        reply.isError() ? QDBusUnixFileDescriptor() : reply.argumentAt<0>();
    const QString error = oneLine(reply.error().message());
    call->deleteLater();

    if (!granted.isValid()) {
        setAvailability(false, tr("Sleep not held back: logind gave no inhibitor lock (%1)")
                                   .arg(error.isEmpty() ? QStringLiteral("no descriptor") : error));
        return;
    }
    // Asked before this sleep began: too late to hold it back.
    if (!sleeping)
        lock = QDBusUnixFileDescriptor(granted.fileDescriptor());
    // True even if the lock was dropped just above: logind does grant locks, and the wake-up asks
    // for the next one.
    setAvailability(true, QString());
}

void LogindSleepWatcher::setAvailability(bool nowAvailable, const QString &why)
{
    if (available == nowAvailable && reason == why)
        return;
    available = nowAvailable;
    reason = why;
    // Queued, because the constructor can get here before anyone has connected to the signal; the
    // getters already give the new values by then.
    QMetaObject::invokeMethod(
        this, [this] { emit availabilityChanged(); }, Qt::QueuedConnection);
}
