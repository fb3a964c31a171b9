#pragma once

#include "core/board/serialportentry.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QtGlobal>

class QObject;
class SleepWatcher;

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
};
