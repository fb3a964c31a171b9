#include "heartbeat.h"

#include "pingcheck.h"
#include "watchdoglink.h"

#include <QDebug>
#include <QTimer>

Heartbeat::Heartbeat(WatchdogLink *link, QObject *parent)
    : QObject(parent), link(link), tickTimer(new QTimer(this))
{
    // A coarse timer may shift each tick by up to 5 % to batch wake-ups; the
    // board should see its heartbeat every 3000 ms.
    tickTimer->setTimerType(Qt::PreciseTimer);
    connect(tickTimer, &QTimer::timeout, this, &Heartbeat::tick);
}

bool Heartbeat::isRunning() const
{
    return tickTimer->isActive();
}

void Heartbeat::start()
{
    if (tickTimer->isActive())
        tickTimer->stop();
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
}

void Heartbeat::sendPeriod()
{
    link->send(QStringLiteral("~W") + QString::number(periodMinutes));
}

void Heartbeat::setPingSetup(const PingSetup &setup)
{
    pingSource = nullptr;
    fixedPingSetup = setup;
}

void Heartbeat::setPingSource(std::function<PingSetup()> source)
{
    pingSource = std::move(source);
}

Heartbeat::PingSetup Heartbeat::pingSetup() const
{
    return pingSource ? pingSource() : fixedPingSetup;
}

void Heartbeat::tick()
{
    const PingSetup ping = pingSetup();
    if (ping.enabled && !pingHostAnswers(ping)) {
        emit heartbeatWithheld(tr("no answer from %1").arg(ping.address.trimmed()));
        return;
    }
    link->send(QStringLiteral("~U"));
    emit heartbeatSent();
}

bool Heartbeat::pingHostAnswers(const PingSetup &setup)
{
    const bool alive = PingCheck::hostAnswers(setup.replyWaitMs, setup.address);
    qDebug(alive ? "it's alive" : "it's dead");
    return alive;
}
