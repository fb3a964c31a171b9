/*
 * Answers what the program asks of its platform by going to the system at the time of the call.
 * The class has no fields, so one const object, the static behind Platform::system(), can serve
 * callers everywhere. Facts come back by value or through pointers the caller supplies, and the
 * create methods build the Linux classes behind the shared interfaces.
 */
#pragma once

#include "core/platform/platform.h"

// Linux: ports from sysfs and /dev/serial/by-id, lock files in /var/lock,
// logind's sleep signals, a freedesktop autostart entry, systemd's notify
// socket, ICMP sockets and iputils' ping, /proc for the boot.
class LinuxPlatform : public Platform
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
    // In microseconds; 0 means that no watchdog is asked of this process.
    qint64 serviceWatchdogUsec() const override;

    QString stateFolder() const override;
    QStringList pingArguments(int replyWaitMs, const QString &address) const override;
    EchoSocket *createEchoSocket(QAbstractSocket::NetworkLayerProtocol family, QObject *parent,
                                 QString *reason) const override;
    QString bootId() const override;
    qint64 uptimeMs() const override;

    NetworkReapply *createNetworkReapply(QObject *parent) const override;
    SystemReboot *createSystemReboot(QObject *parent) const override;
    void syncDisks() const override;
    void returnFreedMemory() const override;
    QStringList unavailableCheckKinds() const override;
    // On failure *error is set and *space is left untouched. Inode counts of -1 mean that the file
    // system keeps none, not that it is full.
    bool diskSpace(const QString &path, DiskSpace *space, QString *error) const override;
    // Asks the bus up to four times, LoadUnit and then three properties, and timeoutMs bounds a
    // single call: with 2000 the answer may take about 8 s.
    ServiceState serviceState(const QString &service, int timeoutMs, QString *words) const override;
};
