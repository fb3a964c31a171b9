#pragma once

#include "core/sleep/sleepwatcher.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>

class QDBusPendingCallWatcher;
class QTimer;

// Sleep seen through systemd-logind on the system bus. A "delay" inhibitor
// lock holds sleep back while the board is paused; logind waits for it to be
// closed, and the watcher closes it after maxSleepDelayMs at the latest.
class LogindSleepWatcher : public SleepWatcher
{
    Q_OBJECT

public:
    // Watches on the system bus ($DBUS_SYSTEM_BUS_ADDRESS when set).
    explicit LogindSleepWatcher(QObject *parent = nullptr);
    // Watches on the given bus, where logind is expected.
    explicit LogindSleepWatcher(const QDBusConnection &bus, QObject *parent = nullptr);

    bool isAvailable() const override;
    QString unavailableReason() const override;
    void allowSleep() override;

    // A lock is held now (not merely asked for).
    bool holdsLock() const { return lock.isValid(); }

private slots:
    // Called by name: QDBusConnection::connect takes no member pointers.
    void prepareForSleep(bool start);
    void prepareForShutdown(bool start);

private:
    void takeLock();
    void lockAnswered(QDBusPendingCallWatcher *call);
    void setAvailability(bool nowAvailable, const QString &why);

    QDBusConnection bus;
    QDBusUnixFileDescriptor lock;
    QDBusPendingCallWatcher *pendingLock = nullptr;
    QTimer *sleepDeadline;
    bool available = false;
    QString reason;
    bool sleeping = false;
};
