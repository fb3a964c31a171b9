#pragma once

#include <QObject>

class Heartbeat;
class MonitorSettings;
class WatchdogLink;

// Everything that keeps the board fed, for the tray program and the service
// alike: the settings, the link to the board and the heartbeat.
class Monitor : public QObject
{
    Q_OBJECT

public:
    // Takes ownership of the settings through Qt's parent.
    explicit Monitor(MonitorSettings *settings, QObject *parent = nullptr);

    MonitorSettings *settings() const { return store; }
    WatchdogLink *link() const { return watchdogLink; }
    Heartbeat *heartbeat() const { return feeder; }

    // Stores the period and tells the board.
    void changePeriod(int minutes);

private:
    MonitorSettings *store;
    WatchdogLink *watchdogLink;
    Heartbeat *feeder;
};
