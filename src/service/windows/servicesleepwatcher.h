#pragma once

#include "core/sleep/sleepwatcher.h"

// Sleep as the service manager tells a service: a service has no window for
// WM_POWERBROADCAST, so the power events come through its control handler
// (WindowsServiceHost) and are handed on here, where the monitor's sleep
// pause takes them as it takes the tray program's.
class ServiceSleepWatcher : public SleepWatcher
{
    Q_OBJECT

public:
    explicit ServiceSleepWatcher(QObject *parent = nullptr);

    bool isAvailable() const override { return true; }
    QString unavailableReason() const override { return QString(); }
    // Windows gives a service no lock to hold sleep back with.
    void allowSleep() override {}

public slots:
    void suspend();
    void resume();
    // The system's shutdown, as the service manager tells it.
    void shutDown();
};
