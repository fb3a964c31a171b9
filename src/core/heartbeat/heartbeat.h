#pragma once

#include "core/checks/hostcheck.h"

#include <QObject>
#include <QString>
#include <QVector>

class Platform;
class QTimer;
class BoardLink;
class CheckSet;

// Feeds the board: a heartbeat every interval (3 s) and the watchdog period on
// demand. The period also goes ahead of the first heartbeat after a failed
// request (a failed write or open, no reply), which makes the link open its
// port afresh: what answers then may be another board, or the same one
// restarted on its own default, however short the gap was.
// In ping mode a tick starts a host check and returns at once; its heartbeat
// goes out only when the check passes, so the board resets the machine once
// the network has been gone for a period. A check still running when the
// next tick comes counts as no answer. The other checks (CheckSet) run on
// their own intervals; a tick only asks which of those that withhold fail,
// and a tick's heartbeat goes out only when neither they nor the hosts fail
// (or the reset guard lets it through).
class Heartbeat : public QObject
{
    Q_OBJECT

public:
    static constexpr int intervalMs = 3000;

    // The platform runs ping mode's checks; it outlives the heartbeat.
    Heartbeat(BoardLink *link, const Platform &platform, QObject *parent = nullptr);

    // The time between ticks; takes effect at the next start.
    void setInterval(int ms) { tickMs = ms; }
    int interval() const { return tickMs; }

    int period() const { return periodMinutes; }
    void setPeriod(int minutes) { periodMinutes = minutes; }

    // What ping mode asks of a tick, as pushed in last.
    struct PingSetup {
        bool enabled = false;
        QString address; // comma-separated targets; a single address is a list of one
        int replyWaitMs = 200;
        HostCheck::Rule rule = HostCheck::Rule::AnyAnswers;
        // Ping mode on with a target to check: a list with nothing in it has
        // nothing that could fail, and the board is fed as without ping mode.
        bool checks() const { return enabled && HostCheck::hasTargets(address); }
    };
    void setPingSetup(const PingSetup &setup) { ping = setup; }
    PingSetup pingSetup() const { return ping; }

    // Whether a tick's check outcome feeds the board: passed, or failed with
    // why naming the targets. The verdict may tell a why of its own (another
    // check failing), which a withheld heartbeat carries. Without a hook a
    // passing check feeds and a failing one withholds.
    using Verdict = std::function<bool(bool passed, QString *why)>;
    void setVerdict(Verdict verdict) { judge = std::move(verdict); }
    // Whether a tick without ping mode is judged too, as a passing check:
    // while other checks (an application's deadline) may withhold it.
    void setJudgedWithoutPing(std::function<bool()> judged) { alwaysJudged = std::move(judged); }

    // The checks besides ping mode's, asked at each tick; they outlive the
    // heartbeat. The ping check among them records each tick's host check.
    void setCheckSet(CheckSet *checks) { otherChecks = checks; }

    bool isRunning() const;
    QTimer *timer() const { return tickTimer; }
    // Whether a tick's host check is still under way.
    bool isChecking() const;

signals:
    void heartbeatSent();
    // The last heartbeat sent has been written to the port, ageMs ago.
    void heartbeatWritten(qint64 ageMs);
    // A tick in ping mode whose check failed or did not finish before the
    // next tick; why names the targets that did not answer
    // (HostCheck::failureSummary).
    void heartbeatWithheld(const QString &why);
    // Each target's outcome of a tick's check, finished or abandoned.
    void checkFinished(const QVector<HostCheck::TargetResult> &results);

public slots:
    // Sends the period, then ticks every interval from now on.
    void start();
    // Ticks every interval from now on, without sending the period: for a caller
    // that has just sent it itself.
    void startTicks();
    // No more ticks; a check under way is dropped without a verdict.
    void stop();
    // The worker's ticket for it (0: no port).
    quint64 sendPeriod();
    void tick();

private:
    HostCheck *check();
    void checkDone(bool passed, const QVector<HostCheck::TargetResult> &results);
    void submitHeartbeat();
    void conclude(bool passed, const QVector<HostCheck::TargetResult> &results);
    void decide(bool passed, QString why);
    bool othersWithhold() const;

    BoardLink *link;
    const Platform &platform;
    QTimer *tickTimer;
    HostCheck *hostCheck = nullptr;
    int periodMinutes = 5;
    int tickMs = intervalMs;
    PingSetup ping;
    quint64 heartbeatTicket = 0; // the worker's ticket of the last heartbeat
    // From a failed request until a period is written to the port afresh.
    bool periodOwed = false;
    quint64 periodTicket = 0;
    Verdict judge;
    CheckSet *otherChecks = nullptr;
    std::function<bool()> alwaysJudged;
};
