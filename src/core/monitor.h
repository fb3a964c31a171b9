#pragma once

#include <QObject>
#include <QString>

class EventJournal;
class Heartbeat;
class LinkState;
class MonitorSettings;
class ProtectionNotifier;
class WatchdogLink;

// Everything that keeps the board fed, for the tray program and the service
// alike: the settings, the link to the board, the heartbeat, the link state
// derived from them and the journal that records it.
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

    // Stores the period and tells the board.
    void changePeriod(int minutes);
    // A request chosen by the user: sent, and recorded in the journal.
    void command(const QString &request);
    void setPingMode(bool on, const QString &targets);

    // The journal's first and last lines of a run. recordStart() returns the
    // sentence about an unexpected end of the previous run, if there was one,
    // for the front end to show once. That sentence is read when the monitor
    // is made, before this run journals anything of its own.
    QString recordStart();
    void recordStop();

signals:
    // The link state's meaning changed; state() tells what it is now.
    void stateChanged();

private:
    void stateMeaningChanged();
    void openFailed(const QString &port, const QString &reason);

    MonitorSettings *store;
    EventJournal *eventJournal;
    WatchdogLink *watchdogLink;
    Heartbeat *feeder;
    LinkState *linkState;
    ProtectionNotifier *protectionNotifier;
    QString previousEnding;
};
