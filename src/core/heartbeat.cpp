#include "heartbeat.h"

#include "watchdoglink.h"

#include <QTimer>

Heartbeat::Heartbeat(WatchdogLink *link, QObject *parent)
    : QObject(parent), link(link), tickTimer(new QTimer(this))
{
    // A coarse timer may shift each tick by up to 5 % to batch wake-ups; the
    // board should see its heartbeat every 3000 ms.
    tickTimer->setTimerType(Qt::PreciseTimer);
    connect(tickTimer, &QTimer::timeout, this, &Heartbeat::tick);
    connect(link, &WatchdogLink::written, this, [this](quint64 ticket) {
        if (ticket != 0 && ticket == heartbeatTicket)
            emit heartbeatWritten();
    });
}

bool Heartbeat::isRunning() const
{
    return tickTimer->isActive();
}

bool Heartbeat::isChecking() const
{
    return hostCheck && hostCheck->isRunning();
}

// Made on the first tick in ping mode: without ping mode, no probe thread.
HostCheck *Heartbeat::check()
{
    if (!hostCheck) {
        hostCheck = new HostCheck(this);
        connect(hostCheck, &HostCheck::finished, this, &Heartbeat::checkDone);
    }
    return hostCheck;
}

void Heartbeat::start()
{
    stop();
    sendPeriod();
    tickTimer->start(intervalMs);
}

void Heartbeat::startTicks()
{
    // start() on a running timer restarts it: the next tick is 3 s from now.
    tickTimer->start(intervalMs);
}

void Heartbeat::stop()
{
    tickTimer->stop();
    // A verdict arriving after the stop would feed a board nobody feeds now.
    if (hostCheck)
        hostCheck->abandon();
}

void Heartbeat::sendPeriod()
{
    link->send(BoardRequest::period(periodMinutes));
}

void Heartbeat::tick()
{
    // The previous tick's check had its whole interval: the hosts did not
    // answer in time, and its heartbeat is not owed any more.
    if (isChecking()) {
        const QVector<HostCheck::TargetResult> results = hostCheck->abandon();
        emit checkFinished(results);
        emit heartbeatWithheld(HostCheck::failureSummary(results));
    }

    if (!ping.enabled) {
        submitHeartbeat();
        return;
    }
    HostCheck *const hosts = check();
    hosts->setTargets(ping.address);
    hosts->setRule(ping.rule);
    hosts->setReplyWaitMs(ping.replyWaitMs);
    hosts->start();
}

void Heartbeat::checkDone(bool passed, const QVector<HostCheck::TargetResult> &results)
{
    emit checkFinished(results);
    if (passed)
        submitHeartbeat();
    else
        emit heartbeatWithheld(HostCheck::failureSummary(results));
}

void Heartbeat::submitHeartbeat()
{
    heartbeatTicket = link->send(BoardRequest::heartbeat());
    emit heartbeatSent();
}
