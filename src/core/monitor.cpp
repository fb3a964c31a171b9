#include "core/monitor.h"

#include "core/checks/appregistry.h"
#include "core/checks/check.h"
#include "core/checks/checkset.h"
#include "core/checks/pingcheck.h"

#include "core/board/boardlink.h"
#include "core/board/boardrequest.h"
#include "core/board/portwatcher.h"
#include "core/board/pulsescheduler.h"
#include "core/exports/metricscollector.h"
#include "core/journal/eventjournal.h"
#include "core/platform/platform.h"
#include "core/resetguard/orderlyreboot.h"
#include "core/sleep/sleeppause.h"
#include "core/sleep/sleepwatcher.h"
#include "core/state/protectionnotifier.h"

#include <QFileInfo>
#include <QSerialPort>
#include <QTimer>
#include <QtGlobal>

#include <algorithm>

namespace
{
// How long the orderly stop waits for the worker beyond its own budget: a
// few transactions, well inside a service manager's stop timeout.
constexpr int drainBoundMs = 5000;

// Boots and ages are the platform's; the times people read, the monitor's clock.
ResetGuard::Sources guardSources(const Platform &platform, const Monitor::Options &options)
{
    ResetGuard::Sources sources = ResetGuard::Sources::of(platform);
    if (options.clock)
        sources.now = options.clock;
    return sources;
}
} // namespace

Monitor::Monitor(const Platform &platform, EventJournal *journal, QObject *parent)
    : Monitor(platform, Options(), journal, parent)
{
}

Monitor::Monitor(const Platform &platform, const Options &options, EventJournal *journal,
                 QObject *parent)
    : QObject(parent), system(&platform),
      eventJournal(journal ? journal : new EventJournal(platform.stateFolder())),
      boardLink(new BoardLink(platform, this)), heartbeat(new Heartbeat(boardLink, platform, this)),
      linkState(new LinkState(platform, this)),
      protectionNotifier(new ProtectionNotifier(linkState, this)),
      channelPulses(new PulseScheduler(this)),
      guard(new ResetGuard(QFileInfo(eventJournal->filePath()).absolutePath(),
                           guardSources(platform, options), this)),
      checkSet(new CheckSet(this)), collector(new MetricsCollector(this)),
      appRegistry(new AppRegistry(this)), sleepAlive(new QTimer(this)),
      pauseMark(QFileInfo(eventJournal->filePath()).absolutePath())
{
    eventJournal->setParent(this);
    heartbeat->setInterval(options.tickMs);
    heartbeat->setCheckSet(checkSet);
    if (options.clock) {
        checkSet->setClock(options.clock);
        eventJournal->setClock(options.clock);
        linkState->setClock(options.clock);
        collector->setClock(options.clock);
        appRegistry->setClock(options.clock);
    }
    // Read before this run journals anything of its own, which would pass for
    // the previous run's last sign of life.
    previousEnding = eventJournal->previousRunEnding();
    const QVector<EventJournal::LeftSetPulse> pulses = eventJournal->pulsesLeftSet();
    for (const EventJournal::LeftSetPulse &pulse : pulses)
        leftSet.append(LeftSet{pulse, 0});

    // Before the link state's wiring: a change of state it causes then
    // shows the counters and times of the event that caused it.
    wireMetrics();
    connect(boardLink, &BoardLink::portChanged, linkState, &LinkState::portSelected);
    connect(boardLink, &BoardLink::replyReceived, this,
            [this](const QString &port, const QString &reply, qint64 ageMs) {
                linkState->replyReceived(port, ageMs);
                readReply(reply);
            });
    // The states that a routine request's usual outcome leaves as they are:
    // its repeat may wait for the next tick. An unanswered request is never
    // routine: each failure is shown as it happens.
    boardLink->setSteadyOutcome([this] {
        switch (linkState->kind()) {
        case LinkState::Kind::Answering:
            return SerialThread::Routine::Acknowledged;
        case LinkState::Kind::PortUnavailable:
            return SerialThread::Routine::OpenFails;
        default:
            return SerialThread::Routine::None;
        }
    });
    connect(boardLink, &BoardLink::noReply, linkState, &LinkState::noReply);
    connect(boardLink, &BoardLink::openFailed, this, &Monitor::openFailed);
    connect(boardLink, &BoardLink::requestFailed, this, &Monitor::requestFailed);
    connect(boardLink, &BoardLink::ended, this, &Monitor::requestEnded);
    connect(boardLink, &BoardLink::answered, this, &Monitor::requestAnswered);
    // A "~" the dropped port left means nothing for the next reply.
    connect(boardLink, &BoardLink::portDropped, this, [this] { replyScanner.reset(); });
    connect(heartbeat, &Heartbeat::heartbeatSent, linkState, &LinkState::heartbeatSubmitted);
    connect(heartbeat, &Heartbeat::heartbeatWritten, linkState, &LinkState::heartbeatWritten);
    connect(heartbeat, &Heartbeat::heartbeatWithheld, linkState, &LinkState::heartbeatWithheld);
    connect(heartbeat, &Heartbeat::heartbeatSent, this, &Monitor::ticked);
    connect(heartbeat, &Heartbeat::heartbeatWithheld, this, &Monitor::ticked);
    connect(heartbeat, &Heartbeat::checkFinished, this, &Monitor::checkFinished);
    connect(linkState, &LinkState::changed, this, &Monitor::stateMeaningChanged);
    connect(linkState, &LinkState::lastAnswerChanged, this, &Monitor::lastAnswerChanged);
    connect(protectionNotifier, &ProtectionNotifier::notify, this, &Monitor::notify);
    connect(eventJournal, &EventJournal::appended, this, &Monitor::journaled);
    // A pulse is timed from the moment its set request was written; its
    // release goes out like the user's own.
    connect(boardLink, &BoardLink::written, channelPulses, &PulseScheduler::onWritten);
    connect(boardLink, &BoardLink::ended, channelPulses, &PulseScheduler::onEnded);
    connect(channelPulses, &PulseScheduler::releaseDue, this, &Monitor::pulseEnded);
    connect(boardLink->worker(), &QThread::finished, this, &Monitor::finishShutDown);
    connect(boardLink, &BoardLink::written, this, &Monitor::leftSetReleaseWritten);
    connect(boardLink, &BoardLink::ended, this, &Monitor::leftSetReleaseEnded);
    connect(checkSet, &CheckSet::verdictChanged, this, &Monitor::checkVerdictChanged);
    wireSleepPause();
    wireResetGuard();
    wireApplications();
}

void Monitor::wireResetGuard()
{
    connect(guard, &ResetGuard::journalEvent, this,
            [this](const QString &text, const QString &kind, const QJsonObject &fields) {
                eventJournal->append(text, kind.isEmpty() ? QStringLiteral("note") : kind, fields);
            });
    connect(guard, &ResetGuard::boardResetFound, this, &Monitor::boardResetFound);
    connect(guard, &ResetGuard::budgetSpentNotice, this, &Monitor::resetBudgetSpent);
    connect(guard, &ResetGuard::changed, this, &Monitor::guardChanged);
    // Each step after the first waits for failures of its own.
    connect(guard, &ResetGuard::freshFailureWindow, this, [this] {
        checkSet->restartRuns();
        appRegistry->restartWindow();
    });
    connect(guard, &ResetGuard::recoveryStepTaken, collector, [this](RecoveryLadder::Step step) {
        collector->recoveryStepTaken(RecoveryLadder::stepKey(step));
    });
    // A power-cycle is a pulse: released at an orderly stop, and at the
    // next start if this run is killed while the channel is held.
    guard->setBoardHooks(
        [this](int channel, int holdMs) { pulseChannel(channel, holdMs, Origin::recovery()); },
        [this](int minutes, std::function<void(bool)> done) {
            sendPeriodThen(minutes, std::move(done));
        },
        [this] { sendPeriod(); });
    connect(boardLink, &BoardLink::written, this,
            [this](quint64 ticket, qint64) { periodTicketEnded(ticket, true); });
    connect(boardLink, &BoardLink::ended, this,
            [this](quint64 ticket) { periodTicketEnded(ticket, false); });
    heartbeat->setVerdict([this](bool passed, QString *why) { return judgeCheck(passed, why); });
    // Judged also while the guard still holds a failure: the application
    // that failed may be gone, and only a passing verdict closes the record
    // that would otherwise read as the board's reset at the next boot.
    heartbeat->setJudgedWithoutPing([this] {
        return appRegistry->judgesHeartbeat() || guard->situation() != ResetGuard::Situation::Idle;
    });
}

void Monitor::wireApplications()
{
    connect(appRegistry, &AppRegistry::journalEvent, this,
            [this](const QString &text) { eventJournal->append(text); });
    connect(appRegistry, &AppRegistry::changed, this, [this] {
        QVector<ExportSnapshot::App> apps;
        for (const AppRegistry::AppWatch &app : appRegistry->apps())
            apps.append(
                {app.name,
                 app.state == AppRegistry::State::Up || app.state == AppRegistry::State::Waiting,
                 app.lastKick, app.misses});
        collector->setApps(apps);
    });
}

// The one place an application's miss joins the checks' verdict: as one more
// failing check, named in the reason.
QString Monitor::applicationsFailing() const
{
    return appRegistry->withholdingWhy();
}

void Monitor::sendPeriodThen(int minutes, std::function<void(bool written)> done)
{
    const quint64 ticket = boardLink->send(BoardRequest::period(minutes));
    if (ticket == 0) {
        done(false);
        return;
    }
    periodWaits[ticket] = std::move(done);
}

void Monitor::periodTicketEnded(quint64 ticket, bool written)
{
    const auto it = periodWaits.find(ticket);
    if (it == periodWaits.end())
        return;
    const std::function<void(bool)> done = it->second;
    periodWaits.erase(it);
    done(written);
}

// logind's PrepareForShutdown: a long shutdown, a file-system check or a slow
// boot must not be cut short by a period of a few minutes.
void Monitor::shutdownComing(bool start)
{
    if (!started || stopping || !guard->settings().longestPeriodOnShutdown)
        return;
    if (start) {
        boardLink->send(BoardRequest::period(OrderlyReboot::longestPeriodMinutes));
        eventJournal->append(tr("The system is shutting down: the board's period is %1 min until "
                                "it is up again")
                                 .arg(OrderlyReboot::longestPeriodMinutes));
        return;
    }
    sendPeriod();
    eventJournal->append(
        tr("The shutdown was called off: the board's period is %1 min again").arg(period()));
}

void Monitor::setResetGuardSettings(const ResetGuard::Settings &settings)
{
    guard->setSettings(settings);
}

ResetGuard::Settings Monitor::resetGuardSettings() const
{
    return guard->settings();
}

// Every check's outcome passes here: the one place where the reset guard
// may let heartbeats go on while checks fail.
bool Monitor::judgeCheck(bool passed, QString *why)
{
    guard->setPeriod(heartbeat->period());
    const QString applications = applicationsFailing();
    if (!applications.isEmpty()) {
        *why = passed ? applications : *why + QStringLiteral("; ") + applications;
        passed = false;
    }
    if (!passed)
        return guard->checkFailed(*why) == ResetGuard::Verdict::Feed;
    // Not judged yet is no pass: an episode of failures must not end as
    // recovered on checks that have not run since its last step.
    const QStringList pending = checkSet->withholdingPending() + appRegistry->withholdingPending();
    if (!pending.isEmpty())
        return guard->checkPending(pending.join(QStringLiteral(", "))) == ResetGuard::Verdict::Feed;
    return guard->checkPassed() == ResetGuard::Verdict::Feed;
}

void Monitor::guardChanged()
{
    const bool saying = guard->situation() != ResetGuard::Situation::Idle ||
                        guard->resetsCounted() > 0 || !guard->statusText().isEmpty();
    // Withholding is the link state's own "Heartbeats withheld".
    const bool withholding = guard->situation() == ResetGuard::Situation::Withholding;
    linkState->guardNotice(withholding ? QString() : guard->statusText(),
                           guard->isWarning() && !withholding,
                           saying ? guard->budgetText() : QString());
    collector->setResetFigures(quint64(guard->resetsCounted()), guard->budgetLeft());
}

Monitor::~Monitor()
{
    // The event loop may be gone (a quit after shutDown()): the worker's end
    // is awaited here, within its own budget, so the stop is still journaled
    // last.
    if (stopping && !stopped) {
        boardLink->worker()->wait();
        finishShutDown();
    }
    heartbeat->stop();
}

void Monitor::wireSleepPause()
{
    SleepPause::Hooks hooks;
    hooks.submit = [this](const BoardRequest &request) { return boardLink->send(request); };
    hooks.stopTicks = [this] {
        tickingBeforeSleep = heartbeat->isRunning();
        heartbeat->stop();
        // A sleep may stay prepared for long: the service manager's watchdog
        // still hears that the monitor is alive.
        if (tickingBeforeSleep)
            sleepAlive->start(heartbeat->interval());
    };
    // Ticks that never ran are not started by waking.
    hooks.startTicks = [this] {
        sleepAlive->stop();
        if (tickingBeforeSleep && !stopping)
            heartbeat->startTicks();
    };
    hooks.period = [this] { return heartbeat->period(); };
    hooks.allowSleep = [this] {
        if (watcher)
            watcher->allowSleep();
    };
    hooks.pausedByUser = [this] { return linkState->isPausedByUser(); };
    pauseForSleep = new SleepPause(hooks, this);
    connect(sleepAlive, &QTimer::timeout, this, &Monitor::ticked);
    connect(boardLink, &BoardLink::written, pauseForSleep, &SleepPause::requestWritten);
    connect(pauseForSleep, &SleepPause::pausedForSleep, this, &Monitor::pausedForSleep);
    connect(pauseForSleep, &SleepPause::resumedAfterSleep, this, &Monitor::resumedAfterSleep);
}

void Monitor::setSleepWatcher(SleepWatcher *replacement)
{
    delete watcher;
    watcher = replacement;
    watcherChosen = true;
    sleepProblemJournaled.clear();
    if (!watcher)
        return;
    watcher->setParent(this);
    connect(watcher, &SleepWatcher::aboutToSleep, pauseForSleep, &SleepPause::prepareForSleep);
    connect(watcher, &SleepWatcher::wokeUp, pauseForSleep, &SleepPause::resumeAfterSleep);
    connect(watcher, &SleepWatcher::availabilityChanged, this, &Monitor::sleepAvailabilityChanged);
    connect(watcher, &SleepWatcher::shutdownComing, this, &Monitor::shutdownComing);
}

void Monitor::sleepAvailabilityChanged()
{
    // One line per reason: a logind that keeps refusing the lock is said once.
    const QString reason = watcher->isAvailable() ? QString() : watcher->unavailableReason();
    if (reason.isEmpty() || reason == sleepProblemJournaled) {
        sleepProblemJournaled = reason;
        return;
    }
    sleepProblemJournaled = reason;
    eventJournal->append(reason);
    emit sleepWatchProblem(reason);
}

void Monitor::pausedForSleep()
{
    eventJournal->append(tr("Computer going to sleep: board timer paused"),
                         QStringLiteral("sleep"));
    linkState->timerPaused(LinkState::PauseCause::Sleep);
    pauseMark.write(PauseMark::Cause::Sleep);
}

void Monitor::resumedAfterSleep()
{
    eventJournal->append(linkState->isPausedByUser()
                             ? tr("Computer woke up: board timer stays paused from the menu")
                             : tr("Computer woke up: board timer resumed"),
                         QStringLiteral("wake"));
    linkState->timerResumed(LinkState::PauseCause::Sleep);
    pauseMark.write(linkState->isPausedByUser() ? PauseMark::Cause::Menu : PauseMark::Cause::None);
}

void Monitor::openFailed(const QString &port, int code, const QString &reason)
{
    // At every failed open, from the event loop (moving the port changes the
    // state being reported): the board may be back under another name.
    if (started && port == this->port())
        QMetaObject::invokeMethod(this, &Monitor::takeMovedBoard, Qt::QueuedConnection);
    if (code == SerialThread::RefusedByPolicyError) {
        linkState->openRefused(port, reason);
        return;
    }
    // Qt reports a port locked or held by another program as a permission
    // error; only then is there a holder to look for. A board that is gone
    // is retried every tick and costs no lock-file reading.
    const QString holder =
        code == QSerialPort::PermissionError ? system->portHolder(port) : QString();
    linkState->openFailed(port, reason, holder);
}

void Monitor::stateMeaningChanged()
{
    if (stopped)
        return;
    // The period a board gets when it comes back is the heartbeat's own
    // business: it goes ahead of the first heartbeat after any drop.
    const LinkState::Kind kind = linkState->kind();
    // A release that could not be written is owed too; it goes first.
    if (kind == LinkState::Kind::Answering) {
        releaseLeftSetPulses();
        learnPortIdentity();
    }
    // Before start() the settings are still being pushed in: the run's first
    // line is its start, which names the port.
    if (started && !stopping) {
        if (linkState->isLossOfProtection() && linkState->lastHeartbeat().isValid())
            eventJournal->lastHeartbeatWritten(linkState->lastHeartbeat().toLocalTime());
        // A reset guard's notice changes the state shown, not the journal's
        // line: the guard journals its own events.
        const QString line = LinkState::keyOf(linkState->kind()) + linkState->summary();
        if (line != journaledState) {
            journaledState = line;
            eventJournal->linkStateChanged(*linkState);
        }
    }
    emit stateChanged();
}

void Monitor::wireMetrics()
{
    collector->setPeriod(heartbeat->period());
    collector->setLinkState(linkState->kind(), linkState->text());
    // Counted once written: a heartbeat with no port, or for one that would
    // not open, never reached a board.
    connect(heartbeat, &Heartbeat::heartbeatSent, collector, &MetricsCollector::heartbeatAllowed);
    connect(heartbeat, &Heartbeat::heartbeatWritten, collector,
            &MetricsCollector::heartbeatWritten);
    connect(heartbeat, &Heartbeat::heartbeatWithheld, collector,
            &MetricsCollector::heartbeatWithheld);
    connect(heartbeat, &Heartbeat::checkFinished, collector, &MetricsCollector::checkFinished);
    const auto figures = [this] {
        QVector<ExportSnapshot::CheckFigure> all;
        const QVector<Check *> checks = checkSet->checks();
        for (const Check *check : checks) {
            if (check == checkSet->ping())
                continue; // its targets are counted one by one
            ExportSnapshot::CheckFigure figure;
            figure.name = check->name();
            figure.kind = check->kind();
            figure.up = check->verdict() == Check::Verdict::Passing;
            figure.pending = check->verdict() == Check::Verdict::Pending ||
                             check->verdict() == Check::Verdict::NotRun;
            figure.verdict = Check::verdictName(check->verdict());
            figure.durationSeconds = double(check->lastDurationMs()) / 1000.0;
            figure.lastRun = check->lastRun();
            all << figure;
        }
        collector->setCheckFigures(all);
    };
    connect(checkSet, &CheckSet::ran, collector, figures);
    // A verdict also changes without a run: restarted by a recovery step.
    connect(checkSet, &CheckSet::verdictChanged, collector, figures);
    connect(checkSet, &CheckSet::listChanged, collector, figures);
    connect(boardLink, &BoardLink::replyReceived, collector,
            [this](const QString &, const QString &, qint64 ageMs) {
                collector->replyReceived(ageMs);
            });
    connect(boardLink, &BoardLink::noReply, collector, &MetricsCollector::noReply);
    connect(boardLink, &BoardLink::openFailed, collector, &MetricsCollector::openFailed);
    connect(this, &Monitor::stateChanged, collector,
            [this] { collector->setLinkState(linkState->kind(), linkState->text()); });
    connect(collector, &MetricsCollector::writeFailed, this, &Monitor::metricsWriteFailed);
}

void Monitor::setMetricsFolder(const QString &folder)
{
    if (folder != collector->folder())
        collector->setFolder(folder);
}

void Monitor::metricsWriteFailed(const QString &error)
{
    // The collector says each reason once, so neither fills up.
    const QString line = tr("Metrics file: %1").arg(error);
    eventJournal->append(line);
    qWarning("%s", qUtf8Printable(line));
}

void Monitor::setPort(const QString &port)
{
    // A pulse's release belongs to the board whose channel it set. Cutting
    // the pulse short would make another press of the button (a short press
    // of Power asks the machine to shut down, a long one forces it off), so
    // the move waits for the release instead: at most a pulse's width.
    if (channelPulses->hasPending() && !stopping) {
        if (port == this->port()) {
            portAfterPulses.reset();
            return;
        }
        if (!portAfterPulses || *portAfterPulses != port) {
            eventJournal->append(
                port.isEmpty()
                    ? tr("Port %1 is given up once the pulse under way on it has ended")
                          .arg(this->port())
                    : tr("The port moves from %1 to %2 once the pulse under way has ended on %1")
                          .arg(this->port(), port));
        }
        portAfterPulses = port;
        return;
    }
    portAfterPulses.reset();
    movePort(port);
}

void Monitor::movePort(const QString &port)
{
    boardLink->setPort(port);
    if (portWatcher)
        portWatcher->watch(port);
    releaseLeftSetPulses();
}

void Monitor::watchPort()
{
    portWatcher = system->createPortWatcher(this);
    if (!portWatcher)
        return;
    connect(portWatcher, &PortWatcher::appeared, this, &Monitor::portReturned);
    // A node made a moment ago may still be root's until udev gives it its
    // group: the change of rights is the moment it can be opened.
    connect(portWatcher, &PortWatcher::rightsChanged, this, [this](const QString &port) {
        if (linkState->kind() == LinkState::Kind::PortUnavailable)
            portReturned(port);
    });
    connect(portWatcher, &PortWatcher::vanished, this, &Monitor::portVanished);
    portWatcher->watch(port());
}

void Monitor::portReturned(const QString &port)
{
    // Ticks that do not run (before the start, during sleep, at the stop)
    // are not started by a board coming back.
    if (port != this->port() || stopping || !heartbeat->isRunning())
        return;
    // A descriptor still open under this name belongs to the device that left.
    boardLink->closePort();
    sendPeriod();
    // A check under way in ping mode sends its own heartbeat when it passes.
    if (!heartbeat->isChecking())
        heartbeat->tick();
    heartbeat->startTicks();
}

void Monitor::setPortIdentity(const UsbIdentity &identity)
{
    boardIdentity = identity;
}

void Monitor::learnPortIdentity()
{
    const UsbIdentity identity = system->portIdentity(port());
    if (!identity.usb || identity.toText() == boardIdentity.toText())
        return;
    boardIdentity = identity;
    emit portIdentityLearned(port(), identity);
}

// A board whose COM number moved with its USB socket is the same board: it
// is taken under its new name rather than left unfed under the old one.
void Monitor::takeMovedBoard()
{
    if (!boardIdentity.usb || stopping || channelPulses->hasPending() || portAfterPulses)
        return;
    const QString found = system->portWithIdentity(boardIdentity);
    if (found.isEmpty() || found.compare(port(), Qt::CaseInsensitive) == 0)
        return;
    const QString from = port();
    const QString text = tr("The board moved from %1 to %2").arg(from, found);
    eventJournal->append(text);
    movePort(found);
    emit portMoved(from, found, text);
    portReturned(found);
}

void Monitor::portVanished(const QString &port)
{
    if (port == this->port() && !stopping)
        boardLink->closePort();
}

void Monitor::pulseEnded(int channel)
{
    // Submitted ahead of the move: each request goes to the port it was
    // submitted for.
    releaseChannel(channel, pulseOrigins.take(channel));
    if (!portAfterPulses || channelPulses->hasPending() || stopping)
        return;
    const QString port = *portAfterPulses;
    portAfterPulses.reset();
    movePort(port);
    // Whoever moved the port sent the period to the board that had the pulse.
    sendPeriod();
}

void Monitor::releaseLeftSetPulses()
{
    if (stopping || port().isEmpty())
        return;
    for (LeftSet &left : leftSet) {
        if (left.ticket == 0)
            left.ticket = boardLink->send(BoardRequest::release(left.pulse.channel));
    }
}

void Monitor::leftSetReleaseWritten(quint64 ticket)
{
    if (ticket == 0)
        return;
    const auto it = std::find_if(leftSet.begin(), leftSet.end(),
                                 [ticket](const LeftSet &left) { return left.ticket == ticket; });
    if (it == leftSet.end())
        return;
    const EventJournal::LeftSetPulse pulse = it->pulse;
    leftSet.erase(it);
    // Past the orderly stop's last line nothing is journaled: the next run
    // releases the channel once more, which does no harm.
    if (stopping)
        return;
    emit leftSetPulseReleased(eventJournal->leftSetPulseReleased(pulse));
}

void Monitor::leftSetReleaseEnded(quint64 ticket)
{
    // Still here after its end: never written (the port would not open). It
    // is sent again when the board answers.
    for (LeftSet &left : leftSet) {
        if (left.ticket == ticket)
            left.ticket = 0;
    }
}

QString Monitor::port() const
{
    return boardLink->port();
}

void Monitor::setPeriod(int minutes)
{
    if (minutes == heartbeat->period())
        return;
    heartbeat->setPeriod(minutes);
    collector->setPeriod(minutes);
    if (started)
        eventJournal->periodChanged(minutes);
}

int Monitor::period() const
{
    return heartbeat->period();
}

void Monitor::setPingSetup(const PingSetup &setup)
{
    const bool checkedBefore = checksAnything();
    const PingSetup before = heartbeat->pingSetup();
    heartbeat->setPingSetup(setup);
    checkSet->setPing(setup.checks() ? PingCheck::kindOf(setup.address) : QString());
    if (!setup.checks())
        collector->clearChecks();
    linkState->setUnchecked(setup.enabled && !setup.checks());
    if (started && setup.enabled != before.enabled)
        eventJournal->pingModeChanged(setup.enabled, setup.address);
    checksMaybeStopped(checkedBefore);
}

void Monitor::setChecks(const QVector<CheckConfig::Spec> &specs)
{
    const bool checkedBefore = checksAnything();
    checkSet->setSpecs(specs);
    // A check a reload made while failures are dealt with must not end them
    // on a first run that only cannot fail yet.
    if (guard->situation() != ResetGuard::Situation::Idle) {
        const QVector<Check *> all = checkSet->checks();
        for (Check *check : all) {
            if (check != checkSet->ping() && check->withholds())
                check->holdJudgement();
        }
    }
    checksMaybeStopped(checkedBefore);
}

// What a tick asks before it feeds the board.
bool Monitor::checksAnything() const
{
    return heartbeat->pingSetup().checks() || checkSet->hasWithholding();
}

void Monitor::checksMaybeStopped(bool checkedBefore)
{
    // Nothing fails any more: no record, no hold-off to speak of.
    if (checkedBefore && !checksAnything())
        guard->checksStopped();
}

// One journal line per change of a configured check's verdict, with what it
// saw; ping mode's hosts have their lines of their own.
void Monitor::checkVerdictChanged(Check *check)
{
    if (check == checkSet->ping())
        return;
    eventJournal->append(tr("Check %1 (%2, %3): %4: %5")
                             .arg(check->name(), check->kind(), Check::actionName(check->action()),
                                  Check::verdictName(check->verdict()), check->evidence()));
}

Monitor::PingSetup Monitor::pingSetup() const
{
    return heartbeat->pingSetup();
}

void Monitor::start()
{
    if (started || stopping)
        return;
    started = true;
    if (!previousEnding.isEmpty())
        eventJournal->append(previousEnding);
    eventJournal->started(QStringLiteral(TARVELLE_VERSION), port());
    const PingSetup ping = heartbeat->pingSetup();
    if (ping.enabled)
        eventJournal->pingModeChanged(true, ping.address);
    // After the start line, before the first check: a reset the board made
    // belongs to this run's account of how it began.
    guard->setNetworkReapply(system->createNetworkReapply(nullptr));
    guard->setSystemReboot(system->createSystemReboot(nullptr));
    guard->start();
    checkSet->start();
    takeOverPause();
    collector->setLastBootCause(ResetGuard::bootCauseKey(guard->lastBootCause()),
                                guard->lastBootCauseAt());
    if (!watcherChosen)
        setSleepWatcher(system->createSleepWatcher(nullptr));
    watchPort();
    // A board of the stored identity that is not behind the stored name
    // any more may be behind another one.
    if (boardIdentity.usb && !system->portIdentity(port()).sameDevice(boardIdentity))
        takeMovedBoard();
    if (!heartbeat->isRunning() && !port().isEmpty())
        heartbeat->start();
}

quint64 Monitor::sendPeriod()
{
    return heartbeat->sendPeriod();
}

void Monitor::restartHeartbeat()
{
    if (!stopping)
        heartbeat->start();
}

void Monitor::tick()
{
    if (!stopping)
        heartbeat->tick();
}

bool Monitor::isHeartbeatRunning() const
{
    return heartbeat->isRunning();
}

void Monitor::command(const BoardRequest &request, const Origin &origin)
{
    boardLink->send(request);
    eventJournal->menuCommand(request, origin);
}

void Monitor::setChannel(int channel, const Origin &origin)
{
    command(BoardRequest::set(channel), origin);
}

void Monitor::releaseChannel(int channel, const Origin &origin)
{
    command(BoardRequest::release(channel), origin);
}

void Monitor::pulseChannel(int channel, int widthMs, const Origin &origin)
{
    const BoardRequest set = BoardRequest::set(channel);
    const quint64 ticket = boardLink->send(set);
    eventJournal->pulseStarted(set, widthMs, origin);
    pulseOrigins.insert(channel, origin);
    channelPulses->begin(channel, widthMs, ticket);
}

void Monitor::selfTestReset(const Origin &origin)
{
    command(BoardRequest::selfTestReset(), origin);
}

void Monitor::selfTestPower(const Origin &origin)
{
    command(BoardRequest::selfTestPower(), origin);
}

void Monitor::pauseTimer(const Origin &origin)
{
    command(BoardRequest::pause(), origin);
    linkState->timerPaused(LinkState::PauseCause::Menu);
    pauseMark.write(PauseMark::Cause::Menu);
}

void Monitor::resumeTimer(const Origin &origin)
{
    command(BoardRequest::resume(), origin);
    linkState->timerResumed(LinkState::PauseCause::Menu);
    pauseMark.write(PauseMark::Cause::None);
}

void Monitor::pauseForStop()
{
    if (stopping || port().isEmpty())
        return;
    boardLink->send(BoardRequest::pause());
    eventJournal->append(tr("Board timer paused for the stop"));
    pauseMark.write(PauseMark::Cause::Stop);
}

// The board keeps a pause through the end of the run that made it.
void Monitor::takeOverPause()
{
    const PauseMark::Cause cause = pauseMark.read();
    if (cause == PauseMark::Cause::None || port().isEmpty())
        return;
    if (cause == PauseMark::Cause::Menu) {
        eventJournal->append(tr("Board timer still paused from the menu, as the previous run "
                                "left it"));
        linkState->timerPaused(LinkState::PauseCause::Menu);
        return;
    }
    boardLink->send(BoardRequest::resume());
    eventJournal->append(tr("Board timer resumed: the previous run left it paused (%1)")
                             .arg(PauseMark::describe(cause)));
    pauseMark.write(PauseMark::Cause::None);
}

void Monitor::queryFirmware(const Origin &origin)
{
    command(BoardRequest::firmwareQuery(), origin);
}

void Monitor::readReply(const QString &reply)
{
    const auto events = replyScanner.scan(reply);
    for (const ReplyScanner::Event &event : events) {
        if (event.kind == ReplyScanner::Event::Acknowledged)
            emit acknowledged();
        else
            emit firmwareVersionReceived(event.version);
    }
}

void Monitor::setNotificationsSuppressed(bool suppressed)
{
    protectionNotifier->setSuppressed(suppressed);
}

bool Monitor::notificationsSuppressed() const
{
    return protectionNotifier->isSuppressed();
}

void Monitor::shutDown()
{
    if (stopping)
        return;
    stopping = true;
    channelPulses->releaseAllNow();
    heartbeat->stop();
    checkSet->stop();
    sleepAlive->stop();
    SerialThread *worker = boardLink->worker();
    worker->finishQueued();
    // An orderly stop is not a reset: the withholding record goes.
    guard->stopInOrder();
    // Whatever still comes back belongs to no run any more: the journal's
    // last line is the orderly stop.
    eventJournal->stoppedInOrder();
    if (!worker->isRunning()) {
        finishShutDown();
        return;
    }
    QTimer::singleShot(drainBoundMs, this, &Monitor::finishShutDown);
}

void Monitor::finishShutDown()
{
    if (!stopping || stopped)
        return;
    stopped = true;
    emit shutDownFinished();
}
