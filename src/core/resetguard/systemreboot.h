#pragma once

#include <QObject>
#include <QString>

// Asks the system for an orderly reboot: logind's Reboot over the system
// bus, or InitiateSystemShutdownExW with a planned reason. Made by the
// platform (Platform::createSystemReboot()); none where the system cannot be
// asked. Only OrderlyReboot asks, after the intent record and the board's
// longest period.
class SystemReboot : public QObject
{
    Q_OBJECT

public:
    // A request not answered within this counts as refused.
    static constexpr int callTimeoutMs = 10000;

    using QObject::QObject;

    // False where it is known at once that nothing could be asked (no
    // system bus): the step is passed over.
    virtual bool isAvailable() const = 0;

    // reason: the evidence, for the system's own log (Windows shows it in
    // event 1074). Returns at once; answered() follows once.
    virtual void request(const QString &reason) = 0;

signals:
    void answered(bool accepted, const QString &error);
};
