#pragma once

#include "core/board/boardreset.h"
#include "core/board/replyscanner.h"
#include "core/board/usbidentity.h"
#include "core/checks/checkconfig.h"
#include "core/heartbeat/heartbeat.h"
#include "core/journal/eventjournal.h"
#include "core/resetguard/resetguard.h"
#include "core/state/linkstate.h"
#include "core/state/pausemark.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <optional>

class AppRegistry;
class BoardRequest;
class Check;
class CheckSet;
class QTimer;
class Platform;
class EventJournal;
class MetricsCollector;
class ProtectionNotifier;
class PulseScheduler;
class SleepPause;
class SleepWatcher;
class BoardLink;
class PortWatcher;

// The one way into what keeps the board fed, for the tray program, the
// service and whatever else drives it: the link to the board, the heartbeat,
// the link state derived from them, the channel pulses, the pause while the
// computer sleeps, and the journal that records it all. A front end pushes
// the settings in when they change, gives typed commands and listens to the
// signals; the parts stay inside, and each rule lives here once:
// - a pulse's release is sent when its width has passed;
// - the period is sent again when the board comes back after it was gone or
//   silent (it may have been unplugged and run on its own default since);
// - the orderly stop releases pending pulses, stops the heartbeat, journals
//   the stop as the last line, then lets the worker perform what is queued;
// - a pulse that an earlier run set and never released (it was killed, or
//   the machine lost power, within the pulse) is released before anything
//   else this run sends, as soon as a port is known: a power line held set
//   keeps a power button pressed. A channel the user set stays set;
// - when the chosen port's node or link is made again (the board plugged
//   back in), the port is opened afresh at once: the period, then a
//   heartbeat, and the ticks go on from there; when it goes, the port is
//   closed at once so that the kernel can give the board its name back.
//
// Everything here runs on the thread that made the monitor; the board's I/O
// runs on the serial worker's own thread and reports back through signals.
class Monitor : public QObject
{
    Q_OBJECT

public:
    using PingSetup = Heartbeat::PingSetup;

    // How the monitor keeps time; the defaults are the running system's.
    struct Options {
        // The wall clock the state, the journal and the metrics tell times
        // by; empty: the system's.
        std::function<QDateTime()> clock;
        // The time between heartbeats. The board expects 3 s.
        int tickMs = Heartbeat::intervalMs;
    };

    // Built on what differs by system (ports, who holds one, sleep, the
    // boot, ping, the state folder): the front end's choice, which outlives
    // the monitor. Takes ownership of the journal through Qt's parent;
    // without one, a journal in the platform's state folder. Nothing is
    // watched or journaled before start(), and nothing sent but what a front
    // end asks for and the release of a pulse an earlier run left set.
    explicit Monitor(const Platform &platform, EventJournal *journal = nullptr,
                     QObject *parent = nullptr);
    Monitor(const Platform &platform, const Options &options, EventJournal *journal = nullptr,
            QObject *parent = nullptr);
    ~Monitor() override;

    // --- Settings, pushed in whenever they change -------------------------

    // The port requests go to from now on; empty: none chosen, nothing is
    // sent. Outcomes still in flight for the previous port are ignored. The
    // first port known gets the releases of pulses an earlier run left set,
    // ahead of everything else. During a pulse the move waits until its
    // release has gone to the board whose channel it set; the new board then
    // gets the period. port() is the old one until then.
    void setPort(const QString &port);
    QString port() const;
    // What the board on the port is, as the settings keep it: at start(),
    // and whenever the port fails to open, a board of this identity under
    // another name is taken (journaled, portMoved()). Not usb: none known.
    void setPortIdentity(const UsbIdentity &identity);
    // The watchdog period in minutes (1..9). Journaled when it changes after
    // start(); sendPeriod() tells the board.
    void setPeriod(int minutes);
    int period() const;
    // Ping mode, its comma-separated targets, its rule and its reply wait:
    // what each tick's check asks. Journaled when ping mode goes on or off.
    void setPingSetup(const PingSetup &setup);
    PingSetup pingSetup() const;
    // Keeps tarvelle_monitor.prom in this folder; empty: no file.
    void setMetricsFolder(const QString &folder);
    // What a failing check may do instead of withholding heartbeats at once:
    // the hold-off after boot, the reset budget, report-only, the repair
    // command (ResetGuard). Every value at 0 or off: it withholds at once.
    void setResetGuardSettings(const ResetGuard::Settings &settings);
    ResetGuard::Settings resetGuardSettings() const;
    // How this boot came, as found at start(): a reset by the board, an
    // orderly reboot by this program, or anything else; and when.
    ResetGuard::BootCause lastBootCause() const { return guard->lastBootCause(); }
    QDateTime lastBootCauseAt() const { return guard->lastBootCauseAt(); }
    // The checks besides ping mode's (MonitorSettings::checks()); those whose
    // settings did not change keep their runs.
    void setChecks(const QVector<CheckConfig::Spec> &specs);
    // Every check, ping mode's among them, with its verdict and evidence.
    CheckSet *checks() const { return checkSet; }

    // --- Life cycle --------------------------------------------------------

    // Journals the start (after the sentence about an unexpected end of the
    // previous run, if any), starts watching sleep and, unless it ticks
    // already and a port is chosen, starts the heartbeat: the period, then a
    // tick every interval.
    void start();
    // The sentence about the previous run's unexpected end, read when the
    // monitor was made; empty when it ended in order or nothing is known.
    QString previousRunEnding() const { return previousEnding; }
    // The orderly end (Quit, a session's end, SIGTERM): every pending pulse
    // is released at once, the heartbeat stops, the journal records the
    // stop as its last line, and the worker performs what is queued within
    // its budget; shutDownFinished() follows. Destroying
    // a monitor whose shut-down is under way waits for the worker first.
    void shutDown();

    // --- Commands ----------------------------------------------------------

    // Sends the period now, and returns the worker's ticket for it (0: no
    // port, nothing sent); requestEnded() reports it done.
    quint64 sendPeriod();
    // Sends the period, then ticks from now on: the heartbeat's phase starts
    // again (a newly chosen port gets its first heartbeat one interval on).
    void restartHeartbeat();
    // One tick at once, outside the regular ones.
    void tick();
    // The user's commands: sent and journaled. A release goes ahead of what
    // is queued, but never ahead of a set of its own channel.
    // Each is journaled with who gave it: the menu unless told otherwise.
    using Origin = EventJournal::Origin;
    void setChannel(int channel, const Origin &origin = Origin());
    void releaseChannel(int channel, const Origin &origin = Origin());
    // Sets a channel and releases it widthMs after the set reached the board;
    // the release is journaled as the pulse's origin's.
    void pulseChannel(int channel, int widthMs, const Origin &origin = Origin());
    void selfTestReset(const Origin &origin = Origin());
    void selfTestPower(const Origin &origin = Origin());
    // The board's timer paused by the user, and resumed; a timer paused by
    // the user stays paused after the computer wakes.
    void pauseTimer(const Origin &origin = Origin());
    void resumeTimer(const Origin &origin = Origin());
    // The board's timer paused because the program stops in order and is
    // told to leave the board paused (Stop_action=pause): the next start
    // resumes it. Called just before shutDown().
    void pauseForStop();
    void queryFirmware(const Origin &origin = Origin());
    // A reply as the board sent it, read for acknowledgements and the
    // firmware version. The link's replies come through here; a front end
    // may replay one.
    void readReply(const QString &reply);

    // --- State ----------------------------------------------------------------

    const Platform &platform() const { return *system; }

    // The link state as it is now: kind(), level(), text(), port(),
    // lastAnswer(), lastHeartbeat(). Changes come through stateChanged().
    const LinkState *state() const { return linkState; }
    EventJournal *journal() const { return eventJournal; }
    // What node_exporter's textfile collector and an MQTT publisher show,
    // fed from the link, the heartbeat and the state.
    MetricsCollector *metrics() const { return collector; }
    // The applications that tell the watchdog they are alive: a missed one
    // is a failing check, judged with the others.
    AppRegistry *applications() const { return appRegistry; }
    bool isHeartbeatRunning() const;
    // Notifications about protection are held back while a front end shows
    // the state itself (its window in front).
    void setNotificationsSuppressed(bool suppressed);
    bool notificationsSuppressed() const;

    // Watches sleep through this watcher instead of the platform's, made at
    // start(); takes ownership. nullptr: sleep is not watched.
    void setSleepWatcher(SleepWatcher *replacement);

signals:
    // The link state's meaning changed; state() tells what it is now.
    void stateChanged();
    // At start(): the board reset the computer while the previous run
    // withheld heartbeats. For a one-time notification.
    void boardResetFound(const BoardReset &reset);
    // The reset budget became spent while checks fail: heartbeats continue.
    void resetBudgetSpent(const QString &text);
    // Every answer from the board, also while the meaning stays the same.
    void lastAnswerChanged(const QDateTime &at);
    // Worth telling the user: protection lost, or back.
    void notify(const QString &title, const QString &text, LinkState::Level level);
    // One line went to the journal: its text, and the whole line with its
    // record.
    void journaled(const QString &text, const QString &line);
    // The board acknowledged a request ("~A").
    void acknowledged();
    void firmwareVersionReceived(const QString &version);
    // A failed open, write or reply wait, in words for a status bar.
    void requestFailed(const QString &message);
    // A tick sent its heartbeat, or withheld it in ping mode, or came while
    // the board's timer rests for sleep: the monitor is alive (the service's
    // watchdog notification).
    void ticked();
    // Each target's outcome of a tick's check in ping mode.
    void checkFinished(const QVector<HostCheck::TargetResult> &results);
    // The request with this ticket is done (written and answered, or failed).
    void requestEnded(quint64 ticket);
    // The board replied to the request with this ticket (before its end).
    void requestAnswered(quint64 ticket);
    // A pulse an earlier run left set was released: the sentence the journal
    // holds, for a front end to pass on.
    void leftSetPulseReleased(const QString &text);
    // The board of the port's identity was found under another name and
    // is fed there now: for the settings and the user.
    void portMoved(const QString &from, const QString &to, const QString &text);
    // The board answering on the port is this one (first seen, or another).
    void portIdentityLearned(const QString &port, const UsbIdentity &identity);
    // shutDown() is complete: nothing more is sent or journaled.
    void shutDownFinished();
    // Sleep cannot be watched, for this reason (said once per reason): the
    // board would count on through a sleep and reset the machine as it wakes.
    void sleepWatchProblem(const QString &reason);

private:
    // Tests reach the parts through this, never through the interface.
    friend struct MonitorAccess;

    void command(const BoardRequest &request, const Origin &origin);
    void stateMeaningChanged();
    void wireMetrics();
    void metricsWriteFailed(const QString &error);
    void openFailed(const QString &port, int code, const QString &reason);
    void wireSleepPause();
    void sleepAvailabilityChanged();
    void pausedForSleep();
    void resumedAfterSleep();
    void finishShutDown();
    void wireResetGuard();
    bool judgeCheck(bool passed, QString *why);
    // The applications' part of each verdict: why those whose miss
    // withholds are missed, empty while none is.
    QString applicationsFailing() const;
    void wireApplications();
    void guardChanged();
    void checkVerdictChanged(Check *check);
    void checksMaybeStopped(bool checkedBefore);
    bool checksAnything() const;
    void releaseLeftSetPulses();
    void pulseEnded(int channel);
    void movePort(const QString &port);
    void takeOverPause();
    void leftSetReleaseWritten(quint64 ticket);
    void leftSetReleaseEnded(quint64 ticket);
    void sendPeriodThen(int minutes, std::function<void(bool written)> done);
    void periodTicketEnded(quint64 ticket, bool written);
    void shutdownComing(bool start);
    void watchPort();
    void portReturned(const QString &port);
    void portVanished(const QString &port);
    void takeMovedBoard();
    void learnPortIdentity();

    const Platform *system;
    EventJournal *eventJournal;
    BoardLink *boardLink;
    Heartbeat *heartbeat;
    LinkState *linkState;
    ProtectionNotifier *protectionNotifier;
    PulseScheduler *channelPulses;
    ResetGuard *guard;
    CheckSet *checkSet;
    QString journaledState;
    ReplyScanner replyScanner;
    bool started = false;
    bool stopping = false;
    bool stopped = false;
    PortWatcher *portWatcher = nullptr;
    UsbIdentity boardIdentity;
    // Where the port moves once the pulses under way have been released.
    std::optional<QString> portAfterPulses;
    SleepWatcher *watcher = nullptr;
    bool watcherChosen = false;
    SleepPause *pauseForSleep = nullptr;
    // The heartbeat ticked when sleep came: only then do ticks resume on waking.
    bool tickingBeforeSleep = false;
    QString sleepProblemJournaled;
    QString previousEnding;
    // Pulses an earlier run left set, until their release is written; a
    // ticket of 0: not submitted, or submitted and not written (sent again
    // when the board answers).
    struct LeftSet {
        EventJournal::LeftSetPulse pulse;
        quint64 ticket = 0;
    };
    QVector<LeftSet> leftSet;
    // Periods the recovery ladder sent, by ticket, until written or ended.
    std::map<quint64, std::function<void(bool written)>> periodWaits;
    // Who started each channel's pulse: its release is theirs too.
    QHash<int, Origin> pulseOrigins;
    MetricsCollector *collector;
    AppRegistry *appRegistry;
    // While the heartbeat rests for sleep: ticked() goes on.
    QTimer *sleepAlive;
    PauseMark pauseMark;
};
