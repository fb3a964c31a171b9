#pragma once

#include "core/checks/checkconfig.h"

#include <QObject>
#include <QStringList>
#include <QVector>

#include <functional>

class Check;
class CheckTrial;
class Platform;
class QThreadPool;
class QTimer;

// The configured checks, each run on its own interval on a small pool of
// threads of the set's (never the caller's thread, and a hung run holds one
// pool thread, not the others), plus the heartbeat's ping check to be listed
// beside them. The heartbeat asks it at each tick for the failures of the
// checks that withhold; report-only checks never withhold.
class CheckSet : public QObject
{
    Q_OBJECT

public:
    // Runs at once at most; the rest wait their turn.
    static constexpr int poolThreads = 4;

    explicit CheckSet(QObject *parent = nullptr);
    ~CheckSet() override;

    // Replaces the configured checks. A check whose settings did not change
    // keeps its runs and its verdict; the new ones run from the next start
    // (at once when the set is running).
    void setSpecs(const QVector<CheckConfig::Spec> &specs);
    QVector<CheckConfig::Spec> specs() const;

    // The heartbeat's ping check: made with kind "ping" or "tcp", removed
    // with an empty kind.
    void setPing(const QString &kind);
    Check *ping() const { return pingCheck; }

    // Runs each configured check now and then every interval.
    void start();
    void stop();
    bool isRunning() const { return running; }
    // One run of a check made afresh from these settings, on the set's
    // pool, that counts toward no verdict (CheckTrial).
    CheckTrial *trial(const CheckConfig::Spec &spec);
    // The same for the configured check of this name (definition empty), or
    // for a definition not yet stored: nullptr, with the reason, when there
    // is no such check or the definition is not usable.
    CheckTrial *trial(const QString &name, const QVariantMap &definition, const Platform *platform,
                      QString *refusal);
    // The settings of the configured check of this name; false: none.
    bool specOf(const QString &name, CheckConfig::Spec *spec) const;

    // The ping check first, then the configured ones in order.
    QVector<Check *> checks() const;
    Check *find(const QString &name) const;
    // Whether any configured check may withhold heartbeats.
    bool hasWithholding() const;
    // Check::failureText() of each configured withholding check that fails.
    QStringList withholdingFailures() const;
    // The configured withholding checks not judged yet: pending since their
    // runs were restarted, or not run since they were made. Neither passes
    // nor fails: while one is, an episode of failures neither ends nor goes on
    // to its next step.
    QStringList withholdingPending() const;
    // Every configured withholding check counts its runs afresh
    // (Check::restartRuns()): a recovery step was taken. Report-only checks
    // keep theirs: no step is taken for them.
    void restartRuns();

    void setClock(std::function<QDateTime()> clock);

signals:
    // A check's verdict changed.
    void verdictChanged(Check *check);
    // A check ran (any outcome).
    void ran(Check *check);
    // Checks were added or removed.
    void listChanged();

private:
    struct Entry {
        CheckConfig::Spec spec;
        Check *check = nullptr;
        QTimer *timer = nullptr;
    };
    void adopt(Check *check);
    void startEntry(const Entry &entry);

    QThreadPool *pool;
    QVector<Entry> entries;
    Check *pingCheck = nullptr;
    bool running = false;
    std::function<QDateTime()> now;
};
