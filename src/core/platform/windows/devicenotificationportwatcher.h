#pragma once

#include "core/board/portwatcher.h"

#include <QString>

// A COM port's arrival and removal seen through WM_DEVICECHANGE on a hidden
// top-level window of its own: Windows broadcasts port arrivals
// (DBT_DEVTYP_PORT) to every top-level window, so no registration is needed.
class DeviceNotificationPortWatcher : public PortWatcher
{
    Q_OBJECT

public:
    explicit DeviceNotificationPortWatcher(QObject *parent = nullptr);
    ~DeviceNotificationPortWatcher() override;

    void watch(const QString &port) override;

    // The window procedure's entry: DBT_DEVICEARRIVAL or
    // DBT_DEVICEREMOVECOMPLETE for the port of this name.
    void portEvent(bool arrived, const QString &name);

private:
    void *window = nullptr; // HWND, kept out of this header with <windows.h>
    QString watchedPort;
};
