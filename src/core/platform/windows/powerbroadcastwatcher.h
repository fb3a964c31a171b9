#pragma once

#include "core/sleep/sleepwatcher.h"

// Sleep seen through WM_POWERBROADCAST, on a hidden top-level window of its
// own: the broadcast is sent to top-level windows only, straight to their
// window procedure, so neither the service (no windows) nor a tray program
// whose window was never shown would see it through Qt's event filters.
// Windows gives a program no lock to hold sleep back with; the pause is
// queued to the worker before the broadcast returns.
class PowerBroadcastWatcher : public SleepWatcher
{
    Q_OBJECT

public:
    explicit PowerBroadcastWatcher(QObject *parent = nullptr);
    ~PowerBroadcastWatcher() override;

    bool isAvailable() const override;
    QString unavailableReason() const override;
    // Nothing to release on Windows.
    void allowSleep() override {}

    // The window procedure's entry, for PBT_* power events.
    void powerEvent(unsigned long event);

private:
    void *window = nullptr; // HWND, kept out of this header with <windows.h>
    QString reason;
};
