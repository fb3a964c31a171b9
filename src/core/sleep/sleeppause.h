#pragma once

#include "core/board/boardrequest.h"

#include <QObject>
#include <QString>

#include <functional>

// Pauses the board's timer while the computer sleeps and takes up the
// heartbeat again on waking, so a sleeping computer is not reset. Platform
// neutral: it reaches the board and the heartbeat through the hooks, and is
// driven by a SleepWatcher's signals and the worker's written notification.
class SleepPause : public QObject
{
    Q_OBJECT

public:
    // What the link's worker returns for a queued request; 0 when nothing was
    // queued (no port), so nothing will be written.
    using Ticket = quint64;

    struct Hooks {
        // Queues one request to the board, behind those already queued.
        std::function<Ticket(const BoardRequest &request)> submit;
        // The heartbeat's 3 s ticks.
        std::function<void()> stopTicks;
        std::function<void()> startTicks;
        // The watchdog period in minutes, 1..9, as set now.
        std::function<int()> period;
        // Lets the computer sleep (SleepWatcher::allowSleep).
        std::function<void()> allowSleep;
        // Whether the user paused the board's timer by hand; such a pause
        // outlasts the sleep. The link state keeps it (LinkState::isPausedByUser).
        std::function<bool()> pausedByUser;
    };

    explicit SleepPause(Hooks hooks, QObject *parent = nullptr);

    // Between prepareForSleep() and resumeAfterSleep().
    bool isAsleep() const { return asleep; }

public slots:
    // SleepWatcher::aboutToSleep: the pause and no more ticks; sleep is allowed
    // once the pause is written.
    void prepareForSleep();
    // SleepWatcher::wokeUp: the resume (unless paused by hand), the period, a
    // heartbeat at once, and the ticks again.
    void resumeAfterSleep();
    // The worker's written(ticket): those bytes are out on the port.
    void requestWritten(quint64 ticket);

signals:
    // For the state and the journal ("Board timer paused: computer sleeping").
    void pausedForSleep();
    void resumedAfterSleep();

private:
    void allowSleepOnce();

    Hooks hooks;
    bool asleep = false;
    bool waitingForPause = false;
    Ticket pauseTicket = 0;
};
