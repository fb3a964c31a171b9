#include "monitorservice.h"

#include "eventjournal.h"
#include "heartbeat.h"
#include "linkstate.h"
#include "monitor.h"
#include "monitorsettings.h"
#include "sleepwatcher.h"
#include "systemdnotifier.h"
#include "unixsignalwatcher.h"
#include "watchdoglink.h"

#include <QFileInfo>
#include <QSettings>
#include <QTimer>

#include <csignal>
#include <cstdio>

namespace
{
// How long the orderly stop waits for the requests already handed to the
// worker: a few transactions, well inside systemd's TimeoutStopSec=.
constexpr int drainBoundMs = 5000;

MonitorService::Priority priorityOf(const LinkState &state)
{
    // A service installed and started before anyone named the board is not
    // a fault: it waits, quietly, to be told.
    if (state.kind() == LinkState::Kind::NoPort)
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

QString pingText(const Heartbeat::PingSetup &ping)
{
    if (!ping.enabled)
        return MonitorService::tr("ping mode off");
    const QString address = ping.address.trimmed();
    return MonitorService::tr("ping mode on %1 (%2 ms)")
        .arg(address.isEmpty() ? MonitorService::tr("no address") : address)
        .arg(ping.replyWaitMs);
}
} // namespace

QString MonitorService::stateDirectory()
{
    return qEnvironmentVariable("STATE_DIRECTORY").section(QLatin1Char(':'), 0, 0);
}

MonitorService::MonitorService(const Options &options, QObject *parent)
    : QObject(parent), options(options), signalWatcher(new UnixSignalWatcher(this)),
      notifier(new SystemdNotifier(this))
{
    MonitorSettings *settings = options.configFile.isEmpty()
                                    ? new MonitorSettings()
                                    : new MonitorSettings(options.configFile);
    EventJournal *journal = options.journalFolder.isEmpty()
                                ? new EventJournal()
                                : new EventJournal(options.journalFolder);
    core = new Monitor(settings, journal, this);

    connect(signalWatcher, &UnixSignalWatcher::terminateRequested, this, &MonitorService::stop);
    connect(signalWatcher, &UnixSignalWatcher::reloadRequested, this, &MonitorService::reload);
    connect(core, &Monitor::stateChanged, this, &MonitorService::linkStateChanged);
    connect(core->heartbeat(), &Heartbeat::heartbeatSent, this, &MonitorService::tickRan);
    connect(core->heartbeat(), &Heartbeat::heartbeatWithheld, this, &MonitorService::tickRan);
    connect(core->link()->worker(), &QThread::finished, this, &MonitorService::finishStop);
    if (SleepWatcher *watcher = core->sleepWatcher())
        connect(watcher, &SleepWatcher::availabilityChanged, this,
                &MonitorService::sleepWatchChanged);
}

void MonitorService::writeLine(Priority priority, const QString &text)
{
    QByteArray line = "<" + QByteArray::number(int(priority)) + ">" + text.toUtf8();
    for (char &c : line) {
        if (c == '\n' || c == '\r' || c == '\t')
            c = ' ';
    }
    line += '\n';
    // One write, so that lines from other threads never interleave within it.
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

void MonitorService::start()
{
    reportSettingsProblems();
    applySettings();

    const QString previousEnding = core->recordStart();
    if (!previousEnding.isEmpty())
        writeLine(Warning, previousEnding);

    const MonitorSettings *settings = core->settings();
    const Heartbeat::PingSetup ping = core->heartbeat()->pingSetup();
    const bool idle = settings->port().isEmpty();
    if (idle) {
        // The one line of a service that has no board yet: it says how to
        // give it one, and the state line would only repeat it.
        writeLine(Info, tr("Started Tarvelle Monitor %1 without a port: idle, nothing is sent. %2 "
                           "(journal %3)")
                            .arg(QStringLiteral(TARVELLE_VERSION), portAdvice(),
                                 core->journal()->filePath()));
    } else {
        writeLine(Info,
                  tr("Started Tarvelle Monitor %1: settings %2, journal %3, port %4, period %5 "
                     "min, %6")
                      .arg(QStringLiteral(TARVELLE_VERSION), settings->store()->fileName(),
                           core->journal()->filePath(), settings->port())
                      .arg(core->heartbeat()->period())
                      .arg(pingText(ping)));
    }
    if (ping.enabled)
        core->setPingMode(true, ping.address);

    core->heartbeat()->start();

    watchdog = SystemdNotifier::watchdogEnabled();
    reportState(idle ? Quietly : OnStderr);
    notifier->notifyReady();
}

QString MonitorService::portAdvice() const
{
    return tr("Set Port= in %1, then reload the service")
        .arg(core->settings()->store()->fileName());
}

void MonitorService::sleepWatchChanged()
{
    const SleepWatcher *watcher = core->sleepWatcher();
    const QString reason = watcher->isAvailable() ? QString() : watcher->unavailableReason();
    // One warning per reason, as the journal keeps it: a board left counting
    // through a sleep resets the machine as it wakes.
    if (reason.isEmpty() || reason == sleepProblemReported) {
        sleepProblemReported = reason;
        return;
    }
    sleepProblemReported = reason;
    writeLine(Warning, reason);
}

void MonitorService::applySettings()
{
    const MonitorSettings *settings = core->settings();
    core->link()->setPort(settings->port());
    core->heartbeat()->setPeriod(settings->period());
    // Each tick reads ping mode, targets, reply wait and rule from the store,
    // as the reloaded settings hold them.
    core->followStoredPingSetup();
}

void MonitorService::reportSettingsProblems()
{
    if (!options.configFile.isEmpty()) {
        const QFileInfo file(options.configFile);
        if (!file.exists())
            writeLine(Warning,
                      tr("No configuration file %1; the defaults apply").arg(file.filePath()));
        else if (!file.isReadable())
            writeLine(Warning, tr("Cannot read the configuration file %1; the defaults apply")
                                   .arg(file.filePath()));
    }
    if (core->settings()->store()->status() == QSettings::FormatError)
        writeLine(Warning, tr("%1 is not in INI form; what could be read applies")
                               .arg(core->settings()->store()->fileName()));
    const QStringList problems = core->settings()->problems();
    for (const QString &problem : problems)
        writeLine(Warning, problem);
}

void MonitorService::reload()
{
    if (stopping)
        return;
    notifier->notifyReloading();
    writeLine(Info, tr("Reloading the settings"));

    const int oldPeriod = core->heartbeat()->period();
    const Heartbeat::PingSetup oldPing = core->heartbeat()->pingSetup();
    // Unchanged here, so this only reads the file again.
    core->settings()->store()->sync();
    reportSettingsProblems();
    applySettings();
    // The period goes out on every reload: a board swapped meanwhile, or one
    // on a newly named port, gets it at once.
    sendPeriod();

    const int period = core->heartbeat()->period();
    const Heartbeat::PingSetup ping = core->heartbeat()->pingSetup();
    if (period != oldPeriod)
        core->journal()->periodChanged(period);
    if (ping.enabled != oldPing.enabled || ping.address != oldPing.address)
        core->setPingMode(ping.enabled, ping.address);
    const QString port = core->link()->port();
    writeLine(Info, tr("Settings reloaded: port %1, period %2 min, %3")
                        .arg(port.isEmpty() ? tr("none") : port)
                        .arg(period)
                        .arg(pingText(ping)));
    reportState();
    notifier->notifyReady();
}

void MonitorService::sendPeriod()
{
    core->heartbeat()->sendPeriod();
}

void MonitorService::linkStateChanged()
{
    // A board that comes back after its port was gone or after it stopped
    // answering may have been unplugged or restarted, and then runs on its
    // own default period until it is told the stored one.
    const LinkState::Kind kind = core->state()->kind();
    if (kind == LinkState::Kind::PortUnavailable || kind == LinkState::Kind::NotAnswering) {
        periodOwed = true;
    } else if (kind == LinkState::Kind::Answering && periodOwed && !stopping) {
        periodOwed = false;
        sendPeriod();
    }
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
    if (text == reportedState)
        return;
    reportedState = text;
    if (report == OnStderr)
        writeLine(priorityOf(*state), text);
    notifier->notifyStatus(text);
}

void MonitorService::tickRan()
{
    if (watchdog)
        notifier->notifyWatchdog();
}

void MonitorService::stop(int signalNumber)
{
    if (stopping)
        return;
    stopping = true;
    notifier->notifyStopping();
    writeLine(Info, tr("Stopping on %1").arg(signalName(signalNumber)));
    core->heartbeat()->stop();
    // The tray program's Quit first releases the channels a pulse still
    // holds; the service never pulses, so it has nothing to release.
    drainWorker();
}

// The one place where the orderly stop waits for the worker: it performs
// what is queued within its own bound, then its thread ends.
void MonitorService::drainWorker()
{
    SerialThread *worker = core->link()->worker();
    worker->finishQueued();
    if (!worker->isRunning()) {
        finishStop();
        return;
    }
    QTimer::singleShot(drainBoundMs, this, &MonitorService::finishStop);
}

void MonitorService::finishStop()
{
    if (stopped)
        return;
    stopped = true;
    // Whatever still comes back belongs to no run any more: the journal's
    // last line is the orderly stop.
    core->state()->blockSignals(true);
    core->recordStop();
    writeLine(Info, tr("Stopped in order"));
    emit finished(0);
}
