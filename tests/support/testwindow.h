#pragma once

#include "core/owner/boardowner.h"
#include "gui/mainwindow.h"
#include "testplatform.h"

// A window's options on the test's platform: its ports and its tray, and a
// tick of its own for a test that does not judge the board's 3 s.
namespace TestWindow
{

// Short enough that a behaviour test sees several ticks in a moment, long
// enough for the worker to write each one.
constexpr int shortTickMs = 60;

inline MainWindow::Options options(const TestPlatform &platform, int tickMs = Heartbeat::intervalMs,
                                   BoardOwner *owner = nullptr)
{
    MainWindow::Options options;
    options.platform = &platform;
    options.owner = owner;
    options.tickMs = tickMs;
    // Asked afresh each time: a test takes the tray away under a window.
    options.trayAvailable = [&platform] {
        return platform.trayAvailable.value_or(QSystemTrayIcon::isSystemTrayAvailable());
    };
    return options;
}

} // namespace TestWindow
