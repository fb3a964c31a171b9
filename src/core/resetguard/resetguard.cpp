/*
 * Turns the verdict of each round of checks into whether the board is fed or heartbeats are
 * withheld, and keeps count of the resets that follow. A verdict refreshes the clocks, a failing
 * one is weighed in decide(), and enter() carries out the change of situation with its records and
 * journal lines; the gentler steps are left to the ladder. Two things outlive the program in the
 * state folder: a record of a withholding or an asked reboot still open, and a ledger of resets.
 * start() reads both before checks are judged, turns a record from an earlier boot into a counted
 * reset, and so feeds the budget that limits further ones.
 */
#include "core/resetguard/resetguard.h"

#include "core/journal/eventjournal.h"
#include "core/platform/platform.h"
#include "core/resetguard/disksync.h"
#include "core/resetguard/orderlyreboot.h"
#include "core/resetguard/repaircommand.h"

#include <QFile>
#include <QtDebug>

#include <climits>
#include <tuple>

namespace
{
constexpr qint64 minuteMs = 60 * 1000;
constexpr qint64 hourMs = 60 * minuteMs;

QString resetsText(int count)
{
    return count == 1 ? ResetGuard::tr("1 reset") : ResetGuard::tr("%1 resets").arg(count);
}
} // namespace

ResetGuard::Settings ResetGuard::Settings::off()
{
    Settings settings;
    // Zero switches each of these off in its own way: no hold-off, no budget (so no limit), and a
    // re-arm on the first passing check that finds resets in the ledger.
    settings.holdOffMinutes = 0;
    settings.resetBudget = 0;
    settings.resetWindowHours = 0;
    settings.rearmAfterMinutes = 0;
    settings.reportOnly = false;
    settings.repairCommand.clear();
    settings.repairTimeoutSeconds = 0;
    settings.recovery = RecoveryLadder::Settings::off();
    settings.longestPeriodOnShutdown = false;
    return settings;
}

ResetGuard::Sources ResetGuard::Sources::of(const Platform &platform)
{
    // The returned functions hold this pointer, so the platform has to outlive every guard built
    // from them.
    const Platform *system = &platform;
    return {[system] { return system->bootId(); }, [system] { return system->uptimeMs(); },
            [] { return QDateTime::currentDateTime(); }, [system] { system->syncDisks(); }};
}

ResetGuard::ResetGuard(const QString &stateFolder, const Sources &sources, QObject *parent)
    : QObject(parent), folder(stateFolder), sources(sources), repair(new RepairCommand(this)),
      reboot(new OrderlyReboot(this)),
      ladder(new RecoveryLadder(repair, reboot, sources.now, this)),
      diskSync(new DiskSync(sources.syncDisks, this))
{
    qRegisterMetaType<BoardReset>();
    // Started here so that there is a clock that runs forward even when the uptime cannot be read;
    // see monotonicMs().
    fallbackClock.start();
    connect(ladder, &RecoveryLadder::journalEvent, this,
            [this](const QString &text) { emit journalEvent(text); });
    connect(ladder, &RecoveryLadder::stepTaken, this, &ResetGuard::recoveryStepTaken);
    connect(ladder, &RecoveryLadder::freshFailureWindow, this, &ResetGuard::freshFailureWindow);
    connect(ladder, &RecoveryLadder::changed, this, [this] {
        // A step ended or its window closed: the situation follows at the
        // next check, the texts now.
        emit changed();
    });
    connect(diskSync, &DiskSync::finished, this, [this](qint64 ms) {
        emit journalEvent(tr("Disks synced in %1 s before the board's reset")
                              .arg(QString::number(ms / 1000.0, 'f', 1)));
    });
    connect(diskSync, &DiskSync::stillRunning, this, [this](qint64 ms) {
        emit journalEvent(tr("Disks still syncing after %1 s").arg(ms / 1000));
    });
}

void ResetGuard::setNetworkReapply(NetworkReapply *reapply)
{
    ladder->setNetworkReapply(reapply);
}

void ResetGuard::setSystemReboot(SystemReboot *system)
{
    reboot->setSystemReboot(system);
}

void ResetGuard::setBoardHooks(RecoveryLadder::Pulse pulse, PeriodSender sendPeriod,
                               std::function<void()> restorePeriod)
{
    ladder->setPulse(std::move(pulse));
    // Copied before the move further down: decide() needs it as well, after a reboot that did not
    // come.
    restoreBoardPeriod = restorePeriod;
    OrderlyReboot::Hooks hooks;
    hooks.writeIntent = [this](const QString &why, const QString &evidence, QString *error) {
        return writeRebootIntent(why, evidence, error);
    };
    hooks.dropIntent = [this] { dropRebootIntent(); };
    hooks.sendPeriod = std::move(sendPeriod);
    hooks.restorePeriod = std::move(restorePeriod);
    reboot->setHooks(hooks);
}

QString ResetGuard::bootCauseKey(BootCause cause)
{
    switch (cause) {
    case BootCause::BoardReset:
        return QStringLiteral("board_reset");
    case BootCause::OrderlyReboot:
        return QStringLiteral("orderly_reboot");
    case BootCause::Other:
        break;
    }
    return QStringLiteral("other");
}

// Written before the reboot is asked: the next start reads it as a reboot
// this program made, and counts it.
bool ResetGuard::writeRebootIntent(const QString &why, const QString &evidence, QString *error)
{
    refresh();
    ResetRecord intent;
    intent.bootId = bootId;
    intent.uptimeMs = monotonicMs();
    intent.since = wallNow;
    intent.periodMinutes = OrderlyReboot::longestPeriodMinutes;
    intent.why = why;
    intent.rebootAsked = true;
    intent.evidence = evidence;
    // Nothing in memory changes until the intent is on disk, so a failed write leaves an open
    // withholding record as it was.
    if (!intent.save(folder, error))
        return false;
    record = intent;
    // The intent is stored as a ResetRecord too. Were this left true, enter() would take it for a
    // finished withholding and remove it before the reboot.
    recordOpen = false;
    intentOpen = true;
    saveLedger();
    return true;
}

void ResetGuard::dropRebootIntent()
{
    // Once openRecord() has replaced the intent with a withholding record the flag is down, and a
    // late call here cannot remove that record.
    if (!intentOpen)
        return;
    intentOpen = false;
    QString error;
    if (!ResetRecord::remove(folder, &error))
        emit journalEvent(tr("The reboot's intent record could not be removed: %1").arg(error));
}

ResetGuard::~ResetGuard() = default;

void ResetGuard::setSettings(const Settings &settings)
{
    // The texts depend on the settings, so they are taken before and after; changed() goes out
    // only when something people see differs.
    const auto before = std::make_tuple(state, statusText(), budgetText());
    current = settings;
    // A time limit of zero switches the repair off, whatever command is stored.
    repair->setCommand(settings.repairTimeoutSeconds > 0 ? settings.repairCommand : QStringList());
    // Multiplied in 64 bits and then capped: 3,000,000 s would be 3,000,000,000 ms, more than an
    // int holds.
    repair->setTimeLimitMs(int(qMin<qint64>(settings.repairTimeoutSeconds * 1000LL, INT_MAX)));
    ladder->setSettings(settings.recovery);
    if (before != std::make_tuple(state, statusText(), budgetText()))
        emit changed();
}

void ResetGuard::setPeriod(int minutes)
{
    // Set first, since openRecord() compares the record with it and copies it in.
    periodMinutes = minutes;
    // The board counts the new period from when it was sent: the record's
    // start stays, so a reset is judged by the shorter of the two waits.
    if (state == Situation::Withholding && recordOpen && record.periodMinutes != minutes)
        openRecord();
}

void ResetGuard::refresh()
{
    // Asked again at each refresh for as long as no boot id could be had.
    if (bootId.isEmpty())
        bootId = sources.bootId();
    uptimeMs = sources.uptimeMs();
    wallNow = sources.now();
    ledger.noteBoot(bootId, monotonicMs());
    // As soon as resets have aged out of the window and the budget has room, the notice may be
    // given again the next time it is spent.
    if (!isBudgetSpent())
        spentAnnounced = false;
}

qint64 ResetGuard::monotonicMs() const
{
    // A negative uptime means it is not known; time is then counted from when this object was
    // made.
    return uptimeMs >= 0 ? uptimeMs : fallbackClock.elapsed();
}

bool ResetGuard::budgetOn() const
{
    return current.resetBudget > 0 && current.resetWindowHours > 0;
}

qint64 ResetGuard::windowMs() const
{
    return budgetOn() ? current.resetWindowHours * hourMs : 0;
}

bool ResetGuard::start()
{
    // Read afresh here, because refresh() asks for it only while it is empty.
    bootId = sources.bootId();
    refresh();
    QString problem;
    if (!ledger.load(folder, &problem))
        ledgerUnreadable(problem);
    // Repeated because refresh() noted this boot before the ledger was loaded.
    ledger.noteBoot(bootId, monotonicMs());

    bool found = false;
    ResetRecord left;
    problem.clear();
    if (ResetRecord::load(folder, &left, &problem)) {
        BoardReset reset;
        const bool otherBoot = BoardReset::fromRecord(left, bootId, uptimeMs, wallNow, &reset);
        // An asked reboot is told apart first: it is counted in the ledger like a board reset, but
        // journaled in its own words, not announced through boardResetFound(), and leaves the
        // return value false.
        if (left.rebootAsked) {
            if (otherBoot) {
                // Built from the record's own fields alone, so a record that could not be removed
                // and is read again gives an equal entry and is not counted twice.
                ResetLedger::Reset entry;
                entry.bootId = left.bootId;
                entry.uptimeMs = left.uptimeMs;
                entry.at = left.since;
                if (!ledger.resets().contains(entry))
                    ledger.addReset(entry);
                bootCause = BootCause::OrderlyReboot;
                bootCauseAt = left.since;
                QString why = left.why;
                if (!left.evidence.isEmpty())
                    why += QStringLiteral("; ") + left.evidence;
                // A reset of the machine, as the day's timeline marks them.
                emit journalEvent(
                    tr("Tarvelle Monitor rebooted this computer in order at %1: %2")
                        .arg(clockText(left.since), why),
                    QStringLiteral("reset"),
                    {{QStringLiteral("at"), left.since.isValid()
                                                ? EventJournal::timestamp(left.since.toLocalTime())
                                                : QString()},
                     {QStringLiteral("cause"), QStringLiteral("orderly_reboot")}});
            }
            // In this boot the reboot never came; a failure goes on from
            // the start of the ladder.
            QString error;
            // Removed in either case: after the reboot it has been counted, and without one it
            // must not be counted at some later boot.
            if (!ResetRecord::remove(folder, &error))
                emit journalEvent(error);
        } else if (otherBoot) {
            ResetLedger::Reset entry;
            entry.bootId = left.bootId;
            // Places the reset at the end of the silence: withholding from 3,600,000 ms of uptime
            // for 300 s gives 3,900,000 ms in that boot.
            entry.uptimeMs = left.uptimeMs + reset.withheldSeconds * 1000;
            entry.at = reset.resetAbout.isValid() ? reset.resetAbout : left.since;
            entry.uncertain = reset.uncertain;
            // Counted once, even if the record could not be removed last time.
            if (!ledger.resets().contains(entry))
                ledger.addReset(entry);
            QString error;
            if (!ResetRecord::remove(folder, &error))
                emit journalEvent(error);
            emit journalEvent(reset.journalText(wallNow), QStringLiteral("reset"),
                              {{QStringLiteral("at"),
                                reset.resetAbout.isValid()
                                    ? EventJournal::timestamp(reset.resetAbout.toLocalTime())
                                    : QString()}});
            emit boardResetFound(reset);
            bootCause = BootCause::BoardReset;
            bootCauseAt = entry.at;
            found = true;
        } else {
            // The program restarted in this boot: the withholding may go on.
            record = left;
            // The situation is still idle at this point. If the next verdict withholds,
            // openRecord() keeps the old start; if it leads anywhere else, enter() closes the
            // record.
            recordOpen = true;
        }
    } else if (!problem.isEmpty()) {
        // It was written while heartbeats were withheld: most likely the
        // board reset the computer since. Counted, as uncertain, at this
        // boot's start.
        ResetLedger::Reset entry;
        entry.bootId = bootId;
        // The wall clock less the uptime: at 10:30 with 30 minutes of uptime, the reset is put at
        // 10:00. Without an uptime the present time has to do.
        entry.at = uptimeMs >= 0 && wallNow.isValid() ? wallNow.addMSecs(-uptimeMs) : wallNow;
        entry.uncertain = true;
        ledger.addReset(entry);
        bootCause = BootCause::BoardReset;
        bootCauseAt = entry.at;
        // Removed so that the next start does not count the same record once more.
        ResetRecord::remove(folder);
        emit journalEvent(
            tr("An unreadable withholding record was removed and counted as an uncertain reset: %1")
                .arg(problem));
    }
    // Old entries are dropped and the ledger saved after all branches, so that a reset found above
    // is on disk before checks go on.
    ledger.forgetOlderThan(windowMs());
    saveLedger();
    emit changed();
    return found;
}

// A ledger that cannot be read may have held the resets that spent the
// budget: starting it empty would let a check that keeps failing reset the
// computer again and again. The budget counts as spent instead, by as many
// uncertain resets as it allows, which age and re-arm as any others; the
// file is kept aside for whoever wants to see what happened to it.
void ResetGuard::ledgerUnreadable(const QString &problem)
{
    const QString path = ResetLedger::filePath(folder);
    const QString aside = path + QStringLiteral(".unreadable");
    // QFile::rename() does not overwrite, so a file kept from an earlier failure has to go first.
    QFile::remove(aside);
    const QString kept = QFile::rename(path, aside) ? tr("; kept as %1").arg(aside) : QString();
    if (!budgetOn()) {
        emit journalEvent(
            tr("The reset ledger could not be read and starts empty: %1%2").arg(problem, kept));
        return;
    }
    // Makes the status say why the budget is spent instead of giving a count of resets nobody saw;
    // cleared at the re-arm.
    ledgerProblem = problem;
    // A budget of 3 gets three entries, which is just enough for isBudgetSpent(). All bear the
    // same time and uptime.
    for (int i = 0; i < current.resetBudget; ++i) {
        ResetLedger::Reset assumed;
        assumed.bootId = bootId;
        assumed.uptimeMs = monotonicMs();
        assumed.at = wallNow;
        assumed.uncertain = true;
        ledger.addReset(assumed);
    }
    qWarning().noquote() << tr("The reset ledger could not be read: %1").arg(problem);
    emit journalEvent(tr("The reset ledger could not be read: %1%2; the reset budget counts as "
                         "spent (%3 assumed), so failing checks do not withhold heartbeats "
                         "until it re-arms")
                          .arg(problem, kept, resetsText(current.resetBudget)));
}

ResetGuard::Verdict ResetGuard::checkFailed(const QString &why)
{
    refresh();
    // Withholding again for the same words says what it said: its text is
    // made of them alone, and is not formatted twice a tick to be compared.
    const bool sameWithholding = state == Situation::Withholding && why == failWhy;
    const Situation stateBefore = state;
    const QString statusBefore = sameWithholding ? QString() : statusText();
    const QString budgetBefore = budgetText();
    checking = true;
    // Set before decide() and enter(), which pass it to the ladder and write it into the record
    // and the journal.
    failWhy = why;
    // A failure breaks the run of passing checks; the time towards the re-arm starts again from
    // zero.
    passingSinceMs = -1;
    if (state == Situation::Idle)
        rehearsedWithholding = false;
    enter(decide());
    const bool statusSame =
        state == stateBefore && (sameWithholding || statusText() == statusBefore);
    if (!statusSame || budgetText() != budgetBefore)
        emit changed();
    // Withholding is the one situation that stops heartbeats; in all the others the board is fed
    // although the check failed.
    return state == Situation::Withholding ? Verdict::Withhold : Verdict::Feed;
}

ResetGuard::Situation ResetGuard::decide()
{
    // Comes before any call to the ladder: during the hold-off not even the repair is run, and no
    // episode begins.
    if (isHoldingOff())
        return Situation::HoldOff;
    // Tested before report-only, so a spent budget decides when both apply. The ladder's answer is
    // not used here: heartbeats go on even when it has nothing left to try.
    if (isBudgetSpent()) {
        ladder->failed(failWhy, RecoveryLadder::Mode::FirstStepOnly);
        return Situation::BudgetSpent;
    }
    if (current.reportOnly) {
        // The ladder is told of every failure, so its rehearsal moves on; the flag on the right
        // keeps the line about withholding to one per rehearsal.
        if (!ladder->failed(failWhy, RecoveryLadder::Mode::Rehearse) && !rehearsedWithholding) {
            rehearsedWithholding = true;
            emit journalEvent(tr("Report only: would withhold heartbeats: %1").arg(failWhy));
        }
        return Situation::ReportOnly;
    }
    // False means that no step is running or being verified and only withholding is left.
    if (!ladder->failed(failWhy, RecoveryLadder::Mode::Act)) {
        // The reboot asked never came: the board counts the user's period
        // again before it resets the computer.
        if (intentOpen && restoreBoardPeriod)
            restoreBoardPeriod();
        return Situation::Withholding;
    }
    return ladder->step() == RecoveryLadder::Step::Repair ? Situation::Repairing
                                                          : Situation::Recovering;
}

void ResetGuard::enter(Situation next)
{
    const Situation previous = state;
    // Heartbeats resume in every other situation, pending included. A record left on disk would be
    // read as a board reset at the next boot.
    if (next != Situation::Withholding && recordOpen)
        closeRecord();
    // Set before the journal lines below, because statusText() words itself by the current state.
    state = next;
    if (next == Situation::Withholding) {
        // Called on each failing check while withholding, and does nothing after the first unless
        // the period changed. The record is written before the disk sync is asked for.
        openRecord();
        if (previous != Situation::Withholding)
            diskSync->start();
        return;
    }
    // The lines below mark a change of situation; a check that goes on failing in the same one
    // adds nothing to the journal.
    if (next == previous)
        return;
    switch (next) {
    case Situation::HoldOff:
        emit journalEvent(tr("Checks fail during the hold-off after boot (%1); they count from %2, "
                             "heartbeats continue until then")
                              .arg(failWhy, clockText(checksCountFrom())));
        break;
    case Situation::BudgetSpent:
        emit journalEvent(statusText() + QStringLiteral(" (") + failWhy + QLatin1Char(')'));
        // The journal gets its line at each entry into this situation, the notice goes out once
        // until the budget has room again or is re-armed.
        if (!spentAnnounced) {
            spentAnnounced = true;
            emit budgetSpentNotice(statusText());
        }
        break;
    case Situation::ReportOnly:
        break;
    case Situation::Idle:
        // Reads the rehearsal flag, which is why checkPassed() and checksStopped() clear it after
        // enter() and not before.
        if (previous == Situation::ReportOnly && rehearsedWithholding)
            emit journalEvent(tr("Report only: checks pass again; heartbeats would resume"));
        break;
    case Situation::Repairing:
    case Situation::Recovering:
    case Situation::Withholding:
        break;
    case Situation::Pending:
        emit journalEvent(statusText());
        break;
    }
}

ResetGuard::Verdict ResetGuard::checkPassed()
{
    refresh();
    const auto before = std::make_tuple(state, statusText(), budgetText());
    checking = true;
    failWhy.clear();
    // Ends the ladder's episode, so that the next failure starts again at the gentlest step.
    ladder->passed();
    enter(Situation::Idle);
    rehearsedWithholding = false;
    // The first pass after a failure starts the run; later ones leave its start alone.
    if (passingSinceMs < 0)
        passingSinceMs = monotonicMs();
    const qint64 passingMs = monotonicMs() - passingSinceMs;
    // With a re-arm after 60 minutes and a first pass at 1,000,000 ms, the first pass at or after
    // 4,600,000 ms clears the ledger. Resets are cleared even if the budget was not spent.
    if (!ledger.resets().isEmpty() && passingMs >= current.rearmAfterMinutes * minuteMs) {
        // Counted before they are cleared, for the journal line.
        const int forgotten = ledger.resets().size();
        ledger.clearResets();
        ledger.forgetOlderThan(windowMs());
        saveLedger();
        spentAnnounced = false;
        ledgerProblem.clear();
        emit journalEvent(
            tr("Reset budget re-armed after %1 of passing checks (%2 forgotten)")
                .arg(BoardReset::durationText(passingMs / 1000), resetsText(forgotten)));
    }
    if (before != std::make_tuple(state, statusText(), budgetText()))
        emit changed();
    return Verdict::Feed;
}

ResetGuard::Verdict ResetGuard::checkPending(const QString &which)
{
    // With nothing wrong so far, a check not judged yet counts as a pass, and the run towards the
    // re-arm goes on.
    if (state == Situation::Idle)
        return checkPassed();
    refresh();
    const auto before = std::make_tuple(state, statusText(), budgetText());
    checking = true;
    passingSinceMs = -1;
    // Only withholding needs a word of its own: every other situation goes
    // on as it was, and says so.
    if (state == Situation::Withholding || state == Situation::Pending) {
        // Set before enter(), whose journal line names it. The ladder is not told, so its episode
        // stays where it was and the next failure goes on from there.
        pendingWhich = which;
        enter(Situation::Pending);
    }
    if (before != std::make_tuple(state, statusText(), budgetText()))
        emit changed();
    return Verdict::Feed;
}

void ResetGuard::checksStopped()
{
    refresh();
    const auto before = std::make_tuple(state, statusText(), budgetText());
    // Without checks there is nothing to hold off, so the idle status stops naming the time from
    // which they count.
    checking = false;
    failWhy.clear();
    passingSinceMs = -1;
    ladder->stop();
    enter(Situation::Idle); // also drops a record from before a restart
    rehearsedWithholding = false;
    if (before != std::make_tuple(state, statusText(), budgetText()))
        emit changed();
}

void ResetGuard::stopInOrder()
{
    refresh();
    // The stop an orderly reboot brings keeps its intent for the next start.
    if (recordOpen && !intentOpen)
        closeRecord();
    saveLedger();
}

void ResetGuard::openRecord()
{
    // Changing the period from 5 to 10 minutes rewrites the record with 10 but keeps its time,
    // uptime and reason; with the same period nothing is written.
    if (recordOpen) {
        // One already open, from before a restart of the program in this
        // boot, or the period changed: its start stays.
        if (record.periodMinutes == periodMinutes)
            return;
        record.periodMinutes = periodMinutes;
    } else {
        intentOpen = false; // a reboot asked that never came: this record replaces it
        record = ResetRecord();
        record.bootId = bootId;
        record.uptimeMs = monotonicMs();
        record.since = wallNow;
        record.periodMinutes = periodMinutes;
        record.why = failWhy;
    }
    // Set even if the write below fails: the failure is journaled once, and later failing checks
    // do not try again on each round.
    recordOpen = true;
    QString error;
    if (!record.save(folder, &error))
        emit journalEvent(tr("The withholding record could not be written: %1").arg(error));
    // How long this boot has lasted so far is what a reset's age starts from.
    saveLedger();
}

void ResetGuard::closeRecord()
{
    // Cleared whether or not the file can be removed, so a failing removal is not repeated at
    // every check.
    recordOpen = false;
    QString error;
    if (!ResetRecord::remove(folder, &error))
        emit journalEvent(tr("The withholding record could not be removed: %1").arg(error));
}

void ResetGuard::saveLedger()
{
    QString error;
    // A failed write is journaled and no more; the resets held in memory still count for the
    // budget in this run.
    if (!ledger.save(folder, &error))
        emit journalEvent(tr("The reset ledger could not be written: %1").arg(error));
}

bool ResetGuard::isWarning() const
{
    return state != Situation::Idle;
}

int ResetGuard::resetsCounted() const
{
    return ledger.resetsWithin(windowMs()).size();
}

int ResetGuard::budgetLeft() const
{
    // -1 stands for no budget. The floor at zero matters when the budget is lowered: three resets
    // counted against a budget of two leave 0, not -1.
    return budgetOn() ? qMax(0, current.resetBudget - resetsCounted()) : -1;
}

bool ResetGuard::isBudgetSpent() const
{
    return budgetOn() && resetsCounted() >= current.resetBudget;
}

bool ResetGuard::isHoldingOff() const
{
    // An unknown uptime means no hold-off, since its end could not be told. With 10 minutes,
    // 599,999 ms still holds off and 600,000 ms does not.
    return current.holdOffMinutes > 0 && uptimeMs >= 0 &&
           uptimeMs < current.holdOffMinutes * minuteMs;
}

QDateTime ResetGuard::checksCountFrom() const
{
    if (uptimeMs < 0 || !wallNow.isValid())
        return QDateTime();
    // At 12:03 with 3 minutes of uptime and a hold-off of 10 minutes this gives 12:10.
    return wallNow.addMSecs(current.holdOffMinutes * minuteMs - uptimeMs);
}

QString ResetGuard::clockText(const QDateTime &at) const
{
    return BoardReset::clockText(at, wallNow);
}

QString ResetGuard::statusText() const
{
    // Formatted only in the states that say them: a passing check, the
    // common case, says nothing and is compared on every check.
    const auto holdOff = [this] {
        return tr("Checks count from %1 (%2 after boot)")
            .arg(clockText(checksCountFrom()),
                 BoardReset::durationText(current.holdOffMinutes * 60));
    };
    const auto spent = [this] {
        const QVector<ResetLedger::Reset> counted = ledger.resetsWithin(windowMs());
        // "since" comes from the first entry, so the text rests on the order in which the ledger
        // returns them.
        const QString since = counted.isEmpty() || !counted.first().at.isValid()
                                  ? QString()
                                  : tr(" since %1").arg(clockText(counted.first().at));
        if (!ledgerProblem.isEmpty())
            return tr("Reset budget counted as spent: the reset ledger could not be read");
        return tr("Reset budget spent: %1%2").arg(resetsText(counted.size()), since);
    };
    switch (state) {
    case Situation::Idle:
        // Passing checks during the hold-off show this too, so people learn that a failure would
        // not count yet.
        if (checking && isHoldingOff())
            return holdOff();
        // A spent budget stays visible while checks pass, with what it takes to re-arm it.
        if (isBudgetSpent())
            return spent() + tr("; re-armed after %1 of passing checks")
                                 .arg(BoardReset::durationText(current.rearmAfterMinutes * 60));
        return QString();
    case Situation::HoldOff:
        return holdOff() + tr("; heartbeats continue until then: %1").arg(failWhy);
    case Situation::Repairing:
    case Situation::Recovering:
        return ladder->statusText();
    case Situation::ReportOnly:
        // Until the rehearsal gets as far as withholding, the ladder's own words say which step it
        // is at.
        if (!rehearsedWithholding && !ladder->statusText().isEmpty())
            return ladder->statusText();
        return tr("Report only: would withhold heartbeats: %1").arg(failWhy);
    case Situation::BudgetSpent:
        return spent() + tr("; heartbeats continue");
    case Situation::Withholding:
        return tr("Withholding heartbeats: %1").arg(failWhy);
    case Situation::Pending:
        return tr("Heartbeats continue until %1 is judged again").arg(pendingWhich);
    }
    return QString();
}

QString ResetGuard::budgetText() const
{
    const QVector<ResetLedger::Reset> counted = ledger.resetsWithin(windowMs());
    // Without a budget the line is left out when there is nothing to count; with one, having no
    // resets is worth saying.
    if (counted.isEmpty() && !budgetOn())
        return QString();
    const QString since = counted.isEmpty() || !counted.first().at.isValid()
                              ? QString()
                              : tr(" since %1").arg(clockText(counted.first().at));
    const QString count = counted.isEmpty()
                              ? tr("No resets counted")
                              : tr("%1 counted%2").arg(resetsText(counted.size()), since);
    if (!budgetOn())
        return counted.isEmpty() ? QString() : count;
    // Two resets against a budget of three read "2 resets counted", the time of the first if it is
    // known, then "1 left".
    return tr("%1, %2 left").arg(count).arg(budgetLeft());
}
