#pragma once

#include <QObject>
#include <QString>

// Gives the network a second chance without restarting anything: the
// connection of the device that carries the default route is applied to it
// again (or, where that is refused, activated again) by the system's network
// manager. Restarting the manager itself is never a step: it has deadlocked
// Wi-Fi drivers and left hosts dark for days. Made by the platform
// (Platform::createNetworkReapply()); none where no manager can be asked.
class NetworkReapply : public QObject
{
    Q_OBJECT

public:
    // A call not answered within this counts as a failed step.
    static constexpr int defaultCallTimeoutMs = 10000;

    using QObject::QObject;

    // False once it is known that there is no manager to ask (no system
    // bus, or no NetworkManager on it): the step is passed over in silence.
    // True while that is not known yet.
    virtual bool isAvailable() const = 0;

    // Finds the device, and unless rehearsing reapplies its connection;
    // returns at once and reports through finished(), once per start.
    virtual void start(bool rehearse, int callTimeoutMs) = 0;

signals:
    // done: reapplied or reactivated (when rehearsing: the device was found).
    // device: "wlan0", empty when none was found. text: what happened, for
    // the journal ("reapplied the connection of wlan0", "NetworkManager did
    // not answer within 10 s").
    void finished(bool done, const QString &device, const QString &text);
};
