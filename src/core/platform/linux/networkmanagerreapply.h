#pragma once

#include "core/resetguard/networkreapply.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>

#include <functional>

// NetworkManager over the system bus: its primary connection (the one that
// carries the default route), that connection's first device, then the
// device's Reapply; where Reapply is refused, ActivateConnection of the same
// connection on the same device. Every call is asynchronous and bounded:
// one not answered in time ends the step as failed, and nothing is retried.
class NetworkManagerReapply : public NetworkReapply
{
    Q_OBJECT

public:
    explicit NetworkManagerReapply(QObject *parent = nullptr);
    NetworkManagerReapply(const QDBusConnection &bus, QObject *parent = nullptr);

    bool isAvailable() const override { return managerPresent; }
    void start(bool rehearse, int callTimeoutMs) override;

private:
    void call(const QDBusMessage &message, std::function<void(const QDBusMessage &)> next);
    void property(const QString &path, const QString &interface, const QString &name,
                  std::function<void(const QVariant &)> next);
    void primaryFound(const QVariant &value);
    void reapply();
    void reactivate(const QString &refusal);
    void finish(bool done, const QString &text);

    QDBusConnection bus;
    bool managerPresent = true;
    bool rehearsing = false;
    bool running = false;
    int timeoutMs = defaultCallTimeoutMs;
    QDBusObjectPath activeConnection;
    QDBusObjectPath connection;
    QDBusObjectPath device;
    QString deviceName;
};
