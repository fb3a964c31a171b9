#pragma once

#include "core/resetguard/systemreboot.h"

#include <QDBusConnection>

// The orderly reboot asked of systemd-logind over the system bus (Reboot,
// not interactive). The service's own user may ask it by the polkit rule its
// package ships; nothing else of the service runs as root for it.
class LogindReboot : public SystemReboot
{
    Q_OBJECT

public:
    explicit LogindReboot(QObject *parent = nullptr);
    LogindReboot(const QDBusConnection &bus, QObject *parent = nullptr);

    bool isAvailable() const override { return bus.isConnected(); }
    void request(const QString &reason) override;

private:
    QDBusConnection bus;
    bool pending = false;
};
