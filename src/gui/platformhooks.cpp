#include "platformhooks.h"

#include <QSerialPortInfo>
#include <QSystemTrayIcon>

namespace
{
// Test seams: the system's answers unless a test has replaced them.
struct Overrides {
    std::function<QStringList()> portLister;
    std::optional<bool> trayAvailable;
};

Overrides &overrides()
{
    static Overrides replaced;
    return replaced;
}
} // namespace

QStringList PlatformHooks::serialPortNames()
{
    if (overrides().portLister)
        return overrides().portLister();
    QStringList names;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : ports)
        names.append(info.portName());
    return names;
}

void PlatformHooks::setSerialPortLister(std::function<QStringList()> lister)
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
