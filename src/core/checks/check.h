#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVector>

#include <functional>

class Platform;
class QThreadPool;

// One watched condition of the machine, of some kind (http, file, memory...):
// run on its interval, each run bounded by its time limit and done on a pool
// thread, never on the caller's; judged by the rule "failures of the last
// runs", so that one bad sample never withholds a heartbeat.
//
// A kind gives only job(): a function over copies of its parameters that
// runs on a pool thread, may block there, and returns the run's outcome and
// its evidence (the values it saw). Everything else is here.
class Check : public QObject
{
    Q_OBJECT

public:
    // What a failing verdict does: withhold heartbeats (through the reset
    // guard) or only be reported.
    enum class Action { Withhold, Report };
    Q_ENUM(Action)

    // One run's outcome. Unknown (a time limit, a program that could not
    // tell) is reported and never counts as a failure.
    enum class Outcome { Pass, Fail, Unknown };
    Q_ENUM(Outcome)

    // The check's standing after the rule. Pending: its runs were counted
    // afresh (a step of the recovery ladder was taken) and too few have come
    // since to tell a pass from a failure; it neither passes nor fails.
    enum class Verdict { NotRun, Passing, Failing, Unknown, Pending };
    Q_ENUM(Verdict)

    struct Result {
        Outcome outcome = Outcome::Unknown;
        QString evidence;
    };

    // What every kind has.
    struct Common {
        QString name;
        Action action = Action::Withhold;
        int intervalMs = 30000;
        int failures = 3; // N failed runs ...
        int runs = 4;     // ... among the last M fail the check
        int timeLimitMs = 10000;
        // Where the kernel's files (/proc, /sys) are read from: empty for
        // the system's own; a test's folder of the same layout.
        QString root;
        // Asked for what differs by system; outlives the check.
        const Platform *platform = nullptr;
        bool operator==(const Common &other) const;
    };

    using Job = std::function<Result()>;

    Check(const QString &kind, const Common &common, QObject *parent = nullptr);
    ~Check() override;

    QString kind() const { return kindName; }
    QString name() const { return settings.name; }
    Action action() const { return settings.action; }
    const Common &common() const { return settings; }
    bool withholds() const { return settings.action == Action::Withhold; }

    // Starts one run on the pool unless one is still under way (that counts
    // as an unknown run: a hung run does not pile others up behind it).
    // ran() follows through the event loop, at the latest at the time limit.
    void run(QThreadPool *pool);
    bool isRunning() const { return running; }

    Verdict verdict() const { return standing; }
    // When the verdict last changed (invalid before the first run).
    QDateTime since() const { return verdictSince; }
    // The last run's evidence.
    QString evidence() const { return lastEvidence; }
    Outcome lastOutcome() const { return lastResult; }
    qint64 lastDurationMs() const { return durationMs; }
    QDateTime lastRun() const { return lastRunAt; }
    int failuresCounted() const;
    int runsCounted() const { return int(history.size()); }
    // For the withholding record and the status line: "web (http) returned
    // 503 for 3 of 4 runs since 03:12".
    QString failureText() const;

    // The wall clock, for people (since, last run); the test's own.
    void setClock(std::function<QDateTime()> clock) { now = std::move(clock); }

    static QString verdictName(Verdict verdict);
    static QString actionName(Action action);
    static bool actionFromName(const QString &name, Action *action);
    // Extra time a run is given beyond its limit before it counts as
    // unknown: the kinds keep to their limit themselves, this is for one
    // that cannot (a name lookup, a hung file system).
    static constexpr int graceMs = 2000;
    // A kernel file's path under root.
    static QString kernelFile(const QString &root, const QString &path);
    // For a check run elsewhere (ping and TCP, by the heartbeat each tick):
    // one run's result, judged as any other.
    void record(const Result &result, qint64 tookMs);
    // Forgets the runs so far, so that only runs from now on are judged: a
    // recovery step changed the machine, and what was seen before it says
    // nothing about it now. A run under way began before and does not
    // count. A failing check is pending until the new runs decide (Failures
    // of them failed, or enough passed that its first Runs cannot fail); a
    // passing one stays passing until Failures new runs fail.
    void restartRuns();
    // A check made while failures are being dealt with (a reload changed
    // it): not run yet, it is pending as after a restart, so that its first
    // run alone does not pass it.
    void holdJudgement();

signals:
    // A run ended (its outcome is lastOutcome()).
    void ran();
    // The verdict changed; the evidence is the run's that changed it.
    void verdictChanged(Check::Verdict verdict, const QString &evidence);

protected:
    virtual Job job() const = 0;
    // What a run past its limit (and the grace) counts as: unknown, unless
    // the kind's limit is part of what it checks (a server that does not
    // answer in time is down).
    void setOverdueOutcome(Outcome outcome) { overdue = outcome; }

private:
    void settle(quint64 run, const Result &result);
    // The verdict the runs counted give, the last one's outcome given.
    Verdict judged(Outcome last) const;

    QString kindName;
    Common settings;
    std::function<QDateTime()> now;
    Outcome overdue = Outcome::Unknown;
    bool running = false;
    bool jobInFlight = false; // posted to the pool, its result not back yet
    quint64 runNumber = 0;
    quint64 staleRun = 0; // under way when the runs were restarted: not counted
    QTimer deadline;
    QElapsedTimer clock;
    QVector<Outcome> history; // the last settings.runs outcomes, oldest first
    Verdict standing = Verdict::NotRun;
    QDateTime verdictSince;
    QString lastEvidence;
    Outcome lastResult = Outcome::Unknown;
    qint64 durationMs = 0;
    QDateTime lastRunAt;
};
