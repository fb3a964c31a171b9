#pragma once

#include "core/doctor/doctorsources.h"
#include "core/doctor/portinspector.h"

// The doctor's look at a COM port on Windows: whether the system lists it,
// its device and USB identity (SetupAPI), and what the installed service is
// set to feed (the machine's key, HKEY_LOCAL_MACHINE). Windows names no
// process that holds a port: a port another process has open refuses to
// open (a COM port opens once), which the doctor's query finds.
class WindowsPortInspector : public PortInspector
{
public:
    explicit WindowsPortInspector(const DoctorSources &sources);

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
    // Where the service's settings are: its --config file, or the machine's key.
    QString settingsPlace() const;
    QString serviceFix(const QString &port) const;

    DoctorSources sources;
};
