#include "service/monitorservice.h"

#include "control/controlserver.h"
#include "control/settingschange.h"
#include "core/configcheck.h"
#include "core/endpoint/controlowner.h"
#include "core/exports/mqttsettings.h"
#include "core/journal/eventjournal.h"
#include "core/monitor.h"
#include "core/monitorsettings.h"
#include "core/owner/localowner.h"
#include "core/platform/platform.h"
#include "core/platform/systemdnotifier.h"
#include "core/state/linkstate.h"
#include "core/stopaction.h"
#ifndef Q_OS_WIN
#include "core/platform/linux/unixsignalwatcher.h"
#endif

#ifdef TARVELLE_HAVE_MQTT
#include "core/mqtt/monitorpublishing.h"
#endif

#include <QFileInfo>
#include <QSettings>
#include <QTimer>

#include <csignal>
#include <cstdio>

namespace
{
MonitorService::Priority priorityOf(const LinkState &state)
{
    // A service installed and started before anyone named the board is not
    // a fault: it waits, quietly, to be told.
    // Nor is a board that has not answered yet: it does within a reply wait,
    // and only a late first answer is worth a warning (see reportState).
    if (state.kind() == LinkState::Kind::NoPort || state.kind() == LinkState::Kind::AwaitingAnswer)
        return MonitorService::Info;
    switch (state.level()) {
    case LinkState::Level::Protected:
        return MonitorService::Info;
    case LinkState::Level::Warning:
        return MonitorService::Warning;
    case LinkState::Level::Unprotected:
        break;
    }
    return MonitorService::Error;
}

QString signalName(int signalNumber)
{
    switch (signalNumber) {
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGINT:
        return QStringLiteral("SIGINT");
    default:
        return QStringLiteral("signal %1").arg(signalNumber);
    }
}

QString pingText(const Monitor::PingSetup &ping)
{
    if (!ping.enabled)
        return MonitorService::tr("ping mode off");
    const QString address = ping.address.trimmed();
    return MonitorService::tr("ping mode on %1 (%2 ms)")
        .arg(address.isEmpty() ? MonitorService::tr("no address") : address)
        .arg(ping.replyWaitMs);
}
} // namespace

static_assert(MonitorService::maxTickMs == Heartbeat::intervalMs,
              "the service's default interval is the board's");

QString MonitorService::stateDirectory()
{
    return qEnvironmentVariable("STATE_DIRECTORY").section(QLatin1Char(':'), 0, 0);
}

QString MonitorService::journalFolder(const Options &options)
{
    return options.journalFolder.isEmpty() ? Platform::system().stateFolder()
                                           : options.journalFolder;
}

QString MonitorService::overlayFile(const Options &options)
{
    if (options.control == Control::None || options.configFile.isEmpty())
        return QString();
    return journalFolder(options) + QStringLiteral("/settings.ini");
}

namespace
{
LocalOwner::Options ownerOptions(const MonitorService::Options &options, int tickMs)
{
    LocalOwner::Options owner;
    owner.tickMs = tickMs;
    owner.configFile = options.configFile;
    owner.machineSettings = options.machineSettings;
    owner.overlayFile = MonitorService::overlayFile(options);
    owner.journalFolder = MonitorService::journalFolder(options);
    owner.metricsFolder = options.metricsFolder;
    owner.serveEndpoint = options.control != MonitorService::Control::None;
    owner.scope = options.control == MonitorService::Control::System
                      ? ControlEndpoint::Scope::System
                      : ControlEndpoint::Scope::User;
    owner.program = QStringLiteral("tarvelle-monitord");
    owner.feeder = options.control == MonitorService::Control::System
                       ? MonitorService::tr("system service")
                       : MonitorService::tr("user service");
#ifdef TARVELLE_HAVE_MQTT
    owner.publish = &MonitorPublishing::startFor;
#endif
    return owner;
}
} // namespace

MonitorService::MonitorService(const Options &options, QObject *parent)
    : QObject(parent), options(options), tickMs(qBound(minTickMs, options.tickMs, maxTickMs)),
      notifier(new SystemdNotifier(Platform::system(), this)),
      local(new LocalOwner(ownerOptions(options, tickMs), this)), store(local->settings()),
      core(local->monitor()), stopAction(new StopAction(this)), firstAnswerDue(new QTimer(this))
{
    firstAnswerDue->setSingleShot(true);
    // Two heartbeats gone by without an answer.
    firstAnswerDue->setInterval(2 * tickMs + 1000);
    connect(firstAnswerDue, &QTimer::timeout, this, [this] {
        if (core->state()->kind() != LinkState::Kind::AwaitingAnswer || stopping)
            return;
        const QString text = tr("No answer yet from the board on %1, %2 s after the first "
                                "request")
                                 .arg(core->port())
                                 .arg(firstAnswerDue->interval() / 1000);
        writeLine(Warning, text);
        emit firstAnswerLate(text);
    });
    connect(stopAction, &StopAction::decided, this, &MonitorService::stopDecided);
    connect(local, &LocalOwner::reloadRefused, this, [this](const QStringList &reasons) {
        notifier->notifyReloading();
        writeLine(Info, tr("Reloading the settings"));
        for (const QString &reason : reasons)
            writeLine(Error, tr("Reload refused: %1").arg(reason));
        notifier->notifyReady();
    });
    connect(local, &LocalOwner::reloadUnanswered, this, [](const QString &reason) {
        writeLine(Error, tr("Settings reloaded, but %1").arg(reason));
    });
    if (ControlOwner *owner = local->controlOwner()) {
        // Who commanded the board, and who was refused, in the system journal too.
        connect(owner->server(), &ControlServer::commandAccepted, this,
                [](const QString &command, const QString &peer) {
                    writeLine(Info, tr("Command from %1: %2").arg(peer, command));
                });
        connect(owner->server(), &ControlServer::commandRefused, this,
                [](const QString &command, const QString &peer, const QString &reason) {
                    writeLine(Warning,
                              tr("Command refused to %1: %2 (%3)").arg(peer, command, reason));
                });
        connect(owner->server(), &ControlServer::refusalsFolded, this,
                [](int count, const QString &who) {
                    writeLine(Warning,
                              tr("… and %1 more refused requests from %2").arg(count).arg(who));
                });
    }
    connect(local, &LocalOwner::reloadStarted, this, &MonitorService::reportReloadStart);
    connect(local, &LocalOwner::reloaded, this, &MonitorService::reportReload);
    connect(local, &LocalOwner::settingsChangeApplied, this, &MonitorService::reportChange);
    connect(local, &LocalOwner::checkChanged, this, [this](const QString &text) {
        writeLine(Info, text);
        reportOverrides();
    });
    connect(local, &LocalOwner::exportProblem, this,
            [](const QString &text) { writeLine(Warning, text); });
    connect(local, &LocalOwner::monitorStarted, this, [this] {
        // Without a port the ticks still run: they are the service's sign of
        // life to the service manager's watchdog.
        if (!core->isHeartbeatRunning())
            core->restartHeartbeat();
        started = true;
        if (!overridesNamed.isEmpty())
            core->journal()->append(tr("%1 overrides %2 of %3")
                                        .arg(store->overlay()->fileName(),
                                             overridesNamed.join(QStringLiteral(", ")),
                                             store->store()->fileName()));
    });

#ifndef Q_OS_WIN
    // On Windows the service manager's controls and the console's Ctrl+C stop
    // the service instead (src/service/windows/).
    auto *signalWatcher = new UnixSignalWatcher(this);
    connect(signalWatcher, &UnixSignalWatcher::terminateRequested, this, &MonitorService::stop);
    connect(signalWatcher, &UnixSignalWatcher::reloadRequested, this, &MonitorService::reload);
#endif
    connect(core, &Monitor::stateChanged, this, [this] { reportState(); });
    // The last answer's time in STATUS= moves on with each answer.
    connect(core, &Monitor::lastAnswerChanged, this, [this] { reportState(Quietly); });
    connect(core, &Monitor::ticked, this, &MonitorService::tickRan);
    connect(core, &Monitor::shutDownFinished, this, &MonitorService::finishStop);
    connect(core, &Monitor::sleepWatchProblem, this,
            [](const QString &reason) { writeLine(Warning, reason); });
    connect(core, &Monitor::boardResetFound, this, [](const BoardReset &reset) {
        writeLine(Warning, reset.text(QDateTime::currentDateTime()));
    });
    connect(core, &Monitor::resetBudgetSpent, this,
            [](const QString &text) { writeLine(Warning, text); });
    connect(core, &Monitor::leftSetPulseReleased, this,
            [](const QString &text) { writeLine(Warning, text); });
}

void MonitorService::writeLine(Priority priority, const QString &text)
{
    // Every control character: journald ends a line at a NUL as at a line
    // break, and the rest would stand alone at the default priority.
    QString flat = text;
    for (QChar &c : flat) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    }
    QByteArray line = "<" + QByteArray::number(int(priority)) + ">" + flat.toUtf8() + '\n';
    // One write, so that lines from other threads never interleave within it.
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

void MonitorService::start()
{
    reportSettingsProblems();
    local->applySettings();

    const QString previousEnding = core->previousRunEnding();
    if (!previousEnding.isEmpty())
        writeLine(Warning, previousEnding);

    const bool idle = core->port().isEmpty();
    // Said only when shortened: the board's own 3 s goes without saying.
    const QString interval =
        tickMs == maxTickMs ? QString() : tr(", a heartbeat every %1 ms").arg(tickMs);
    if (idle) {
        // The one line of a service that has no board yet: it says how to
        // give it one, and the state line would only repeat it.
        writeLine(Info, tr("Started Tarvelle Monitor %1 without a port: idle, nothing is sent. %2 "
                           "(journal %3%4)")
                            .arg(QStringLiteral(TARVELLE_VERSION), portAdvice(),
                                 core->journal()->filePath(), interval));
    } else {
        writeLine(Info,
                  tr("Started Tarvelle Monitor %1: settings %2, journal %3, port %4, period %5 "
                     "min, %6%7")
                      .arg(QStringLiteral(TARVELLE_VERSION), store->store()->fileName(),
                           core->journal()->filePath(), core->port())
                      .arg(core->period())
                      .arg(pingText(core->pingSetup()), interval));
    }
    QString error;
    if (!local->start(&error) && local->controlOwner()) {
        notServed = error;
        writeLine(Warning, tr("Control endpoint not served: %1").arg(error));
    }

    watchdog = notifier->watchdogEnabled();
    reportState(idle ? Quietly : OnStderr);
    notifier->notifyReady();
}

QString MonitorService::portAdvice() const
{
    return tr("Set Port= in %1, then reload the service").arg(store->store()->fileName());
}

void MonitorService::reportSettingsProblems()
{
    // A folder, an unreadable file or one not in INI form is among the
    // settings' own problems, which the tray program shows too.
    if (!options.configFile.isEmpty() && !QFileInfo::exists(options.configFile))
        writeLine(Warning,
                  tr("No configuration file %1; the defaults apply").arg(options.configFile));
    if (!options.configFile.isEmpty()) {
        const ConfigCheck check(options.configFile);
        for (const QString &problem : check.keyWarnings())
            writeLine(Warning, problem);
    }
    const QStringList problems = store->problems();
    for (const QString &problem : problems)
        writeLine(Warning, problem);
    // A check still under way at the next tick counts as no answer: only a
    // shortened interval can come below the longest reply wait.
    if (store->pingMode() && store->pingTimeout() >= tickMs)
        writeLine(Warning, tr("PingTimeOut=%1 is not shorter than the heartbeat interval of %2 "
                              "ms: a reply that takes longer than the interval counts as none")
                               .arg(store->pingTimeout())
                               .arg(tickMs));
    reportOverrides();
}

void MonitorService::reportOverrides()
{
    if (!store->overlay())
        return;
    const QStringList keys = store->overriddenKeys();
    if (keys == overridesNamed)
        return;
    overridesNamed = keys;
    if (keys.isEmpty())
        return;
    const QString text = tr("%1 overrides %2 of %3")
                             .arg(store->overlay()->fileName(), keys.join(QStringLiteral(", ")),
                                  store->store()->fileName());
    writeLine(Notice, text);
    // At the start the journal's first line of the run is still to come.
    if (started)
        core->journal()->append(text);
}

void MonitorService::reload()
{
    local->reload();
}

// The files are read again: said, and their problems with it.
void MonitorService::reportReloadStart()
{
    notifier->notifyReloading();
    writeLine(Info, tr("Reloading the settings"));
    reportSettingsProblems();
}

// The period is on its way; the reload is answered once the board has it.
void MonitorService::reportReload()
{
    const int period = core->period();
    const Monitor::PingSetup ping = core->pingSetup();
    const QString port = core->port();
    writeLine(Info, tr("Settings reloaded: port %1, period %2 min, %3")
                        .arg(port.isEmpty() ? tr("none") : port)
                        .arg(period)
                        .arg(pingText(ping)));
    reportState();
    notifier->notifyReady();
}

// Stored over the configuration by the owner, so that it outlives a restart,
// and applied.
void MonitorService::reportChange(const SettingsChange &change, const QString &saveError)
{
    if (saveError.isEmpty()) {
        writeLine(Info,
                  tr("Settings changed through the control endpoint: %1, kept in %2")
                      .arg(change.summary(),
                           (store->overlay() ? store->overlay() : store->store())->fileName()));
    } else {
        writeLine(Warning, tr("Settings changed through the control endpoint: %1, but not kept: %2")
                               .arg(change.summary(), saveError));
    }
    reportOverrides();
    reportState();
}

void MonitorService::reportState(Report report)
{
    if (stopped)
        return;
    const LinkState *state = core->state();
    QString text = state->text();
    if (state->kind() == LinkState::Kind::NoPort)
        text += QStringLiteral(". ") + portAdvice();
    // The resets counted and the budget left go with STATUS= only: they
    // change by themselves no line of the log.
    QString status = text;
    const QString budget = state->budget();
    if (!budget.isEmpty())
        status += QStringLiteral(". ") + budget;
    if (text == reportedState && status == reportedStatus)
        return;
    const QString previous = reportedState;
    reportedState = text;
    reportedStatus = status;
    if (report == OnStderr && text != previous)
        writeLine(priorityOf(*state), text);
    if (state->kind() == LinkState::Kind::AwaitingAnswer) {
        if (!firstAnswerDue->isActive())
            firstAnswerDue->start();
    } else {
        firstAnswerDue->stop();
    }
    notifier->notifyStatus(status);
}

void MonitorService::tickRan()
{
    if (watchdog)
        notifier->notifyWatchdog();
}

void MonitorService::stop(int signalNumber)
{
    stopFor(signalName(signalNumber));
}

void MonitorService::stopFor(const QString &cause)
{
    if (stopping)
        return;
    stopping = true;
    notifier->notifyStopping();
    writeLine(Info, tr("Stopping on %1").arg(cause));
    // Clients are told at once, before the board's last requests. Whether a
    // shutdown is under way is asked first: a pause must not outlast a
    // shutdown that hangs.
    local->stopServing();
    stopAction->decide(store->stopAction());
}

void MonitorService::stopForKnown(const QString &cause, bool systemShutdown)
{
    stopAction->setShutdownKnown(systemShutdown);
    stopFor(cause);
}

void MonitorService::stopDecided(bool pauseBoard, const QString &why)
{
    if (!core->port().isEmpty()) {
        QString text;
        if (pauseBoard) {
            core->pauseForStop();
            text = StopAction::pausedText();
        } else {
            text = StopAction::countingText(core->state()->lastHeartbeat(), core->period(),
                                            QDateTime::currentDateTime());
            if (!why.isEmpty())
                text = tr("Stop_action=pause, but %1. %2").arg(why, text);
        }
        writeLine(Warning, text);
        core->journal()->append(text);
        emit stopTold(text, pauseBoard);
    }
    // MQTT says goodbye once the monitor is done.
    local->stopInOrder();
}

void MonitorService::finishStop()
{
    if (stopped)
        return;
    stopped = true;
    writeLine(Info, tr("Stopped in order"));
    emit finished(0);
}
