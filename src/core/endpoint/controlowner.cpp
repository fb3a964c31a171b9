/*
 * Ties a Monitor to a ControlServer in both directions. Signals from the monitor, its checks and
 * its application registry mark the status stale or pass journal lines on, and requests from the
 * server become calls on the monitor, the registry or the checks, or signals to the program that
 * keeps the settings. The constructor makes the lasting connections, start() prepares the server
 * and then listens, and stop() leaves the closing to the end of the monitor's shutdown. Reloads
 * and check trials finish later, so their answers are deferred and found again by a token.
 */
#include "core/endpoint/controlowner.h"

#include "control/controlpeer.h"
#include "control/controlserver.h"
#include "core/checks/appregistry.h"
#include "core/checks/check.h"
#include "core/checks/checkset.h"
#include "core/checks/checktrial.h"
#include "core/journal/eventjournal.h"
#include "core/monitor.h"
#include "core/state/linkstate.h"

#include <QDateTime>
#include <QJsonArray>

namespace
{
// The switch has no default, so a compiler that checks enumerations can point out a new level.
// Whatever falls through is told as unprotected, never as something better.
ControlStatus::Level levelOf(LinkState::Level level)
{
    switch (level) {
    case LinkState::Level::Protected:
        return ControlStatus::Level::Protected;
    case LinkState::Level::Warning:
        return ControlStatus::Level::Warning;
    case LinkState::Level::Unprotected:
        break;
    }
    return ControlStatus::Level::Unprotected;
}
} // namespace

// The server is a child of this object and goes with it. The monitor is not owned here, yet the
// handlers below use it, so it has to exist while commands can arrive.
ControlOwner::ControlOwner(Monitor *monitor, const QString &program, const QString &feeder,
                           QObject *parent)
    : QObject(parent), monitor(monitor), controlServer(new ControlServer(this))
{
    controlServer->setOwner(program, feeder);

    // Slots run in the order they were connected, so portChanged() sets the command group for a
    // new port before publishStatus() can tell subscribers of that port.
    connect(monitor, &Monitor::stateChanged, this, &ControlOwner::portChanged);
    connect(monitor, &Monitor::stateChanged, this, &ControlOwner::publishStatus);
    connect(monitor, &Monitor::lastAnswerChanged, this, &ControlOwner::publishStatus);
    connect(monitor, &Monitor::ticked, this, &ControlOwner::publishStatus);
    connect(monitor->checks(), &CheckSet::ran, this, &ControlOwner::publishStatus);
    connect(monitor->checks(), &CheckSet::listChanged, this, &ControlOwner::publishStatus);
    connect(monitor, &Monitor::journaled, this, &ControlOwner::journalEvent);
    // The counterpart of publishStatus(): with no subscriber the status stays stale until this
    // request has it built.
    connect(controlServer, &ControlServer::statusWanted, this, &ControlOwner::refreshStatus);
    connect(monitor, &Monitor::firmwareVersionReceived, controlServer,
            &ControlServer::reportFirmware);

    // Only periodMinutes is filled in, and the monitor is not touched here: the period travels as
    // a settings change to whoever stores the settings. No port is needed for that, unlike for the
    // board commands below.
    connect(controlServer, &ControlServer::periodRequested, this, [this](int minutes) {
        SettingsChange change;
        change.periodMinutes = minutes;
        emit settingsChangeRequested(change);
    });
    // The constructor's parameter hides the member of the same name and is not captured, hence
    // this->monitor in these lambdas.
    connect(controlServer, &ControlServer::channelRequested, this, [this](int channel, bool set) {
        if (refuseWithoutPort())
            return;
        if (set)
            this->monitor->setChannel(channel, origin());
        else
            this->monitor->releaseChannel(channel, origin());
    });
    connect(controlServer, &ControlServer::pulseRequested, this, &ControlOwner::pulse);
    connect(controlServer, &ControlServer::selfTestRequested, this, [this](int number) {
        if (refuseWithoutPort())
            return;
        // Number 1 is the reset test; any other number takes the power test.
        if (number == 1)
            this->monitor->selfTestReset(origin());
        else
            this->monitor->selfTestPower(origin());
    });
    connect(controlServer, &ControlServer::pauseRequested, this, [this](bool pause) {
        if (refuseWithoutPort())
            return;
        if (pause)
            this->monitor->pauseTimer(origin());
        else
            this->monitor->resumeTimer(origin());
    });
    connect(controlServer, &ControlServer::firmwareRequested, this, [this] {
        if (!refuseWithoutPort())
            this->monitor->queryFirmware(origin());
    });
    connect(controlServer, &ControlServer::reloadRequested, this, &ControlOwner::reload);
    connect(controlServer, &ControlServer::settingsChangeRequested, this,
            &ControlOwner::settingsChangeRequested);

    connect(controlServer, &ControlServer::appRequested, this, &ControlOwner::application);
    connect(controlServer, &ControlServer::checkRequested, this, &ControlOwner::check);
    // Goes straight to the registry, which was given the caller's connection by application().
    connect(controlServer, &ControlServer::appConnectionClosed, monitor->applications(),
            &AppRegistry::connectionClosed);
    connect(monitor->applications(), &AppRegistry::changed, this, &ControlOwner::publishStatus);

    connect(controlServer, &ControlServer::commandAccepted, this,
            [this](const QString &command, const QString &peer) {
                this->monitor->journal()->append(
                    tr("Command from %1 through the control endpoint: %2").arg(peer, command));
            });
    // The three texts are filled in by one arg() call, in a single pass. With chained calls, a
    // "%3" inside a client's command would be replaced by the reason.
    connect(controlServer, &ControlServer::commandRefused, this,
            [this](const QString &command, const QString &peer, const QString &reason) {
                this->monitor->journal()->append(
                    tr("Command refused to %1 at the control endpoint: %2 (%3)")
                        .arg(peer, command, reason));
            });
    connect(controlServer, &ControlServer::refusalsFolded, this,
            [this](int count, const QString &who) {
                this->monitor->journal()->append(
                    tr("… and %1 more refused requests from %2").arg(count).arg(who));
            });
    connect(controlServer, &ControlServer::clientDropped, this, [this](const QString &reason) {
        this->monitor->journal()->append(tr("Control client dropped: %1").arg(reason));
    });
}

// The command group and the past events are in place before listen(), so the first client already
// finds them. While nobody subscribes, publishStatus() only marks the status stale, and the first
// request builds it.
bool ControlOwner::start(ControlEndpoint::Scope scope, const QString &endpoint, QString *error)
{
    // portChanged() acts on a difference only. With no port chosen, the empty name equals the
    // initial knownPort, so the group for that case would not be set unless it were done here.
    knownPort = monitor->port();
    controlServer->setCommandGroup(ControlPeer::commandGroupFor(knownPort));
    controlServer->setRecentEvents(monitor->journal()->lastLines(ControlServer::keptEvents));
    publishStatus();
    // A given endpoint replaces the path alone; the scope still goes to listen().
    const QString at = endpoint.isEmpty() ? ControlEndpoint::ownerPath(scope) : endpoint;
    QString reason;
    if (!controlServer->listen(at, scope, &reason)) {
        monitor->journal()->append(tr("Control endpoint not served: %1").arg(reason));
        if (error)
            *error = reason;
        return false;
    }
    return true;
}

void ControlOwner::stop()
{
    // The clients see the monitor's stop journaled, then the end.
    controlServer->stopListening();
    // The signal has to come after this connection, so stop() belongs before the monitor's
    // shutdown ends. The unique connection lets a second stop() pass without closing twice.
    connect(monitor, &Monitor::shutDownFinished, controlServer, &ControlServer::close,
            Qt::UniqueConnection);
    // A reload still pending is never answered: its client sees the end.
    pendingReloads.clear();
}

// The port comes first, as in the constructor's connections. The status is published even when the
// port is the same, since the period or the ping setup may have changed.
void ControlOwner::settingsChanged()
{
    portChanged();
    publishStatus();
}

// One call answers all the reloads waiting: if two clients asked, both get the same result. The
// list is emptied before the answers go out, so a reload that arrives meanwhile waits for its own
// finish. With none pending, nothing happens.
void ControlOwner::reloadFinished(const QString &failure)
{
    const QList<int> tokens = pendingReloads;
    pendingReloads.clear();
    for (int token : tokens)
        controlServer->answerDeferred(token, failure);
}

// Every tick passes here: while nobody subscribes, the status is built only
// when a client asks for it.
void ControlOwner::publishStatus()
{
    statusStale = true;
    if (controlServer->hasSubscribers())
        refreshStatus();
}

// Reached from publishStatus() when somebody subscribes and from the server's request otherwise.
// Between two changes the server keeps the status it has, and nothing is built again.
void ControlOwner::refreshStatus()
{
    if (!statusStale)
        return;
    // Cleared before the status is built and handed over: a change signalled during that work sets
    // the flag again, where clearing it afterwards would lose the change.
    statusStale = false;
    const ControlStatus status = statusOf(*monitor);
    controlServer->setStatus(status);
}

// Static and built from the monitor alone, so it needs no server. What ControlStatus has members
// for goes there, and the rest goes into extra by key.
ControlStatus ControlOwner::statusOf(const Monitor &monitor)
{
    const LinkState *state = monitor.state();
    ControlStatus status;
    status.state = LinkState::keyOf(state->kind());
    status.level = levelOf(state->level());
    status.text = state->text();
    status.port = state->port();
    status.lastAnswer = state->lastAnswer();
    status.lastHeartbeat = state->lastHeartbeat();
    status.periodMinutes = monitor.period();
    const Monitor::PingSetup ping = monitor.pingSetup();
    // This assignment replaces the whole of extra, so the keys inserted one by one have to come
    // after it.
    status.extra = {
        {QStringLiteral("toolTip"), state->toolTip(status.periodMinutes)},
        {QStringLiteral("summary"), state->summary()},
        {QStringLiteral("pingMode"), ping.enabled},
        {QStringLiteral("pingTargets"), ping.address},
        {QStringLiteral("pingRule"), HostCheck::ruleName(ping.rule)},
        {QStringLiteral("pingReplyWaitMs"), ping.replyWaitMs},
        {QStringLiteral("lastBootCause"), ResetGuard::bootCauseKey(monitor.lastBootCause())},
    };
    // Without a valid time the key is absent rather than empty.
    if (monitor.lastBootCauseAt().isValid())
        status.extra.insert(QStringLiteral("lastBootCauseAt"),
                            ControlStatus::timeValue(monitor.lastBootCauseAt()));
    QJsonArray checks;
    const QVector<Check *> all = monitor.checks()->checks();
    for (const Check *check : all) {
        QJsonObject entry{
            {QStringLiteral("name"), check->name()},
            {QStringLiteral("kind"), check->kind()},
            {QStringLiteral("action"), Check::actionName(check->action())},
            {QStringLiteral("verdict"), Check::verdictName(check->verdict())},
            {QStringLiteral("since"), ControlStatus::timeValue(check->since())},
            {QStringLiteral("evidence"), check->evidence()},
            {QStringLiteral("failures"), check->failuresCounted()},
            {QStringLiteral("runs"), check->runsCounted()},
            {QStringLiteral("durationMs"), check->lastDurationMs()},
            {QStringLiteral("lastRun"), ControlStatus::timeValue(check->lastRun())},
        };
        // What a form edits; ping mode's check is the Ping tab's.
        CheckConfig::Spec spec;
        // A check without a spec is still listed, but its entry has no "settings".
        if (monitor.checks()->specOf(check->name(), &spec))
            entry.insert(QStringLiteral("settings"),
                         QJsonObject::fromVariantMap(CheckConfig::asTexts(spec.keys)));
        checks.append(entry);
    }
    status.extra.insert(QStringLiteral("checks"), checks);
    // The applications by their meaning alone: a subscriber is told of a
    // miss, not of every kick (app-list tells the rest).
    QJsonArray apps;
    for (const AppRegistry::AppWatch &app : monitor.applications()->apps())
        apps.append(QJsonObject{{QStringLiteral("name"), app.name},
                                {QStringLiteral("state"), AppRegistry::stateName(app.state)},
                                {QStringLiteral("action"), AppRegistry::actionName(app.action)}});
    // "apps" is left out when no application is registered, whereas "checks" is present even as an
    // empty array.
    if (!apps.isEmpty())
        status.extra.insert(QStringLiteral("apps"), apps);
    return status;
}

// The line as the journal holds it, so that a front end reads the same
// records as the owner's own readers.
void ControlOwner::journalEvent(const QString &, const QString &line)
{
    controlServer->addEvent(line);
}

// Runs at each state change, not just when the port differs; the comparison keeps the group from
// being looked up again every time.
void ControlOwner::portChanged()
{
    const QString port = monitor->port();
    if (port == knownPort)
        return;
    knownPort = port;
    // Commands are for those who could open this port themselves.
    controlServer->setCommandGroup(ControlPeer::commandGroupFor(port));
}

// The peer is that of the command in hand, so this is to be called while the handler runs, not
// from a later callback. With no peer, the journal gets "a client" with empty program and user.
EventJournal::Origin ControlOwner::origin() const
{
    const ControlPeer *peer = controlServer->commandPeer();
    if (!peer)
        return EventJournal::Origin::client(QString(), QString(), tr("a client"));
    return EventJournal::Origin::client(peer->program(), peer->user(), peer->description());
}

// True means the command has already been refused, so the caller must return at once and leave the
// monitor alone.
bool ControlOwner::refuseWithoutPort()
{
    if (!monitor->port().isEmpty())
        return false;
    controlServer->refuseCommand(tr("no port is chosen"));
    return true;
}

void ControlOwner::pulse(int channel, ControlProtocol::PulseWidth width)
{
    if (refuseWithoutPort())
        return;
    monitor->pulseChannel(channel, ControlProtocol::pulseMs(width), origin());
}

void ControlOwner::setAppGroup(const QString &group)
{
    controlServer->setAppGroup(group);
}

// The registry decides: it gets the caller's identity and the request, and returns an outcome with
// a message. No port is asked for here, so applications can register before one is chosen.
void ControlOwner::application(const AppRequest &request)
{
    AppRegistry *apps = monitor->applications();
    AppRegistry::Caller caller;
    caller.user = request.user;
    caller.userText = request.userText;
    caller.userName = request.userName;
    caller.administrator = request.administrator;
    caller.connection = request.connection;
    QString message;
    AppRegistry::Outcome outcome = AppRegistry::Outcome::Done;
    switch (request.kind) {
    case AppRequest::Kind::Register: {
        AppRegistry::Action action = AppRegistry::Action::Report;
        AppRegistry::actionFromName(request.action, &action);
        outcome = apps->registerApp(caller, request.name, request.timeoutS, action, &message);
        break;
    }
    case AppRequest::Kind::Unregister:
        outcome = apps->unregisterApp(caller, request.name, &message);
        break;
    case AppRequest::Kind::Kick:
        outcome = apps->kick(caller, request.name, request.note, &message);
        break;
    case AppRequest::Kind::Extend:
        outcome = apps->extend(caller, request.name, request.seconds, &message);
        break;
    case AppRequest::Kind::Fail:
        outcome = apps->fail(caller, request.name, request.reason, &message);
        break;
    case AppRequest::Kind::List:
        // A list has no outcome to translate: it is answered with the registry's data, and the
        // method ends here.
        controlServer->answerWith({{QStringLiteral("apps"), apps->toJson()}});
        return;
    }
    // Each kind of refusal has its own protocol error, so a client can tell a bad argument from a
    // missing permission. Done adds nothing to the answer.
    switch (outcome) {
    case AppRegistry::Outcome::Done:
        break;
    case AppRegistry::Outcome::Invalid:
        controlServer->refuseCommandAs(ControlProtocol::invalidArgumentError, message);
        break;
    case AppRegistry::Outcome::NotPermitted:
        controlServer->refuseCommandAs(ControlProtocol::notPermittedError, message);
        break;
    case AppRegistry::Outcome::Refused:
        controlServer->refuseCommandAs(ControlProtocol::refusedError, message);
        break;
    }
}

void ControlOwner::reload()
{
    // The token is stored before the signal goes out, because a directly connected slot may call
    // reloadFinished() at once and must find it in the list.
    pendingReloads << controlServer->deferAnswer();
    emit reloadRequested();
}

// A trial is the monitor's alone; a change is its owner's, who keeps the
// settings.
void ControlOwner::check(const CheckRequest &request)
{
    // Directly connected slots have run by the time emit returns, so a refuseCheckChange() from
    // one of them still meets the command being answered.
    if (request.kind != CheckRequest::Kind::Test) {
        emit checkChangeRequested(request);
        return;
    }
    QString refusal;
    CheckTrial *trial =
        monitor->checks()->trial(request.name, request.settings, &monitor->platform(), &refusal);
    if (!trial) {
        controlServer->refuseCommandAs(ControlProtocol::invalidArgumentError, refusal);
        return;
    }
    // The trial reports after this method has returned, so its answer is deferred and the token is
    // captured by value. Having this object as context ends the connection if the owner is
    // destroyed first.
    const int token = controlServer->deferAnswer();
    connect(trial, &CheckTrial::finished, this,
            [this, token](Check::Outcome outcome, const QString &evidence, qint64 durationMs) {
                // The failure text is empty whatever the outcome: a check that fails its trial is
                // still a request carried out, and the verdict travels in the fields.
                controlServer->answerDeferred(
                    token, QString(),
                    {{QStringLiteral("outcome"), CheckTrial::outcomeName(outcome)},
                     {QStringLiteral("evidence"), evidence},
                     {QStringLiteral("durationMs"), durationMs}});
            });
}

// Refuses the command in hand, so it works only from within the signal; from a queued slot it
// would come after that command was dealt with.
void ControlOwner::refuseCheckChange(const QString &reason)
{
    controlServer->refuseCommandAs(ControlProtocol::invalidArgumentError, reason);
}
