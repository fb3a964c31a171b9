#include "core/board/pulsescheduler.h"

#include <QTimer>

PulseScheduler::PulseScheduler(QObject *parent) : QObject(parent) {}

void PulseScheduler::begin(int channel, int widthMs, quint64 setTicket)
{
    if (setTicket == 0) {
        emit releaseDue(channel);
        return;
    }
    pending[setTicket] = Pulse{channel, widthMs, nullptr};
}

void PulseScheduler::onWritten(quint64 ticket)
{
    const auto it = pending.find(ticket);
    if (it == pending.end() || it->second.timer)
        return;
    // A coarse timer may be off by 5 % of the width: 250 ms of a power pulse.
    auto *timer = new QTimer(this);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, ticket] { release(ticket); });
    it->second.timer = timer;
    timer->start(it->second.widthMs);
}

void PulseScheduler::onEnded(quint64 ticket)
{
    const auto it = pending.find(ticket);
    if (it != pending.end() && !it->second.timer)
        release(ticket);
}

void PulseScheduler::release(quint64 ticket)
{
    const auto it = pending.find(ticket);
    if (it == pending.end())
        return;
    const Pulse pulse = it->second;
    pending.erase(it);
    if (pulse.timer) {
        pulse.timer->stop();
        pulse.timer->deleteLater(); // this may run inside its timeout
    }
    // Last, so that a receiver may begin another pulse from here.
    emit releaseDue(pulse.channel);
}

void PulseScheduler::releaseAllNow()
{
    while (!pending.empty())
        release(pending.begin()->first);
}
