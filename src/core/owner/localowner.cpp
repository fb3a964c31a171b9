/*
 * Runs the monitor inside this process: it loads the stored settings into a Monitor core, relays
 * the core's signals to a front end and, if asked, serves clients through a ControlOwner. Changes
 * to settings and checks are written to the store and synced before they reach the core;
 * publishChange() then tells the front end and the clients. A reload stays open, marked by
 * reloadTicket, until its period request to the board has ended. The constructor wires and
 * configures, start() sets the core and the endpoint going, and once stopServing() has run,
 * further changes and reloads are refused or ignored.
 */
#include "core/owner/localowner.h"

#include "core/checks/appregistry.h"

#include "control/controlserver.h"
#include "core/board/pulsescheduler.h"
#include "core/checks/checkset.h"
#include "core/checks/checktrial.h"
#include "core/configcheck.h"
#include "core/endpoint/controlowner.h"
#include "core/exports/mqttsettings.h"
#include "core/journal/eventjournal.h"
#include "core/monitor.h"
#include "core/monitorsettings.h"
#include "core/platform/platform.h"

#include <QSettings>
#include <QTimer>

namespace
{
// A named configuration file wins over the machine-wide settings; with neither, the store uses its
// own default place. The overlay is set in all three cases, before the caller reads a value.
MonitorSettings *makeStore(const LocalOwner::Options &options, QObject *parent)
{
    MonitorSettings *store = nullptr;
    if (!options.configFile.isEmpty())
        store = new MonitorSettings(options.configFile, parent);
    else if (options.machineSettings)
        store = new MonitorSettings(new QSettings(QSettings::NativeFormat, QSettings::SystemScope,
                                                  QStringLiteral("Brumholt"),
                                                  QStringLiteral("Tarvelle Monitor")),
                                    parent);
    else
        store = new MonitorSettings(parent);
    store->setOverlay(options.overlayFile);
    return store;
}
} // namespace

// The order in the body matters: signals are connected before applySettings(), so whatever the
// core emits while being configured is relayed, and the endpoint exists by then, because
// applySettings() also hands it the application group.
LocalOwner::LocalOwner(const Options &options, QObject *parent)
    : BoardOwner(parent), options(options), store(makeStore(options, this))
{
    const Platform &platform = options.platform ? *options.platform : Platform::system();
    Monitor::Options monitorOptions;
    monitorOptions.tickMs = options.tickMs;
    core = new Monitor(
        platform, monitorOptions,
        options.journalFolder.isEmpty() ? nullptr : new EventJournal(options.journalFolder), this);
    // Without an endpoint control stays null, so code outside these handlers tests it first.
    // Clients' requests enter the same reload(), changeSettings() and changeCheck() that serve the
    // front end, which keeps storing, applying and announcing in one path.
    if (options.serveEndpoint) {
        control = new ControlOwner(core, options.program, options.feeder, this);
        connect(control, &ControlOwner::reloadRequested, this, &LocalOwner::reload);
        connect(control, &ControlOwner::settingsChangeRequested, this, &LocalOwner::changeSettings);
        connect(control, &ControlOwner::checkChangeRequested, this,
                [this](const CheckRequest &request) {
                    QString refusal;
                    if (!changeCheck(request, &refusal))
                        control->refuseCheckChange(refusal);
                });
    }
    connect(core, &Monitor::stateChanged, this, [this] {
        // Only an answering board clears the kept failure; other state changes leave it. It is
        // cleared before statusChanged(), so a slot reached from that signal finds it already
        // empty.
        if (core->state()->kind() == LinkState::Kind::Answering)
            lastFailure.clear();
        emit statusChanged();
    });
    connect(core, &Monitor::lastAnswerChanged, this, &BoardOwner::statusChanged);
    connect(core, &Monitor::ticked, this, &BoardOwner::ticked);
    connect(core->checks(), &CheckSet::ran, this, &BoardOwner::statusChanged);
    connect(core->checks(), &CheckSet::listChanged, this, &BoardOwner::statusChanged);
    connect(core, &Monitor::notify, this, &BoardOwner::notify);
    connect(core, &Monitor::acknowledged, this, &BoardOwner::boardAnswered);
    connect(core, &Monitor::requestFailed, this, &LocalOwner::requestFailedOnLink);
    connect(core, &Monitor::requestEnded, this, &LocalOwner::requestEnded);
    // Ticket 0 stands for no request and is excluded by hand: reloadTicket is 0 too while no
    // reload waits, and the two would match. requestEnded() reads the flag set here.
    connect(core, &Monitor::requestAnswered, this, [this](quint64 ticket) {
        if (ticket != 0 && ticket == reloadTicket)
            reloadAnswered = true;
    });
    // The answer belongs to whoever asked: a client's question is answered
    // to that client by the endpoint, not on this desktop. One that nobody
    // asked for is shown as the board said it.
    connect(core, &Monitor::firmwareVersionReceived, this, [this](const QString &version) {
        // Withheld only when a client alone asked. If both asked, or nobody did, the version is
        // shown here as well. Both flags are cleared by whichever answer comes first, so one
        // answer settles all questions pending at that moment.
        const bool forClient = clientAskedFirmware && !firmwareAsked;
        firmwareAsked = clientAskedFirmware = false;
        if (!forClient)
            emit firmwareVersionReceived(version);
    });
    if (control)
        connect(control->server(), &ControlServer::firmwareRequested, this,
                [this] { clientAskedFirmware = true; });
    // The board is known by what it is: the store keeps its identity beside
    // the port, and the port it moved to.
    connect(core, &Monitor::portIdentityLearned, this,
            [this](const QString &port, const UsbIdentity &identity) {
                store->setPortIdentity(port, identity);
                store->sync();
            });
    connect(core, &Monitor::portMoved, this,
            [this](const QString &, const QString &to, const QString &text) {
                // Read before the port changes and written back under the new one, so the identity
                // carried over does not depend on what setPort() does to it.
                const UsbIdentity identity = store->portIdentity();
                store->setPort(to);
                store->setPortIdentity(to, identity);
                store->sync();
                emit announcement(tr("Tarvelle Monitor"), text, LinkState::Level::Warning);
                emit statusChanged();
            });
    connect(core, &Monitor::checkFinished, this,
            [this](const QVector<HostCheck::TargetResult> &results) {
                QStringList lines;
                for (const HostCheck::TargetResult &result : results)
                    lines << HostCheck::describe(result);
                emit checkFinished(lines);
            });
    const QString title = tr("Tarvelle Monitor");
    connect(core, &Monitor::boardResetFound, this, [this, title](const BoardReset &reset) {
        emit announcement(title, reset.text(QDateTime::currentDateTime()),
                          LinkState::Level::Warning);
    });
    connect(core, &Monitor::resetBudgetSpent, this, [this, title](const QString &text) {
        emit announcement(title, text, LinkState::Level::Warning);
    });
    // Taken before applySettings() overwrites it. With a default of 5 minutes and a stored period
    // of 3, periodAfterPort puts the core back to 5, and the 3 is owed until loaded() applies it.
    const int defaultPeriod = core->period();
    applySettings();
    if (options.periodAfterPort) {
        core->setPeriod(defaultPeriod);
        periodOwed = true;
    }
}

// Pays the period the constructor held back, once: the flag is cleared first, so later calls, or a
// call when nothing was held back, do nothing.
void LocalOwner::loaded()
{
    if (!periodOwed)
        return;
    periodOwed = false;
    core->setPeriod(store->period());
    core->sendPeriod();
    publishChange();
}

// Pushes the whole store into the core, at construction and on each adopted reload. A ping setup
// that was only being tried is replaced by the stored one here. A metrics folder given in the
// options wins over the stored one.
void LocalOwner::applySettings()
{
    core->setPort(store->port());
    core->setPortIdentity(store->portIdentity());
    core->setPeriod(store->period());
    core->setPingSetup(
        {store->pingMode(), store->pingAddress(), store->pingTimeout(), store->pingRule()});
    core->setMetricsFolder(options.metricsFolder.isEmpty() ? store->metricsFolder()
                                                           : options.metricsFolder);
    core->setResetGuardSettings(store->resetGuardSettings());
    applyChecks();
    core->applications()->setDeclarations(store->declaredApps());
    if (control)
        control->setAppGroup(store->appGroup());
}

// The result speaks only for the endpoint: it is true when none was asked for, and false leaves
// the monitor running all the same. endpointError is handed on only when there is an endpoint to
// start.
bool LocalOwner::start(QString *endpointError)
{
    // The board's reset, found by start(), is said after (and so over) the
    // previous run's unexpected end.
    const QString ending = core->previousRunEnding();
    if (!ending.isEmpty())
        emit announcement(tr("Tarvelle Monitor"), ending, LinkState::Level::Warning);
    startExports();
    core->start();
    if (options.journalSettingsProblems) {
        for (const QString &problem : store->problems())
            core->journal()->append(tr("Settings: %1").arg(problem));
    }
    emit monitorStarted();
    bool served = true;
    if (control) {
        served = control->start(options.scope, options.endpoint, endpointError);
        control->settingsChanged();
    }
    return served;
}

// MQTT's settings are read once, at the start.
void LocalOwner::startExports()
{
    const MqttSettings mqtt = MqttSettings::read(*store->store());
    if (!mqtt.enabled())
        return;
    // Publishing is handed to a callback from the options, so this class needs no MQTT client.
    // Without a callback, a configured host is reported in the journal and by a signal instead of
    // being passed over.
    if (options.publish) {
        options.publish(this, mqtt);
        return;
    }
    const QString text = tr("Mqtt_host is set, but this build publishes nothing over MQTT");
    core->journal()->append(text);
    emit exportProblem(text);
}

void LocalOwner::stopServing()
{
    if (stopping)
        return;
    // Set before the endpoint is stopped, so a change or reload that arrives during
    // control->stop() already finds the owner stopping. It is not reset here, which makes a second
    // call return at once.
    stopping = true;
    // Clients first: they are told at once, before the board's last requests.
    if (control)
        control->stop();
}

// Has a flag of its own beside stopping: stopServing() may have been called earlier by itself, and
// the core must still be shut down then, but only once.
void LocalOwner::stopInOrder()
{
    if (shutDownAsked)
        return;
    shutDownAsked = true;
    stopServing();
    core->shutDown();
}

// exportsEnding() comes after the shutdown request to the core, so what the core emits during that
// call can still reach the exports.
void LocalOwner::stop()
{
    stopInOrder();
    emit exportsEnding();
}

ControlStatus LocalOwner::status() const
{
    return ControlOwner::statusOf(*core);
}

LinkState::Level LocalOwner::level() const
{
    return core->state()->level();
}

QString LocalOwner::toolTip() const
{
    return core->state()->toolTip(core->period());
}

QString LocalOwner::stateText() const
{
    return core->state()->text();
}

QStringList LocalOwner::journalLines() const
{
    return core->journal()->lastLines(EventJournal::viewerLines);
}

QString LocalOwner::noJournalText() const
{
    return tr("No events recorded yet in %1").arg(core->journal()->filePath());
}

// Passed on only when the value differs, so a front end may repeat it at each window event without
// the core being called again.
void LocalOwner::setNotificationsSuppressed(bool suppressed)
{
    if (core->notificationsSuppressed() != suppressed)
        core->setNotificationsSuppressed(suppressed);
}

bool LocalOwner::portStored() const
{
    return store->hasPort();
}

QStringList LocalOwner::settingsProblems() const
{
    return store->problems();
}

ResetGuard::Settings LocalOwner::resetGuardSettings() const
{
    return core->resetGuardSettings();
}

// The other keys of the reset guard are kept in the store only.
void LocalOwner::changeResetGuard(int holdOffMinutes, int resetBudget, bool reportOnly)
{
    store->setHoldOffMinutes(holdOffMinutes);
    store->setResetBudget(resetBudget);
    store->setReportOnly(reportOnly);
    core->setResetGuardSettings(store->resetGuardSettings());
}

// The stored folder, which is not the one in use while the options name another.
QString LocalOwner::metricsFolder() const
{
    return store->metricsFolder();
}

void LocalOwner::setMetricsFolder(const QString &folder)
{
    store->setMetricsFolder(folder);
    // The new folder is stored either way, but a folder from the options stays in effect for this
    // run.
    core->setMetricsFolder(options.metricsFolder.isEmpty() ? folder : options.metricsFolder);
}

void LocalOwner::setChannel(int channel, bool set)
{
    if (set)
        core->setChannel(channel);
    else
        core->releaseChannel(channel);
}

// A pulse's release comes from the monitor's pulse timing: it goes to the
// port chosen at that moment, and no later press cancels it.
void LocalOwner::pulse(int channel, ControlProtocol::PulseWidth width)
{
    core->pulseChannel(channel, width == ControlProtocol::PulseWidth::Power
                                    ? PulseScheduler::powerPulseMs
                                    : PulseScheduler::resetPulseMs);
}

// Number 1 runs the reset test and any other number the power test.
void LocalOwner::selfTest(int number)
{
    if (number == 1)
        core->selfTestReset();
    else
        core->selfTestPower();
}

void LocalOwner::pause(bool pause)
{
    if (pause)
        core->pauseTimer();
    else
        core->resumeTimer();
}

void LocalOwner::queryFirmware()
{
    // Set before the request is sent, so that even an answer delivered during the call counts as
    // asked for here.
    firmwareAsked = true;
    core->queryFirmware();
}

// A change that names one field: the others stay unset, and changeSettings() leaves them as they
// are.
void LocalOwner::setPeriod(int minutes)
{
    SettingsChange change;
    change.periodMinutes = minutes;
    changeSettings(change);
}

// Stored over the configuration, so that it outlives a restart, then the
// fields it names applied; a ping setup still being edited stays in effect.
void LocalOwner::changeSettings(const SettingsChange &change)
{
    if (stopping)
        return;
    if (change.port)
        store->setPort(*change.port);
    if (change.periodMinutes)
        store->setPeriod(*change.periodMinutes);
    if (change.pingMode)
        store->setPingMode(*change.pingMode);
    if (change.pingTargets)
        store->setPingAddress(*change.pingTargets);
    // The starting value is only somewhere for ruleFromName() to write. It reaches the store only
    // if the name is recognised; an unknown name leaves the stored rule alone.
    HostCheck::Rule rule = HostCheck::Rule::AnyAnswers;
    if (change.pingRule && HostCheck::ruleFromName(*change.pingRule, &rule))
        store->setPingRule(rule);
    if (change.pingReplyWaitMs)
        store->setPingTimeout(*change.pingReplyWaitMs);
    QString saveError;
    if (!store->sync(&saveError)) {
        // In force until the program stops; the old file is as it was.
        core->journal()->append(
            tr("Settings changed through the control endpoint: %1, but not kept: %2")
                .arg(change.summary(), saveError));
    }
    // The values in effect before the change, compared at the end to decide whether the board
    // needs a new period. Going from 5 to 5 minutes on the same port sends nothing; a new port and
    // a new period together send one request.
    const QString port = core->port();
    const int period = core->period();
    // Values are read back from the store rather than taken from the change, so the core runs with
    // what the store holds.
    if (change.port) {
        core->setPort(store->port());
        core->setPortIdentity(store->portIdentity());
    }
    if (change.periodMinutes)
        core->setPeriod(store->period());
    // Starts from the setup in effect, not the stored one, and replaces only the named fields. If
    // the user is trying a new address while a client changes the reply wait to 500 ms, the tried
    // address survives and only replyWaitMs changes.
    Monitor::PingSetup ping = core->pingSetup();
    if (change.pingMode)
        ping.enabled = store->pingMode();
    if (change.pingTargets)
        ping.address = store->pingAddress();
    if (change.pingRule)
        ping.rule = store->pingRule();
    if (change.pingReplyWaitMs)
        ping.replyWaitMs = store->pingTimeout();
    core->setPingSetup(ping);
    if (core->port() != port || core->period() != period)
        core->sendPeriod();
    // Carries the save error along, so a receiver can tell a change that was kept from one that
    // holds only for this run.
    emit settingsChangeApplied(change, saveError);
    publishChange();
}

// Goes to the core without touching the store, so the next adopted reload undoes it unless
// changeSettings() has stored it. Clients are told, since the settings in effect have changed.
void LocalOwner::tryPingSetup(const Heartbeat::PingSetup &setup)
{
    core->setPingSetup(setup);
    if (control)
        control->settingsChanged();
}

void LocalOwner::reload()
{
    if (stopping)
        return;
    // Reloads that come while one is still under way (its period not yet
    // performed) are folded into one more, once it is done: a burst of
    // SIGHUPs must not queue a period for each.
    if (reloadTicket != 0) {
        // One flag, not a count: three requests during a running reload lead to a single further
        // one.
        reloadOwed = true;
        return;
    }
    // Both results are cleared for this run, or the failure or answer of the previous reload would
    // be reported for this one.
    reloadFailure.clear();
    reloadAnswered = false;
    // A file that cannot be read, or one that would leave the board unfed,
    // is not adopted: the settings in effect stay, and the reload fails.
    if (!options.configFile.isEmpty()) {
        // Checked against the port now in effect, and before the store reads the files again, so a
        // refusal leaves both store and core as they were. reloadDone() is posted through the
        // event loop, so the refusal is answered after this call has returned.
        const ConfigCheck check(options.configFile, options.overlayFile);
        const QStringList refusals = check.refusals(core->port());
        if (!refusals.isEmpty()) {
            reloadFailure = refusals.join(QStringLiteral("; "));
            emit reloadRefused(refusals);
            QTimer::singleShot(0, this, &LocalOwner::reloadDone);
            return;
        }
    }
    // Unchanged here, so this only reads the files again.
    store->sync();
    emit reloadStarted();
    applySettings();
    // The period goes out on every reload: a board swapped meanwhile, or one
    // on a newly named port, gets it at once.
    reloadTicket = core->sendPeriod();
    // No port: nothing to wait for.
    if (reloadTicket == 0)
        QTimer::singleShot(0, this, &LocalOwner::reloadDone);
    // Says that the settings are applied, not that the board has answered: that outcome comes
    // later, through requestEnded() and reloadDone().
    emit reloaded();
    publishChange();
}

// Sees the end of every request the core reports and picks out the reload's own. It counts on
// requestAnswered() having come before for the same ticket; otherwise the period is taken as
// unanswered.
void LocalOwner::requestEnded(quint64 ticket)
{
    if (ticket == 0 || ticket != reloadTicket)
        return;
    // While stopping, a missing answer is not counted as a failure of the reload.
    if (!reloadAnswered && !stopping) {
        reloadFailure =
            tr("the board on %1 did not answer the period of %2 min; it may count down another "
               "period")
                .arg(core->port())
                .arg(core->period());
        emit reloadUnanswered(reloadFailure);
    }
    reloadDone();
}

// The reload's period is done with (written and answered, or failed): the
// reloads waiting for it are answered, unless another one is owed.
void LocalOwner::reloadDone()
{
    // Must be zero before reload() is called below, which would otherwise take the finished reload
    // for one still under way and only mark itself as owed again.
    reloadTicket = 0;
    if (reloadOwed) {
        reloadOwed = false;
        reload();
        return;
    }
    // Reached only when no further reload is owed, so requests folded together share one answer,
    // that of the last reload. An empty text means success.
    if (control)
        control->reloadFinished(reloadFailure);
    reloadFailure.clear();
}

// The common end of every path that changes settings or checks. Call it once the core has the new
// values, because listeners read the status again from the core.
void LocalOwner::publishChange()
{
    emit settingsChanged();
    emit statusChanged();
    if (control)
        control->settingsChanged();
}

void LocalOwner::restartHeartbeat()
{
    core->restartHeartbeat();
}

void LocalOwner::tick()
{
    core->tick();
}

void LocalOwner::readReply(const QString &reply)
{
    core->readReply(reply);
}

// A port that cannot be opened fails at every tick: the state says so, with
// the reason, and the failure stays in the tool tip rather than flash by.
void LocalOwner::requestFailedOnLink(const QString &message)
{
    lastFailure = message;
    if (core->state()->kind() != LinkState::Kind::PortUnavailable)
        emit linkFailed(message);
    else
        emit lastErrorChanged();
}

// Replaces the core's whole list with what the store describes, so putting or removing one check
// needs no separate handling.
void LocalOwner::applyChecks()
{
    QStringList ignored; // among store->problems(), said with the others
    core->setChecks(store->checks(&core->platform(), &ignored));
}

// True means applied and kept. False always comes with a text in refusal, which must not be null,
// but it does not always mean nothing happened: if only saving failed, the change is in effect and
// has been announced.
bool LocalOwner::changeCheck(const CheckRequest &request, QString *refusal)
{
    if (stopping) {
        *refusal = tr("the owner is stopping");
        return false;
    }
    const QString &name = request.name;
    // Tested before the two kinds part, so the ping check can be neither put nor removed this way.
    if (name == QLatin1String(CheckConfig::pingName)) {
        *refusal = tr("the check ping is ping mode's: the Ping tab sets it");
        return false;
    }
    QString kind;
    if (request.kind == CheckRequest::Kind::Put) {
        CheckConfig::Spec spec;
        QStringList problems;
        // Parsed before anything is stored, so a bad definition leaves the store untouched. The
        // parsed form serves only to validate and to give the kind for the journal; the store
        // receives the settings as they were sent.
        if (!CheckConfig::parse(name, request.settings, &core->platform(), &spec, &problems)) {
            *refusal = problems.join(QStringLiteral("; "));
            return false;
        }
        kind = spec.kind;
        store->setCheck(name, request.settings);
    } else {
        CheckConfig::Spec spec;
        // Looked up among the checks the core is running, both to refuse an unknown name and to
        // learn the kind for the journal while the check still exists.
        if (!core->checks()->specOf(name, &spec)) {
            *refusal = tr("no check is called %1").arg(name);
            return false;
        }
        kind = spec.kind;
        store->removeCheck(name);
    }
    QString saveError;
    // The result is held back rather than acted on at once: the checks are applied, journalled and
    // published whether or not the save worked.
    const bool kept = store->sync(&saveError);
    applyChecks();
    const QString what = request.kind == CheckRequest::Kind::Put
                             ? tr("Check %1 (%2) set").arg(name, kind)
                             : tr("Check %1 (%2) removed").arg(name, kind);
    const QString text = kept ? tr("%1, kept in %2").arg(what, store->changesKeptIn())
                              : tr("%1, but not kept: %2").arg(what, saveError);
    core->journal()->append(text);
    emit checkChanged(text);
    publishChange();
    if (!kept)
        *refusal = tr("in effect until the owner stops, but not kept: %1").arg(saveError);
    return kept;
}

// Builds the same request a client would send. Success is seen through the signals of
// publishChange(); after a failed save those come first and checkRefused() follows.
void LocalOwner::putCheck(const QString &name, const QVariantMap &keys)
{
    CheckRequest request;
    request.kind = CheckRequest::Kind::Put;
    request.name = name;
    request.settings = keys;
    QString refusal;
    if (!changeCheck(request, &refusal))
        emit checkRefused(refusal);
}

void LocalOwner::removeCheck(const QString &name)
{
    CheckRequest request;
    request.kind = CheckRequest::Kind::Remove;
    request.name = name;
    QString refusal;
    if (!changeCheck(request, &refusal))
        emit checkRefused(refusal);
}

void LocalOwner::testCheck(const QString &name, const QVariantMap &definition)
{
    QString refusal;
    // A null trial means it could not begin, with the reason in refusal. Neither the store nor the
    // journal is touched here.
    CheckTrial *trial = core->checks()->trial(name, definition, &core->platform(), &refusal);
    if (!trial) {
        emit checkRefused(refusal);
        return;
    }
    // The outcome arrives after this call, so the lambda keeps its own copy of the name instead of
    // a reference to the caller's string.
    connect(trial, &CheckTrial::finished, this,
            [this, name](Check::Outcome outcome, const QString &evidence, qint64 durationMs) {
                emit checkTested(name, CheckTrial::outcomeName(outcome), evidence, durationMs);
            });
}
