#pragma once

#include "core/resetguard/systemreboot.h"

// The orderly reboot asked of Windows: InitiateSystemShutdownExW with a
// planned reason and the evidence as its message, so that the system log's
// event 1074 says who rebooted the computer and why. The service runs as
// LocalSystem, which holds the shutdown privilege; it is enabled for the call.
class WindowsReboot : public SystemReboot
{
    Q_OBJECT

public:
    using SystemReboot::SystemReboot;

    bool isAvailable() const override { return true; }
    void request(const QString &reason) override;
};
