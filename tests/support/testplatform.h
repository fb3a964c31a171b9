#pragma once

#include "core/board/portscanner.h"
#include "core/platform/platform.h"

#include <QObject>

#include <functional>
#include <optional>

// The system as a test plays it: the ports it lists, no stable names, sleep
// watched by what the test makes, and a boot of its own, a day old; what a
// test leaves unset is the machine's (the test mains keep its settings,
// state and bus away from the user's). Made by the test and handed to the
// monitor or the window, it outlives them. The functions are set before a
// worker may ask them; boot and uptime are read on the monitor's thread.
class TestPlatform : public Platform
{
public:
    // The ports listed; by default none, so no real port is ever chosen.
    PortScanner::Lister ports = [] { return QVector<SerialPortEntry>(); };
    // The sleep watcher each monitor gets; empty: the machine's (the test
    // mains give it a system bus that does not exist).
    std::function<SleepWatcher *(QObject *parent)> sleepWatcher;
    // For a window: whether a tray is there; nullopt: the desktop says.
    std::optional<bool> trayAvailable;
    // Read afresh at every call: a test moves time or starts a new boot.
    QString boot = QStringLiteral("test-boot");
    qint64 uptime = 24 * 3600 * 1000LL; // -1: unknown
    // Empty: the machine's.
    std::function<Presence(const QString &port)> presence;
    std::function<QString(const QString &reason)> hint;
    std::function<QStringList(int replyWaitMs, const QString &address)> ping;
    // The echo sockets ping mode gets; empty: none (the system refuses them),
    // so that ping targets go to the ping command on PATH, the test's own.
    std::function<EchoSocket *(QAbstractSocket::NetworkLayerProtocol family, QObject *parent,
                               QString *reason)>
        echoSocket;
    // What the recovery ladder gets; empty: none (the step is passed over),
    // never the machine's, so no test reboots it.
    std::function<NetworkReapply *(QObject *parent)> networkReapply;
    std::function<SystemReboot *(QObject *parent)> systemReboot;
    std::function<void()> sync = [] {};
    // The kinds of check this system cannot run; empty: the system's own.
    std::function<QStringList()> unavailableKinds;
    // Empty: the machine's.
    std::function<UsbIdentity(const QString &port)> identity;
    std::function<QString(const UsbIdentity &identity)> portOfIdentity;
    // Empty: the machine's watcher.
    std::function<PortWatcher *(QObject *parent)> portWatcher;
    // The memory a check reads; empty: the machine's.
    std::function<Lookup(MemoryStatus *status, QString *words)> memory;

    QVector<SerialPortEntry> serialPorts() const override
    {
        return ports ? ports() : QVector<SerialPortEntry>();
    }
    QString stableNameFolder() const override { return QString(); }
    bool namesPort(const QString &stored, const SerialPortEntry &entry) const override
    {
        return base().namesPort(stored, entry);
    }
    Presence portPresence(const QString &port) const override
    {
        return presence ? presence(port) : base().portPresence(port);
    }
    QString portHolder(const QString &port) const override { return base().portHolder(port); }
    QString openFailureHint(const QString &reason) const override
    {
        return hint ? hint(reason) : base().openFailureHint(reason);
    }
    UsbIdentity portIdentity(const QString &port) const override
    {
        return identity ? identity(port) : base().portIdentity(port);
    }
    QString portWithIdentity(const UsbIdentity &wanted) const override
    {
        return portOfIdentity ? portOfIdentity(wanted) : base().portWithIdentity(wanted);
    }
    PortWatcher *createPortWatcher(QObject *parent) const override
    {
        return portWatcher ? portWatcher(parent) : base().createPortWatcher(parent);
    }
    PortInspector *createPortInspector(const DoctorSources &sources) const override
    {
        return base().createPortInspector(sources);
    }
    SleepWatcher *createSleepWatcher(QObject *parent) const override
    {
        return sleepWatcher ? sleepWatcher(parent) : base().createSleepWatcher(parent);
    }
    bool startsAtLogOn() const override { return base().startsAtLogOn(); }
    bool setStartAtLogOn(bool on, const QString &executablePath) const override
    {
        return base().setStartAtLogOn(on, executablePath);
    }
    bool notifyServiceManager(const QByteArray &assignments) const override
    {
        return base().notifyServiceManager(assignments);
    }
    qint64 serviceWatchdogUsec() const override { return base().serviceWatchdogUsec(); }
    QString stateFolder() const override { return base().stateFolder(); }
    QStringList pingArguments(int replyWaitMs, const QString &address) const override
    {
        return ping ? ping(replyWaitMs, address) : base().pingArguments(replyWaitMs, address);
    }
    EchoSocket *createEchoSocket(QAbstractSocket::NetworkLayerProtocol family, QObject *parent,
                                 QString *reason) const override
    {
        if (echoSocket)
            return echoSocket(family, parent, reason);
        if (reason)
            *reason = QStringLiteral("refused by the test");
        return nullptr;
    }
    QString bootId() const override { return boot; }
    qint64 uptimeMs() const override { return uptime; }
    NetworkReapply *createNetworkReapply(QObject *parent) const override
    {
        return networkReapply ? networkReapply(parent) : nullptr;
    }
    SystemReboot *createSystemReboot(QObject *parent) const override
    {
        return systemReboot ? systemReboot(parent) : nullptr;
    }
    void syncDisks() const override
    {
        if (sync)
            sync();
    }
    QStringList unavailableCheckKinds() const override
    {
        return unavailableKinds ? unavailableKinds() : base().unavailableCheckKinds();
    }
    bool diskSpace(const QString &path, DiskSpace *space, QString *error) const override
    {
        return base().diskSpace(path, space, error);
    }
    ServiceState serviceState(const QString &service, int timeoutMs, QString *words) const override
    {
        return base().serviceState(service, timeoutMs, words);
    }
    Lookup processState(qint64 pid, ProcessState *state, QString *words) const override
    {
        return base().processState(pid, state, words);
    }
    Lookup processesOf(const QString &executable, QVector<qint64> *pids,
                       QString *words) const override
    {
        return base().processesOf(executable, pids, words);
    }
    Lookup memoryStatus(MemoryStatus *status, QString *words) const override
    {
        return memory ? memory(status, words) : base().memoryStatus(status, words);
    }

private:
    static const Platform &base() { return Platform::system(); }
};
