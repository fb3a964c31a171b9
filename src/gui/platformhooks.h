#pragma once

#include "portscanner.h"

#include <optional>

// What the window asks of the system, replaceable so that tests can play the
// system without touching the machine's real serial ports or tray.
namespace PlatformHooks
{

// The scanner of the system's serial ports, or of the ports a test lists.
PortScanner portScanner();
// Replaces the enumeration; an empty function restores the system's.
void setSerialPortLister(PortScanner::Lister lister);

bool systemTrayAvailable();
// Forces the answer of systemTrayAvailable(); nullopt asks the system again.
void setSystemTrayAvailable(std::optional<bool> available);

} // namespace PlatformHooks
