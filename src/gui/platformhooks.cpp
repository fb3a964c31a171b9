#include "platformhooks.h"

#include <QSystemTrayIcon>

namespace
{
// Test seams: the system's answers unless a test has replaced them.
struct Overrides {
    PortScanner::Lister portLister;
    std::optional<bool> trayAvailable;
};

Overrides &overrides()
{
    static Overrides replaced;
    return replaced;
}
} // namespace

PortScanner PlatformHooks::portScanner()
{
    // A test's ports have no stable names beside them.
    if (overrides().portLister)
        return PortScanner(overrides().portLister, QString());
    return PortScanner();
}

void PlatformHooks::setSerialPortLister(PortScanner::Lister lister)
{
    overrides().portLister = std::move(lister);
}

bool PlatformHooks::systemTrayAvailable()
{
    if (overrides().trayAvailable)
        return *overrides().trayAvailable;
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void PlatformHooks::setSystemTrayAvailable(std::optional<bool> available)
{
    overrides().trayAvailable = available;
}
