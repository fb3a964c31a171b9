#include "monitor.h"

#include "heartbeat.h"
#include "monitorsettings.h"
#include "watchdoglink.h"

Monitor::Monitor(MonitorSettings *settings, QObject *parent)
    : QObject(parent), store(settings), watchdogLink(new WatchdogLink(this)),
      feeder(new Heartbeat(watchdogLink, this))
{
    store->setParent(this);
}

void Monitor::changePeriod(int minutes)
{
    store->setPeriod(minutes);
    feeder->setPeriod(minutes);
    feeder->sendPeriod();
}
