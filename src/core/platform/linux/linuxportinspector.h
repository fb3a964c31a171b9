#pragma once

#include "core/doctor/doctorsources.h"
#include "core/doctor/portinspector.h"

#include <QStringList>

// The doctor's look at a port on Linux: its node and the links to it,
// sysfs's identity, the node's group and mode against the user's groups and
// the service's device policy, ModemManager (the system bus, udev's record
// of the device), brltty's claims in the kernel log, two names for one
// device, and the lock files that name a holder.
class LinuxPortInspector : public PortInspector
{
public:
    explicit LinuxPortInspector(const DoctorSources &sources);

    QString configuredPort() const override;
    QString noPortFix() const override;
    QString pathOf(const QString &port) const override;
    bool samePort(const QString &one, const QString &other) const override;
    bool inspect(const QString &port, QVector<DoctorFinding> *found) override;
    Holder holder(const QString &port) const override;
    void inspectService(const QString &port, const QString &ownerProgram, bool ownerFeedsIt,
                        QVector<DoctorFinding> *found) const override;
    bool refusalMeansHeld() const override;
    QString startOwnerFix() const override;
    QString pointOwnerFix(const QString &port) const override;
    QString whereDevicesAreListed() const override;

private:
    QString configFile() const;
    QStringList chainOf(const QString &path) const;
    void lookAtPort(const QString &path, const QString &ttyName, QVector<DoctorFinding> *found);
    void lookAtGroup(const QString &path, const QString &ttyName, QVector<DoctorFinding> *found);
    void lookAtModemManager(const QString &ttyName, QVector<DoctorFinding> *found);
    void lookAtKernelLog(bool portMissing, QVector<DoctorFinding> *found);
    void lookAtLinks(const QString &path, const QString &ttyName, QVector<DoctorFinding> *found);

    DoctorSources sources;
};
