/*
 * Re-emits the service host's power and shutdown events as the SleepWatcher signals that the
 * monitor listens to.
 */
#include "service/windows/servicesleepwatcher.h"

#include <QMetaObject>

ServiceSleepWatcher::ServiceSleepWatcher(QObject *parent) : SleepWatcher(parent)
{
    // Queued, so the signal comes from the event loop, once the creator has had time to connect.
    QMetaObject::invokeMethod(
        this, [this] { emit availabilityChanged(); }, Qt::QueuedConnection);
}

void ServiceSleepWatcher::suspend()
{
    emit aboutToSleep();
}

void ServiceSleepWatcher::resume()
{
    emit wokeUp();
}

void ServiceSleepWatcher::shutDown()
{
    emit shutdownComing(true);
}
