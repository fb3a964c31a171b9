#pragma once

#include "control/controlprotocol.h"
#include "control/controlstatus.h"
#include "control/settingschange.h"
#include "core/heartbeat/heartbeat.h"
#include "core/resetguard/resetguard.h"
#include "core/state/linkstate.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// Whatever feeds the board, as a front end (the tray program's window) sees
// it: this process's own monitor (LocalOwner) or another program reached
// through the control endpoint (RemoteOwner). The front end shows the state
// and the settings in effect that status() tells, and hands the user's
// choices over as typed commands and settings changes; it never asks which
// of the two it has.
class BoardOwner : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // --- State -------------------------------------------------------------

    // False while an owner elsewhere does not answer: commands go nowhere.
    virtual bool isAvailable() const = 0;
    // The state and the settings in effect (the port, the period, and the
    // ping setup in its extra fields, as the control protocol spells them).
    virtual ControlStatus status() const = 0;
    // Parts of status(), for what shows them at every answer: an owner that
    // has them at hand gives them without building the whole status.
    virtual LinkState::Level level() const;
    virtual QString toolTip() const;
    virtual QString stateText() const { return status().text; }
    // The last failure of a request, for a tool tip; empty when none.
    virtual QString lastError() const { return QString(); }
    // Who feeds the board, for a front end of another program; empty here.
    virtual QString feederText() const { return QString(); }
    // The journal's newest lines, oldest first, and what to say without one.
    virtual QStringList journalLines() const = 0;
    virtual QString noJournalText() const { return QString(); }
    // This program keeps a port of its own choosing (possibly none at all):
    // listed as it is at the start, without a scan.
    virtual bool portStored() const { return false; }
    // True when the board stops being fed once this program ends.
    virtual bool feedsTheBoard() const = 0;
    // Held back while the window that shows the state is in front.
    virtual void setNotificationsSuppressed(bool suppressed) = 0;
    // A value that could not be used was replaced: one text each.
    virtual QStringList settingsProblems() const { return QStringList(); }

    // The keys only this process keeps: the reset guard's and the metrics
    // folder. An owner elsewhere keeps its own.
    virtual bool keepsLocalSettings() const { return false; }
    virtual ResetGuard::Settings resetGuardSettings() const { return ResetGuard::Settings(); }
    virtual void changeResetGuard(int holdOffMinutes, int resetBudget, bool reportOnly);
    virtual QString metricsFolder() const { return QString(); }
    virtual void setMetricsFolder(const QString &folder);

    // --- Commands ----------------------------------------------------------

    // set: true sets the channel, false releases it.
    virtual void setChannel(int channel, bool set) = 0;
    virtual void pulse(int channel, ControlProtocol::PulseWidth width) = 0;
    // 1: reset, 2: power.
    virtual void selfTest(int number) = 0;
    // true pauses the board's timer, false resumes it.
    virtual void pause(bool pause) = 0;
    // The answer comes through firmwareVersionReceived(), to this front end only.
    virtual void queryFirmware() = 0;
    virtual void setPeriod(int minutes) = 0;
    // Stored, so that it outlives a restart, and applied.
    virtual void changeSettings(const SettingsChange &change) = 0;
    // The ping setup being edited, in effect at once but not yet stored; an
    // owner elsewhere gets the setup once it is settled.
    virtual void tryPingSetup(const Heartbeat::PingSetup &setup);
    // The stored settings read again and applied.
    virtual void reload() = 0;
    // The heartbeat's phase starts again, one tick now, a reply read as the
    // board sent it: for this process's own heartbeat only.
    virtual void restartHeartbeat() {}
    virtual void tick() {}
    // The checks besides ping mode's, edited where the owner keeps its
    // settings: false where the owner cannot (one of an older version).
    virtual bool editsChecks() const { return false; }
    // A check's settings group (its keys as texts) stored whole and applied;
    // checkRefused() says why not.
    virtual void putCheck(const QString &name, const QVariantMap &keys);
    virtual void removeCheck(const QString &name);
    // One run of the named check (definition empty), or of a definition not
    // yet stored, that counts toward no verdict: checkTested() or
    // checkRefused() follows.
    virtual void testCheck(const QString &name, const QVariantMap &definition);
    virtual void readReply(const QString &reply);
    // The front end has shown the settings in effect and chosen the port:
    // what loading still owes is done now.
    virtual void loaded() {}
    // The program ends: the orderly stop, where this process feeds the board.
    virtual void stop() {}

signals:
    void statusChanged();
    // Once a tick of the owner's heartbeat, whatever the tick sent; from an
    // owner elsewhere, each status it sends (one a tick) and each attempt to
    // reach it again. What only needs looking at now and then is looked at
    // here, not on a timer of its own.
    void ticked();
    // The settings in effect changed, or a change was refused and the old
    // ones still hold: the widgets show status() again.
    void settingsChanged();
    // Worth telling the user: protection lost, or back.
    void notify(const QString &title, const QString &text, LinkState::Level level);
    // Once, when the event loop runs: e.g. how the previous run ended.
    void announcement(const QString &title, const QString &text, LinkState::Level level);
    // The board answered a heartbeat or a command.
    void boardAnswered();
    void firmwareVersionReceived(const QString &version);
    // A command refused or not sent, in words for a status bar.
    void requestFailed(const QString &message);
    // A request failed on the link to the board (no reply, a failed write):
    // over once the board answers again.
    void linkFailed(const QString &message);
    // lastError() changed, and nothing else: a port that cannot be opened
    // fails at every tick, and redrawing the whole state for it costs.
    void lastErrorChanged();
    // A trial run's outcome ("pass", "fail", "unknown") and what it saw.
    void checkTested(const QString &name, const QString &outcome, const QString &evidence,
                     qint64 durationMs);
    // A change to the checks or a trial refused, in words.
    void checkRefused(const QString &message);
    // Each target's outcome of a check in ping mode, in words.
    void checkFinished(const QStringList &results);
};
