#pragma once

#include "core/board/boardreset.h"
#include "core/resetguard/recoveryladder.h"
#include "core/resetguard/resetledger.h"
#include "core/resetguard/resetrecord.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class DiskSync;
class NetworkReapply;
class OrderlyReboot;
class Platform;
class RepairCommand;
class SystemReboot;

// Decides, for every failed check, whether heartbeats are withheld, so that
// a check that keeps failing cannot reset the computer again and again:
//
// - a hold-off after boot: for Hold_off_min after the system started (its
//   uptime, not the wall clock) a failing check does not withhold;
// - a reset budget: once Reset_budget resets the board made are counted
//   within Reset_window_h, heartbeats go on (so a hung computer is still
//   reset); Rearm_after_min of passing checks clear the count;
// - report-only: checks are judged and reported, heartbeats never withheld;
// - the recovery ladder (RecoveryLadder): the repair command, a network
//   reapply, a peripheral's power-cycle and an orderly reboot, each in turn
//   while checks still fail, before heartbeats are withheld. None of it runs
//   during the hold-off; in report-only mode each step says what it would
//   do; with the budget spent only the first step runs, and heartbeats go
//   on. An orderly reboot counts against the budget like a reset by the
//   board. When heartbeats are first withheld, the disks are synced on a
//   thread of their own (DiskSync) before the board may reset the machine.
//
// While it withholds, it keeps the open withholding record (ResetRecord) in
// the state folder; at start() a record from another boot is a reset by the
// board, counted in the ledger (ResetLedger, "resets.json") and announced.
// Every setting at 0 or off (Settings::off()) gives the old behaviour back:
// a failing check withholds at once and without end.
//
// How it is driven (one thread, the monitor's): connect the signals, then
// setSettings(), setPeriod() and start() once; then for every check's verdict
// checkPassed(), checkFailed() or checkPending(), and heed the Verdict; checksStopped() when
// checks are switched off; stopInOrder() at an orderly stop. Nothing blocks:
// the repair command reports through the event loop.
class ResetGuard : public QObject
{
    Q_OBJECT

public:
    struct Settings {
        int holdOffMinutes = 5;               // 0: none
        int resetBudget = 3;                  // 0: no budget
        int resetWindowHours = 24;            // 0: no budget
        int rearmAfterMinutes = 10;           // 0: at the first passing check
        bool reportOnly = false;              //
        QStringList repairCommand;            // empty: none (RepairCommand::parse)
        int repairTimeoutSeconds = 60;        // 0: no repair
        RecoveryLadder::Settings recovery;    // the steps after the repair
        bool longestPeriodOnShutdown = false; // the board's 9 min while the system shuts down
        // Every value at 0 or off.
        static Settings off();
    };

    // Where time and the boot come from: the boot asked at the start, the
    // uptime and the wall clock at every check.
    struct Sources {
        std::function<QString()> bootId;
        std::function<qint64()> uptimeMs; // -1 when unknown
        std::function<QDateTime()> now;   // for people only
        std::function<void()> syncDisks;  // on a worker thread; empty: none
        // The platform's boot and uptime (it outlives the guard), and the
        // wall clock.
        static Sources of(const Platform &platform);
    };

    enum class Verdict { Feed, Withhold };
    Q_ENUM(Verdict)

    enum class Situation {
        Idle,        // no check failing (or checks off)
        HoldOff,     // checks fail too soon after boot to count
        Repairing,   // checks fail; the repair command runs or has just ended
        Recovering,  // checks fail; a later step of the ladder runs or is verified
        ReportOnly,  // checks fail; report-only, heartbeats continue
        BudgetSpent, // checks fail; the budget is spent, heartbeats continue
        Withholding, // checks fail; heartbeats are withheld
        Pending,     // what withheld is not judged again yet; heartbeats continue
    };
    Q_ENUM(Situation)

    // stateFolder: the journal's folder (the service's $STATE_DIRECTORY).
    ResetGuard(const QString &stateFolder, const Sources &sources, QObject *parent = nullptr);
    ~ResetGuard() override;

    // Applies from the next check. A repair command parse() refuses is
    // left out (MonitorSettings::problems() tells the user).
    void setSettings(const Settings &settings);
    Settings settings() const { return current; }
    // The board's period, kept in the record for the reset's description.
    void setPeriod(int minutes);
    // What the later steps of the ladder need from the monitor and the
    // platform; each takes ownership. Without them the step is passed over.
    void setNetworkReapply(NetworkReapply *reapply);
    void setSystemReboot(SystemReboot *reboot);
    // Sends the board a period; done(written) once it was written, or not.
    using PeriodSender = std::function<void(int minutes, std::function<void(bool written)> done)>;
    void setBoardHooks(RecoveryLadder::Pulse pulse, PeriodSender sendPeriod,
                       std::function<void()> restorePeriod);
    const RecoveryLadder *recovery() const { return ladder; }

    // How the last boot came, as read at start().
    enum class BootCause { Other, BoardReset, OrderlyReboot };
    Q_ENUM(BootCause)
    BootCause lastBootCause() const { return bootCause; }
    // When that reset or reboot came; invalid for Other.
    QDateTime lastBootCauseAt() const { return bootCauseAt; }
    // "board_reset", "orderly_reboot", "other".
    static QString bootCauseKey(BootCause cause);

    // Reads the ledger and any open record. A record from another boot is
    // counted as a reset: boardResetFound() and journalEvent() before this
    // returns true. A record from this boot (the program restarted) stays
    // only if the next verdict withholds.
    bool start();
    Verdict checkFailed(const QString &why);
    Verdict checkPassed();
    // Nothing fails, but some checks are not judged yet (which: their
    // names): they count their runs afresh since a recovery step, or are
    // new. Heartbeats are fed, a failure's episode neither ends (no
    // "Recovered by") nor takes its next step, and no passing time counts
    // towards the budget's re-arm. Outside an episode it is a pass.
    Verdict checkPending(const QString &which);
    // Checks switched off: nothing failing, no record, no passing time.
    void checksStopped();
    // The record is removed: an orderly stop is not a reset.
    void stopInOrder();

    Situation situation() const { return state; }
    // The situation deserves the warning level (checks failing, heartbeats
    // continuing for one of the reasons above).
    bool isWarning() const;
    // For the status line, the tooltip and STATUS=: "Checks count from
    // 10:35 (5 min after boot)", "Reset budget spent: 3 resets since 02:10;
    // heartbeats continue", "Report only: would withhold heartbeats: no
    // answer from 192.0.2.1"... Empty when there is nothing to say.
    QString statusText() const;
    // "1 reset counted since 02:10, 2 left"; without a budget only the
    // count; empty when there is neither a budget nor a reset.
    QString budgetText() const;
    int resetsCounted() const;
    int budgetLeft() const; // -1: no budget
    bool isBudgetSpent() const;
    bool isHoldingOff() const;
    // When the hold-off ends, by the wall clock; invalid when unknown.
    QDateTime checksCountFrom() const;
    QString stateFolder() const { return folder; }

signals:
    // Situation, texts or counts changed.
    void changed();
    // A line for the event journal.
    // A line for the journal; a kind of its own and fields for programs
    // where its readers look for it (a reset found).
    void journalEvent(const QString &text, const QString &kind = QString(),
                      const QJsonObject &fields = QJsonObject());
    // Once, at start(): for the tray's notification.
    void boardResetFound(const BoardReset &reset);
    // Once each time the budget becomes spent while checks fail: for a
    // notification (the text is the status text).
    void budgetSpentNotice(const QString &text);
    // A step of the ladder was taken (for the metrics).
    void recoveryStepTaken(RecoveryLadder::Step step);
    // A step of the ladder was taken: checks count their runs from now, so
    // that the next step waits for failures of its own.
    void freshFailureWindow();

private:
    void refresh();
    qint64 monotonicMs() const;
    bool budgetOn() const;
    qint64 windowMs() const;
    Situation decide();
    void enter(Situation next);
    void openRecord();
    void closeRecord();
    void saveLedger();
    void ledgerUnreadable(const QString &problem);
    bool writeRebootIntent(const QString &why, const QString &evidence, QString *error);
    void dropRebootIntent();
    QString clockText(const QDateTime &at) const;

    QString folder;
    Sources sources;
    Settings current;
    int periodMinutes = 5;
    RepairCommand *repair;
    OrderlyReboot *reboot;
    RecoveryLadder *ladder;
    DiskSync *diskSync;
    std::function<void()> restoreBoardPeriod;

    // As of the last input.
    QString bootId;
    qint64 uptimeMs = -1;
    QDateTime wallNow;
    QElapsedTimer fallbackClock; // when the uptime cannot be read

    Situation state = Situation::Idle;
    bool checking = false;
    QString failWhy;
    QString pendingWhich; // the checks not judged yet, in Situation::Pending
    qint64 passingSinceMs = -1;
    bool spentAnnounced = false;
    bool rehearsedWithholding = false; // report-only reached the last step
    bool intentOpen = false;           // the record holds an orderly reboot asked
    BootCause bootCause = BootCause::Other;
    QDateTime bootCauseAt;

    ResetLedger ledger;
    QString ledgerProblem; // why it could not be read, until the budget re-arms
    bool recordOpen = false;
    ResetRecord record;
};
