#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class Platform;

// Tells the service manager how the service is doing, through the notify
// protocol on the socket named by $NOTIFY_SOCKET: ready, alive, a status
// line, reloading, stopping. Outside systemd (no NOTIFY_SOCKET) every call
// does nothing and returns false, so the same code runs from a terminal.
class SystemdNotifier : public QObject
{
    Q_OBJECT

public:
    // The platform speaks to the service manager; it outlives the notifier.
    explicit SystemdNotifier(const Platform &platform, QObject *parent = nullptr);

    // Each returns true when the message was handed to the socket.
    bool notifyReady();
    bool notifyWatchdog();
    // One line: control characters become spaces, so a port name or an
    // error text cannot add assignments of its own (READY=1, ...).
    bool notifyStatus(const QString &text);
    bool notifyReloading();
    bool notifyStopping();
    // Newline-separated KEY=VALUE assignments, sent as they are.
    bool notify(const QByteArray &assignments);

    // The watchdog timeout the service manager set for this process
    // (WatchdogSec=), in microseconds; 0 when off or meant for another
    // process (WATCHDOG_PID).
    qint64 watchdogUsec() const;
    bool watchdogEnabled() const { return watchdogUsec() > 0; }

private:
    const Platform &platform;
};
