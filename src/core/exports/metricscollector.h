#pragma once

#include "core/checks/hostcheck.h"
#include "core/exports/exportsnapshot.h"
#include "core/state/linkstate.h"

#include <QDateTime>
#include <QObject>
#include <QThread>

#include <functional>

class MetricsTextfile;
class QTimer;

// Keeps what the exporters show: the counters and the latest state, fed
// through the slots below from the monitor's events. With a folder set, it
// writes tarvelle_monitor.prom there (MetricsTextfile) at once when the
// meaning changes (state, answering, withheld, period, a target up or down,
// the reset figures) and on every refresh otherwise, so the file's age tells
// that the program lives. Counters and timestamps alone wait for the next
// refresh: the heartbeat's pace would otherwise rewrite it every 3 s.
//
// The file is written on a thread of the collector's own, started with the
// first write: a slow disk never
// holds up the owner's thread. Writes do not queue up behind a slow one: while
// one is under way, only the newest text waits.
class MetricsCollector : public QObject
{
    Q_OBJECT

public:
    static constexpr int defaultRefreshMs = 15000;
    using Clock = std::function<QDateTime()>;

    explicit MetricsCollector(QObject *parent = nullptr);
    // Waits for a write under way.
    ~MetricsCollector() override;

    // The folder node_exporter's --collector.textfile.directory names; empty
    // writes no file. Writes at once.
    void setFolder(const QString &folder);
    QString folder() const { return targetFolder; }
    QString filePath() const;
    // At most 60 s, so a scrape a minute sees a fresh file.
    void setRefreshInterval(int ms);
    // Tests replace the wall clock.
    void setClock(Clock clock);

    const ExportSnapshot &snapshot() const { return current; }

public slots:
    // The monitor's events. A heartbeat allowed (not withheld) is counted
    // once it has been written to the board. ageMs: how long ago it
    // happened, for an event relayed late.
    void heartbeatAllowed();
    void heartbeatWritten(qint64 ageMs = 0);
    void heartbeatWithheld();
    void replyReceived(qint64 ageMs = 0);
    void noReply();
    void openFailed();
    // The link state's meaning changed: its kind and its words.
    void setLinkState(LinkState::Kind kind, const QString &text);
    void checkFinished(const QVector<HostCheck::TargetResult> &results);
    // Ping mode off: no targets any more.
    void clearChecks();
    // The other checks, as of their last runs.
    void setCheckFigures(const QVector<ExportSnapshot::CheckFigure> &checks);
    void setPeriod(int minutes);
    // budgetRemaining < 0: resets are not limited by a budget.
    void setResetFigures(quint64 resets, int budgetRemaining);
    // step: RecoveryLadder::stepKey(); cause: ResetGuard::bootCauseKey().
    void recoveryStepTaken(const QString &step);
    void setLastBootCause(const QString &cause, const QDateTime &at);
    // The applications now; a kick alone waits for the next refresh.
    void setApps(const QVector<ExportSnapshot::App> &apps);
    // Writes the file now (if a folder is set).
    void writeNow();

signals:
    // The meaning changed (not counters or timestamps alone): for a
    // publisher that sends the state elsewhere.
    void changed(const ExportSnapshot &snapshot);
    // After each write; error is empty on success.
    void written(const QString &error);
    // The first failure, and again only after a success or with a new reason.
    void writeFailed(const QString &error);

private:
    void meaningChanged();
    void writeDone(const QString &error);

    ExportSnapshot current;
    Clock clock;
    QString targetFolder;
    QTimer *refreshTimer;
    QThread writerThread;
    MetricsTextfile *writer; // lives on writerThread
    bool writing = false;
    bool pendingWrite = false;
    QString lastError;
};
