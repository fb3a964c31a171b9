#pragma once

#include "core/platform/platform.h"

// Windows: ports from the port registry, the power broadcast for sleep, the
// current user's Run key for log-on, the ICMP helper (ping.exe where it is
// refused), the tick count for the boot.
// No service manager notifications: the service host speaks to it.
class WindowsPlatform : public Platform
{
public:
    QVector<SerialPortEntry> serialPorts() const override;
    QString stableNameFolder() const override;
    bool namesPort(const QString &stored, const SerialPortEntry &entry) const override;
    Presence portPresence(const QString &port) const override;
    QString portHolder(const QString &port) const override;
    QString openFailureHint(const QString &reason) const override;
    UsbIdentity portIdentity(const QString &port) const override;
    QString portWithIdentity(const UsbIdentity &identity) const override;
    PortWatcher *createPortWatcher(QObject *parent) const override;
    PortInspector *createPortInspector(const DoctorSources &sources) const override;
    std::unique_ptr<SerialLine> createSerialLine() const override;

    SleepWatcher *createSleepWatcher(QObject *parent) const override;
    bool startsAtLogOn() const override;
    bool setStartAtLogOn(bool on, const QString &executablePath) const override;
    bool notifyServiceManager(const QByteArray &assignments) const override;
    qint64 serviceWatchdogUsec() const override;
    bool systemServiceInstalled() const override;
    UpgradeNotice *createUpgradeNotice(UpgradeNotice::Role role, QObject *parent) const override;

    QString stateFolder() const override;
    QStringList pingArguments(int replyWaitMs, const QString &address) const override;
    EchoSocket *createEchoSocket(QAbstractSocket::NetworkLayerProtocol family, QObject *parent,
                                 QString *reason) const override;
    QString bootId() const override;
    qint64 uptimeMs() const override;

    NetworkReapply *createNetworkReapply(QObject *parent) const override;
    SystemReboot *createSystemReboot(QObject *parent) const override;
    void syncDisks() const override;
    QStringList unavailableCheckKinds() const override;
    bool diskSpace(const QString &path, DiskSpace *space, QString *error) const override;
    ServiceState serviceState(const QString &service, int timeoutMs, QString *words) const override;
    Lookup processState(qint64 pid, ProcessState *state, QString *words) const override;
    Lookup processesOf(const QString &executable, QVector<qint64> *pids,
                       QString *words) const override;
    Lookup memoryStatus(MemoryStatus *status, QString *words) const override;

    // The Run value: the path in quotes, so that Windows does not guess where a
    // path with spaces ends and start C:\Program.exe in its place.
    static QString runValue(const QString &executablePath);
};
