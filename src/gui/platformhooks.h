#pragma once

#include <QStringList>

#include <functional>
#include <optional>

// What the window asks of the system, replaceable so that tests can play the
// system without touching the machine's real serial ports or tray.
namespace PlatformHooks
{

// Names of the serial ports the system reports, in enumeration order.
QStringList serialPortNames();
// Replaces the enumeration; an empty function restores the system's.
void setSerialPortLister(std::function<QStringList()> lister);

bool systemTrayAvailable();
// Forces the answer of systemTrayAvailable(); nullopt asks the system again.
void setSystemTrayAvailable(std::optional<bool> available);

} // namespace PlatformHooks
