#pragma once

#include "core/exports/mqttsettings.h"

#include <QObject>
#include <QString>

class LocalOwner;
class Monitor;
class MqttPublisher;

// Publishes a monitor's state over MQTT, the same for the tray program and
// the service: the publisher gets every change of the monitor's metrics, and
// its troubles and each new connection go to the journal.
class MonitorPublishing : public QObject
{
    Q_OBJECT

public:
    // Owned by the monitor.
    MonitorPublishing(Monitor *monitor, const MqttSettings &settings);

    // Begins connecting; false (journaled) when the settings cannot work.
    bool start();
    // Says "offline" and disconnects: after the monitor's orderly stop, by
    // itself once the monitor says it finished, or by a front end that ends
    // without waiting for that.
    void stop();
    MqttPublisher *publisher() const { return mqtt; }

    // Publishing for this owner's monitor, started, and told to say goodbye
    // when the owner's program ends (LocalOwner::Options::publish).
    static void startFor(LocalOwner *owner, const MqttSettings &settings);

private:
    void journal(const QString &line);

    Monitor *core;
    MqttSettings settings;
    MqttPublisher *mqtt;
};
