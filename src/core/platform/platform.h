#pragma once

#include "core/board/serialportentry.h"
#include "core/board/usbidentity.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QtGlobal>

class NetworkReapply;
class PortWatcher;
class QObject;
class SleepWatcher;
class SystemReboot;

// Everything that differs from one operating system to the next, in one
// place: the serial ports and who holds one, the pause around sleep, starting
// at log-on, the service manager, and where files and programs are. The
// implementation is chosen when the program is built (linux/, windows/);
// a test hands the monitor and the window its own subclass instead.
//
// Every function may be called from any thread: the serial worker asks
// whether a port is there.
class Platform
{
public:
    virtual ~Platform() = default;

    // This system's, immutable, for as long as the program runs.
    static const Platform &system();

    // --- Serial ports -----------------------------------------------------

    // The ports there are, read from the system without opening any.
    virtual QVector<SerialPortEntry> serialPorts() const = 0;
    // The folder of stable symbolic names for ports; empty: none.
    virtual QString stableNameFolder() const = 0;
    // Whether a stored port name names this entry (its name, its system
    // name, or the system's path for it).
    virtual bool namesPort(const QString &stored, const SerialPortEntry &entry) const = 0;
    enum class Presence { Present, Missing, RefusedByPolicy };
    // Whether the port's device is there, without opening it.
    virtual Presence portPresence(const QString &port) const = 0;
    // Who holds a port that refused to open as held (Qt's PermissionError);
    // empty when nobody can be named.
    virtual QString portHolder(const QString &port) const = 0;
    // What the user can do about a port that refused to open for this reason;
    // empty when there is no advice.
    virtual QString openFailureHint(const QString &reason) const = 0;
    // What the device behind a port is; not usb when it is no USB device,
    // is not there, or cannot be told.
    virtual UsbIdentity portIdentity(const QString &port) const = 0;
    // The port a device of this identity is at now; empty when there is
    // none, or when the system keeps a device's name by itself (Linux's
    // stable names).
    virtual QString portWithIdentity(const UsbIdentity &identity) const = 0;
    // A watcher of the chosen port's coming and going, on the caller's
    // thread; nullptr: only the tick notices.
    virtual PortWatcher *createPortWatcher(QObject *parent) const = 0;

    // --- Sleep, log-on, the service manager --------------------------------

    // A watcher of sleep and wake, watching from the moment it is made;
    // nullptr: sleep is not watched.
    virtual SleepWatcher *createSleepWatcher(QObject *parent) const = 0;
    virtual bool startsAtLogOn() const = 0;
    // Registers the executable to start at each log-on, or removes it; false
    // when the entry could not be written.
    virtual bool setStartAtLogOn(bool on, const QString &executablePath) const = 0;
    // One notification to the service manager that started the program
    // ("READY=1", ...); false when there is none to tell.
    virtual bool notifyServiceManager(const QByteArray &assignments) const = 0;
    // The service manager's watchdog interval in microseconds; 0: none.
    virtual qint64 serviceWatchdogUsec() const = 0;
    // Whether this machine has the system service registered, running or
    // not: a tray program then leaves the service's port to it. Only where
    // the tray program cannot tell from the endpoint alone.
    virtual bool systemServiceInstalled() const { return false; }

    // --- Files, programs, the clock ----------------------------------------

    // The folder for the user's state: the journal and the withholding record.
    virtual QString stateFolder() const = 0;
    // The arguments of one ping of address waiting replyWaitMs for an answer.
    virtual QStringList pingArguments(int replyWaitMs, const QString &address) const = 0;
    // What tells this boot from the next (a boot id, or the boot time in
    // ISO 8601); empty when it cannot be read.
    virtual QString bootId() const = 0;
    // Milliseconds since boot, sleep included; -1 when it cannot be read.
    virtual qint64 uptimeMs() const = 0;

    // --- Recovery -------------------------------------------------------------

    // The network manager's reapply of the default route's connection;
    // nullptr where there is no manager to ask.
    virtual NetworkReapply *createNetworkReapply(QObject *parent) const = 0;
    // The system's orderly reboot; nullptr where it cannot be asked.
    virtual SystemReboot *createSystemReboot(QObject *parent) const = 0;
    // Writes what the file systems hold back to the disks, and returns once
    // it is done: a worker thread's call, never the monitor's.
    virtual void syncDisks() const = 0;
    // Gives what the heap holds freed back to the system: after a window or a
    // balloon has gone, in a program that then rests in the tray for hours.
    virtual void returnFreedMemory() const {}
    // --- What checks ask of the system -------------------------------------

    // The kinds of check that mean nothing here or are not built for this
    // system ("unit", "temperature"...): a check of one is refused plainly.
    virtual QStringList unavailableCheckKinds() const = 0;
    struct DiskSpace {
        qint64 bytesFree = -1; // for an unprivileged user
        qint64 bytesTotal = -1;
        qint64 inodesFree = -1; // -1: the file system does not count them
        qint64 inodesTotal = -1;
    };
    // The space of the file system holding path; false with the reason.
    virtual bool diskSpace(const QString &path, DiskSpace *space, QString *error) const = 0;
    enum class ServiceState { Active, Inactive, Unknown };
    // Whether a service (a systemd unit, a Windows service) is running, asked
    // of the service manager within timeoutMs; *words say what it said.
    virtual ServiceState serviceState(const QString &service, int timeoutMs,
                                      QString *words) const = 0;
};
