/*
 * Takes one step after another against failing checks, from the repair command up to withholding
 * heartbeats, and skips steps that cannot be taken. Each failing check calls failed(), which
 * begins at most one step; the step ends in stepDone(), directly or through a signal or timer, and
 * that may open a window in which the checks have time to pass. passed() ends the episode, and the
 * next failure starts again from the bottom. The phase decides whether a failure may begin a step,
 * and the mode whether steps are taken or only rehearsed.
 */
#include "core/resetguard/recoveryladder.h"

#include "core/board/boardreset.h"
#include "core/resetguard/networkreapply.h"
#include "core/resetguard/orderlyreboot.h"
#include "core/resetguard/repaircommand.h"

#include <tuple>

namespace
{
// Rounds up, so that part of a second never reads as none: 1 ms gives 1, 1500 ms gives 2, and 2000
// ms still gives 2.
QString seconds(int ms)
{
    return BoardReset::durationText((ms + 999) / 1000);
}
} // namespace

QString RecoveryLadder::stepKey(Step step)
{
    switch (step) {
    case Step::Repair:
        return QStringLiteral("repair");
    case Step::NetworkReapply:
        return QStringLiteral("network_reapply");
    case Step::PowerCycle:
        return QStringLiteral("power_cycle");
    case Step::OrderlyReboot:
        return QStringLiteral("orderly_reboot");
    case Step::Withhold:
        return QStringLiteral("withhold");
    }
    return QString();
}

bool RecoveryLadder::Settings::operator==(const Settings &other) const
{
    // Both sides go through one list, so a setting is compared only if it stands here; one left
    // out could change without the two counting as different.
    const auto fields = [](const Settings &s) {
        return std::make_tuple(s.repairVerifyMs, s.networkReapply, s.reapplyVerifyMs,
                               s.reapplyCallTimeoutMs, s.powerCycleChannel, s.powerCycleHoldMs,
                               s.powerCycleWaitMs, s.orderlyReboot, s.rebootVerifyMs);
    };
    return fields(*this) == fields(other);
}

RecoveryLadder::RecoveryLadder(RepairCommand *repair, OrderlyReboot *reboot,
                               std::function<QDateTime()> now, QObject *parent)
    : QObject(parent), repair(repair), reboot(reboot), now(std::move(now))
{
    verifyTimer.setSingleShot(true);
    holdTimer.setSingleShot(true);
    connect(&verifyTimer, &QTimer::timeout, this, &RecoveryLadder::verifyWindowOver);
    // This timer only tells when the hold is over; it does not release the channel itself. The
    // wait for the device to come back starts here, after the hold: 5000 ms held and 60000 ms of
    // wait end 65 seconds after the channel was set.
    connect(&holdTimer, &QTimer::timeout, this, [this] {
        const int channel = current.powerCycleChannel;
        stepDone(Step::PowerCycle, true,
                 tr("Power-cycle: channel %1 released after %2")
                     .arg(channel)
                     .arg(seconds(current.powerCycleHoldMs)),
                 current.powerCycleWaitMs);
    });
    // Passed on as performed whatever the result, so a command that ended badly gets its verify
    // window too. The journal line is written here, and the empty text keeps stepDone() from
    // writing a second one.
    connect(repair, &RepairCommand::finished, this, [this](const RepairCommand::Result &result) {
        const QString outcome = RepairCommand::describe(result);
        emit journalEvent(tr("Repair command %1 %2").arg(this->repair->commandText(), outcome));
        lastOutcome = outcome;
        stepDone(Step::Repair, true, QString(), current.repairVerifyMs);
    });
    connect(reboot, &OrderlyReboot::progress, this, &RecoveryLadder::journalEvent);
    connect(reboot, &OrderlyReboot::finished, this, [this](bool asked, const QString &text) {
        stepDone(Step::OrderlyReboot, asked, tr("Orderly reboot: %1").arg(text),
                 current.rebootVerifyMs);
    });
}

void RecoveryLadder::setSettings(const Settings &settings)
{
    current = settings;
}

void RecoveryLadder::setNetworkReapply(NetworkReapply *replacement)
{
    // The old object is owned here. Deleting it also ends its connection, so a late answer of its
    // own cannot reach stepDone().
    delete reapply;
    reapply = replacement;
    if (!reapply)
        return;
    reapply->setParent(this);
    connect(reapply, &NetworkReapply::finished, this,
            [this](bool done, const QString &device, const QString &text) {
                // Stored before stepDone() is called, since stepName() puts the device into the
                // list of what was tried.
                reapplyDevice = device;
                if (mode == Mode::Rehearse) {
                    emit journalEvent(
                        done ? tr("Report only: would reapply %1: %2").arg(device, why)
                             : tr("Report only: would reapply the network, but %1").arg(text));
                    stepDone(Step::NetworkReapply, false, QString(), current.reapplyVerifyMs);
                    return;
                }
                stepDone(Step::NetworkReapply, done, tr("Network reapply: %1").arg(text),
                         current.reapplyVerifyMs);
            });
}

bool RecoveryLadder::available(Step step) const
{
    switch (step) {
    case Step::Repair:
        return repair->hasCommand();
    case Step::NetworkReapply:
        return current.networkReapply && reapply && reapply->isAvailable();
    case Step::PowerCycle:
        // Any channel but 3 or 4, a hold of zero or less, or no pulse function turns the step off.
        return (current.powerCycleChannel == 3 || current.powerCycleChannel == 4) &&
               current.powerCycleHoldMs > 0 && bool(pulseChannel);
    case Step::OrderlyReboot:
        return current.orderlyReboot && reboot->isAvailable();
    case Step::Withhold:
        return true;
    }
    return false;
}

// Returns false only when the ladder is used up and nothing but withholding is left. True means
// that a step was just begun, is running or has its window open, or that the mode allows no
// further step. A rehearsal reaches the same false, but without the count and the signal.
bool RecoveryLadder::failed(const QString &failWhy, Mode nextMode)
{
    why = failWhy;
    // Into or out of report-only: what was rehearsed was not done, and
    // what was done is not to be rehearsed; the ladder starts over.
    if (episode && (mode == Mode::Rehearse) != (nextMode == Mode::Rehearse))
        stop();
    if (!episode) {
        episode = true;
        anyStep = false;
        phase = Phase::Between;
        currentStep = Step::Repair;
        tried.clear();
        reapplyDevice.clear();
        lastOutcome.clear();
    }
    mode = nextMode;
    switch (phase) {
    case Phase::Running:
    case Phase::Verifying:
        return true;
    case Phase::Exhausted:
        return false;
    case Phase::Stopped:
        // In this mode a stopped ladder stays stopped; any other mode lets it go on from where it
        // stood.
        if (mode == Mode::FirstStepOnly)
            return true;
        phase = Phase::Between;
        break;
    case Phase::Between:
        break;
    }
    // The next step that can be taken here; the first is skipped over too
    // when it cannot.
    int next = anyStep ? int(currentStep) + 1 : 0;
    // Withhold bounds the search, so it always ends. With no repair command set and the reapply
    // turned off, for example, the first failure goes straight to the power-cycle, if that is
    // available.
    while (next < int(Step::Withhold) && !available(Step(next)))
        ++next;
    // Only the lowest place on the ladder counts as the first step here. Where the repair command
    // is missing, the search has already moved past it, and this mode then takes nothing rather
    // than, say, a reboot in its stead.
    if (mode == Mode::FirstStepOnly && (next != 0 || anyStep)) {
        phase = Phase::Stopped;
        return true;
    }
    currentStep = Step(next);
    anyStep = true;
    if (currentStep == Step::Withhold) {
        phase = Phase::Exhausted;
        if (mode == Mode::Act) {
            ++counts[size_t(Step::Withhold)];
            emit stepTaken(Step::Withhold);
        }
        return false;
    }
    begin(currentStep);
    // A step that ended at once leaves room for the next at the next check.
    return true;
}

void RecoveryLadder::begin(Step step)
{
    // Set before the step starts, since a step may end within the call, as a reboot does whose
    // intent record cannot be written; stepDone() takes a result as the current step's only in
    // this phase.
    phase = Phase::Running;
    if (mode == Mode::Rehearse) {
        rehearse(step);
        return;
    }
    ++counts[size_t(step)];
    emit stepTaken(step);
    act(step);
}

void RecoveryLadder::act(Step step)
{
    switch (step) {
    case Step::Repair:
        // Still running from an earlier episode: this one waits for it.
        if (repair->isRunning())
            return;
        emit journalEvent(tr("Checks fail (%1): running the repair command %2 (time limit %3)")
                              .arg(why, repair->commandText(), seconds(repair->timeLimitMs())));
        if (!repair->start())
            stepDone(step, false, QString(), 0);
        return;
    case Step::NetworkReapply:
        emit journalEvent(
            tr("Checks fail (%1): reapplying the connection of the default route").arg(why));
        reapply->start(false, current.reapplyCallTimeoutMs);
        return;
    case Step::PowerCycle:
        emit journalEvent(
            tr("Checks fail (%1): power-cycling channel %2: set, held %3, released, "
               "then %4 to come back")
                .arg(why)
                .arg(current.powerCycleChannel)
                .arg(seconds(current.powerCycleHoldMs), seconds(current.powerCycleWaitMs)));
        pulseChannel(current.powerCycleChannel, current.powerCycleHoldMs);
        holdTimer.start(current.powerCycleHoldMs);
        return;
    case Step::OrderlyReboot:
        emit journalEvent(
            tr("Checks fail (%1): rebooting in order%2")
                .arg(why, tried.isEmpty() ? QString()
                                          : QStringLiteral(" (") + evidence() + QLatin1Char(')')));
        reboot->start(why, evidence());
        return;
    case Step::Withhold:
        return;
    }
}

void RecoveryLadder::rehearse(Step step)
{
    switch (step) {
    case Step::Repair:
        emit journalEvent(
            tr("Report only: would run the repair command %1: %2").arg(repair->commandText(), why));
        break;
    case Step::NetworkReapply:
        // The device is looked up, and nothing reapplied.
        reapply->start(true, current.reapplyCallTimeoutMs);
        return;
    case Step::PowerCycle:
        emit journalEvent(tr("Report only: would power-cycle channel %1 (held %2): %3")
                              .arg(current.powerCycleChannel)
                              .arg(seconds(current.powerCycleHoldMs), why));
        break;
    case Step::OrderlyReboot:
        emit journalEvent(tr("Report only: would reboot in order, the board's period at %1 min "
                             "first: %2")
                              .arg(OrderlyReboot::longestPeriodMinutes)
                              .arg(why));
        break;
    case Step::Withhold:
        return;
    }
    // Reported as not performed, yet with the step's verify time, so that the next rehearsed step
    // comes no sooner than that. The reapply has returned above and ends through its own signal.
    stepDone(step, false, QString(), verifyMsOf(step));
}

int RecoveryLadder::verifyMsOf(Step step) const
{
    switch (step) {
    case Step::Repair:
        return current.repairVerifyMs;
    case Step::NetworkReapply:
        return current.reapplyVerifyMs;
    case Step::PowerCycle:
        return current.powerCycleWaitMs;
    case Step::OrderlyReboot:
        return current.rebootVerifyMs;
    case Step::Withhold:
        return 0;
    }
    return 0;
}

void RecoveryLadder::stepDone(Step step, bool performed, const QString &text, int verifyMs)
{
    if (step == Step::NetworkReapply)
        lastOutcome = text;
    // A step that outlived its episode (checks passed meanwhile) only says
    // how it ended.
    if (!episode || currentStep != step || phase != Phase::Running) {
        if (!text.isEmpty())
            emit journalEvent(text);
        return;
    }
    // Noted when the step ends, before the checks have had their say; if they then pass, the next
    // episode clears the list. A repair that ran and a reapply that got no answer leave "the
    // repair command did not help" and "network reapply failed".
    if (mode != Mode::Rehearse)
        tried << (performed ? tr("%1 did not help") : tr("%1 failed")).arg(stepName(step));
    // A step that failed, or one with a verify time of 0, gets no window: the next failing check
    // may take the next step.
    if (performed && verifyMs > 0) {
        phase = Phase::Verifying;
        // This time is for the texts; the timer is what ends the window. Without a clock function
        // it stays null.
        windowEnds = now ? now().addMSecs(verifyMs) : QDateTime();
        verifyTimer.start(verifyMs);
        if (!text.isEmpty())
            emit journalEvent(
                tr("%1; checks have until %2 to pass").arg(text, clockText(windowEnds)));
    } else {
        phase = Phase::Between;
        if (!text.isEmpty())
            emit journalEvent(text);
    }
    // A rehearsed step comes in as not performed and so went through the branch above; its window
    // is opened here all the same.
    if (mode == Mode::Rehearse && verifyMs > 0) {
        phase = Phase::Verifying;
        windowEnds = now ? now().addMSecs(verifyMs) : QDateTime();
        verifyTimer.start(verifyMs);
    }
    // Whatever was seen before a step that was taken says nothing of the
    // machine since: only failures from here on take the next step. A step
    // that failed or was only rehearsed changed nothing; what was seen stands.
    if (performed && mode != Mode::Rehearse)
        emit freshFailureWindow();
    emit changed();
}

void RecoveryLadder::verifyWindowOver()
{
    if (phase != Phase::Verifying)
        return;
    // No step is taken here. The phase only lets the next failed() move on, so checks that pass
    // from now on still end the episode without one.
    phase = Phase::Between;
    emit changed();
}

void RecoveryLadder::passed()
{
    if (!episode)
        return;
    // The credit goes to the last step begun, even if it is still running or its window is open.
    // Rehearsals, the first-step-only mode and withholding get no such line.
    if (mode == Mode::Act && anyStep && currentStep != Step::Withhold)
        emit journalEvent(tr("Recovered by %1 at %2")
                              .arg(stepName(currentStep), clockText(now ? now() : QDateTime())));
    stop();
}

void RecoveryLadder::stop()
{
    episode = false;
    anyStep = false;
    // The last step, the list of what was tried and the last outcome stay until failed() opens a
    // new episode. A repair command or a reapply under way is not cancelled; its result then
    // reaches stepDone() as a late one.
    phase = Phase::Between;
    verifyTimer.stop();
    // A channel held for a power-cycle stays held until its release: the
    // pulse releases it on its own.
    holdTimer.stop();
}

QString RecoveryLadder::stepName(Step step) const
{
    switch (step) {
    case Step::Repair:
        return tr("the repair command");
    case Step::NetworkReapply:
        return reapplyDevice.isEmpty() ? tr("network reapply")
                                       : tr("network reapply of %1").arg(reapplyDevice);
    case Step::PowerCycle:
        return tr("power-cycling channel %1").arg(current.powerCycleChannel);
    case Step::OrderlyReboot:
        return tr("the orderly reboot");
    case Step::Withhold:
        return tr("withholding heartbeats");
    }
    return QString();
}

QString RecoveryLadder::clockText(const QDateTime &at) const
{
    return BoardReset::clockText(at, now ? now() : at);
}

// An empty text stands for no episode or no step begun yet, and also for the Stopped and Exhausted
// phases.
QString RecoveryLadder::statusText() const
{
    if (!episode || !anyStep)
        return QString();
    switch (phase) {
    case Phase::Running:
        if (mode == Mode::Rehearse)
            return tr("Report only: finding what %1 would do: %2").arg(stepName(currentStep), why);
        switch (currentStep) {
        case Step::Repair:
            return tr("Running the repair command; heartbeats continue until it ends: %1").arg(why);
        case Step::NetworkReapply:
            return tr("Reapplying the network connection; heartbeats continue: %1").arg(why);
        case Step::PowerCycle:
            return tr("Power-cycling channel %1; heartbeats continue: %2")
                .arg(current.powerCycleChannel)
                .arg(why);
        case Step::OrderlyReboot:
            return tr("Rebooting in order; heartbeats continue: %1").arg(why);
        case Step::Withhold:
            break;
        }
        break;
    case Phase::Verifying:
        if (mode == Mode::Rehearse)
            return tr("Report only: after %1 (not taken), checks have until %2 to pass: %3")
                .arg(stepName(currentStep), clockText(windowEnds), why);
        return tr("After %1, checks have until %2 to pass; heartbeats continue: %3")
            .arg(stepName(currentStep), clockText(windowEnds), why);
    case Phase::Between:
        if (mode == Mode::Rehearse)
            return tr("Report only: after %1 (not taken), the next failing check would take the "
                      "next step: %2")
                .arg(stepName(currentStep), why);
        if (currentStep == Step::Repair)
            return tr("Repair command ended (%1); heartbeats continue until the next check: %2")
                .arg(lastOutcome, why);
        return tr("After %1, the next failing check takes the next step: %2")
            .arg(stepName(currentStep), why);
    case Phase::Stopped:
    case Phase::Exhausted:
        break;
    }
    return QString();
}
