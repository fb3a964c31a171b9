#pragma once

#include "boardreset.h"

#include <QObject>
#include <QString>

class EventJournal;
class ResetGuard;
class Heartbeat;
class LinkState;
class MonitorSettings;
class ProtectionNotifier;
class PulseScheduler;
class SleepPause;
class SleepWatcher;
class WatchdogLink;

// Everything that keeps the board fed, for the tray program and the service
// alike: the settings, the link to the board, the heartbeat, the link state
// derived from them and the journal that records it. The board's timer is
// paused while the computer sleeps.
class Monitor : public QObject
{
    Q_OBJECT

public:
    // Takes ownership of the settings and the journal through Qt's parent;
    // without a journal, one in the user's state folder.
    explicit Monitor(MonitorSettings *settings, EventJournal *journal = nullptr,
                     QObject *parent = nullptr);

    MonitorSettings *settings() const { return store; }
    WatchdogLink *link() const { return watchdogLink; }
    Heartbeat *heartbeat() const { return feeder; }
    LinkState *state() const { return linkState; }
    EventJournal *journal() const { return eventJournal; }
    ProtectionNotifier *notifier() const { return protectionNotifier; }
    // Whoever releases the channels connects to its releaseDue().
    PulseScheduler *pulses() const { return channelPulses; }
    SleepWatcher *sleepWatcher() const { return watcher; }
    SleepPause *sleepPause() const { return pauseForSleep; }
    // Decides whether a failing check withholds heartbeats (hold-off after
    // boot, reset budget, report-only, repair command); keeps its record in
    // the journal's folder.
    ResetGuard *resetGuard() const { return guard; }

    // The reset guard's keys as the store holds them now: at construction,
    // and by the front ends whenever the settings were changed or reloaded.
    void applyResetGuardSettings();

    // Watches sleep through this watcher instead of the platform's one made at
    // construction (tests: a private bus); takes ownership. nullptr: sleep
    // is not watched.
    void setSleepWatcher(SleepWatcher *replacement);

    // Stores the period and tells the board.
    void changePeriod(int minutes);
    // A request chosen by the user: sent, and recorded in the journal. A
    // release goes ahead of what is queued.
    void command(const QString &request);
    // Sets a channel and has it released widthMs after the set reached the
    // board.
    void pulse(int channel, int widthMs);
    void setPingMode(bool on, const QString &targets);
    // Each tick takes its ping step from the stored settings as they are
    // then (mode, targets, rule, reply wait): how the service runs.
    void followStoredPingSetup();

    // The journal's first and last lines of a run. recordStart() returns the
    // sentence about an unexpected end of the previous run, if there was one,
    // for the front end to show once. That sentence is read when the monitor
    // is made, before this run journals anything of its own.
    QString recordStart();
    void recordStop();

    // The orderly end (Quit, a session's end, SIGTERM): every pending pulse
    // is released at once, the heartbeat stops, the journal records the stop
    // and the worker performs what is queued, within about 2 s, then ends.
    void shutDown();

signals:
    // The link state's meaning changed; state() tells what it is now.
    void stateChanged();
    // At recordStart(): the board reset the computer while the previous run
    // withheld heartbeats. For a one-time notification.
    void boardResetFound(const BoardReset &reset);
    // The reset budget became spent while checks fail: heartbeats continue.
    void resetBudgetSpent(const QString &text);

private:
    void stateMeaningChanged();
    void openFailed(const QString &port, int code, const QString &reason);
    void wireSleepPause();
    void sleepAvailabilityChanged();
    void pausedForSleep();
    void resumedAfterSleep();
    void wireResetGuard();
    bool judgeCheck(bool passed, const QString &why);
    void guardChanged();

    MonitorSettings *store;
    EventJournal *eventJournal;
    WatchdogLink *watchdogLink;
    Heartbeat *feeder;
    LinkState *linkState;
    ProtectionNotifier *protectionNotifier;
    PulseScheduler *channelPulses;
    ResetGuard *guard;
    QString journaledState;
    bool stopped = false;
    SleepWatcher *watcher = nullptr;
    SleepPause *pauseForSleep = nullptr;
    // The heartbeat ticked when sleep came: only then do ticks resume on waking.
    bool tickingBeforeSleep = false;
    QString sleepProblemJournaled;
    QString previousEnding;
};
