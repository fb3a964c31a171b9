#include "core/sleep/sleeppause.h"

#include <utility>

SleepPause::SleepPause(Hooks hooks, QObject *parent) : QObject(parent), hooks(std::move(hooks)) {}

void SleepPause::prepareForSleep()
{
    if (asleep)
        return;
    asleep = true;
    // A tick after the pause would only be a heartbeat to a paused board, but
    // one between here and the pause would be the last the board counts from.
    hooks.stopTicks();
    // Sent even when paused by hand: the board's state is never read back, and
    // a second pause costs nothing.
    pauseTicket = hooks.submit(BoardRequest::pause());
    waitingForPause = true;
    emit pausedForSleep();
    if (pauseTicket == 0)
        allowSleepOnce();
}

void SleepPause::resumeAfterSleep()
{
    asleep = false;
    waitingForPause = false;
    // The period and a heartbeat go out even while paused by hand: a board
    // that lost power in sleep wakes counting, on its own default period.
    if (!hooks.pausedByUser())
        hooks.submit(BoardRequest::resume());
    hooks.submit(BoardRequest::period(hooks.period()));
    hooks.submit(BoardRequest::heartbeat());
    hooks.startTicks();
    emit resumedAfterSleep();
}

void SleepPause::requestWritten(quint64 ticket)
{
    if (waitingForPause && ticket == pauseTicket)
        allowSleepOnce();
}

void SleepPause::allowSleepOnce()
{
    waitingForPause = false;
    hooks.allowSleep();
}
