#pragma once

#include "core/board/serialline.h"
#include "core/board/serialportentry.h"
#include "core/board/usbidentity.h"
#include "core/platform/upgradenotice.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QtGlobal>

#include <memory>

struct DoctorSources;
class EchoSocket;
class NetworkReapply;
class PortInspector;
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
    // The line a serial worker talks to the board over, made on the
    // worker's thread. By default the system's: each system's platform
    // makes its own.
    virtual std::unique_ptr<SerialLine> createSerialLine() const
    {
        return system().createSerialLine();
    }
    // A watcher of the chosen port's coming and going, on the caller's
    // thread; nullptr: only the tick notices.
    virtual PortWatcher *createPortWatcher(QObject *parent) const = 0;
    // The doctor's look at a port on this system, reading from sources; the
    // caller owns it.
    virtual PortInspector *createPortInspector(const DoctorSources &sources) const = 0;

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
    // The word that the package is being upgraded or removed (Windows: for
    // the installer, which cannot close the programs of other sessions
    // itself); nullptr where the package manager needs none.
    virtual UpgradeNotice *createUpgradeNotice(UpgradeNotice::Role role, QObject *parent) const
    {
        Q_UNUSED(role)
        Q_UNUSED(parent)
        return nullptr;
    }

    // --- Files, programs, the clock ----------------------------------------

    // The folder for the user's state: the journal and the withholding record.
    virtual QString stateFolder() const = 0;
    // The arguments of one ping of address waiting replyWaitMs for an answer.
    virtual QStringList pingArguments(int replyWaitMs, const QString &address) const = 0;
    // A socket of the program's own for echo requests of this family (IPv4
    // or IPv6), on the caller's thread; nullptr with the system's reason when
    // the system lets the program send none itself: ping mode then runs the
    // ping command.
    virtual EchoSocket *createEchoSocket(QAbstractSocket::NetworkLayerProtocol family,
                                         QObject *parent, QString *reason) const = 0;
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

    // Processes and memory, asked of the system's own interface where it
    // has one (Windows). Linux has none but the kernel's files, which its
    // kinds read under the check's root, so that a test can hand them files
    // of its own: there these answer NotHere. A worker thread's calls.
    enum class Lookup { Done, Failed, NotHere };
    enum class ProcessState { Alive, Zombie, Gone };
    // Whether process pid lives; *words say what was seen ("running").
    virtual Lookup processState(qint64 pid, ProcessState *state, QString *words) const
    {
        Q_UNUSED(pid)
        Q_UNUSED(state)
        Q_UNUSED(words)
        return Lookup::NotHere;
    }
    // The live processes of an executable: a file name (with or without the
    // system's suffix for programs), or an absolute path that the process's
    // image must be. Failed with the reason in *words.
    virtual Lookup processesOf(const QString &executable, QVector<qint64> *pids,
                               QString *words) const
    {
        Q_UNUSED(executable)
        Q_UNUSED(pids)
        Q_UNUSED(words)
        return Lookup::NotHere;
    }
    struct MemoryStatus {
        qint64 availableBytes = -1; // what can be had without swapping
        qint64 totalBytes = -1;
    };
    virtual Lookup memoryStatus(MemoryStatus *status, QString *words) const
    {
        Q_UNUSED(status)
        Q_UNUSED(words)
        return Lookup::NotHere;
    }
};
