#include "monitor.h"

#include "eventjournal.h"
#include "heartbeat.h"
#include "linkstate.h"
#include "monitorsettings.h"
#include "protectionnotifier.h"
#include "pulsescheduler.h"
#include "sleeppause.h"
#include "sleepwatcher.h"
#include "watchdoglink.h"

#ifndef Q_OS_WIN
#include "serialportlock.h"
#endif

#include <QSerialPort>

namespace
{
QString commandName(const QString &request)
{
    struct Name {
        const char *request;
        const char *text;
    };
    static const Name names[] = {{"~S3", "channel 3 set"},        {"~S4", "channel 4 set"},
                                 {"~R3", "channel 3 released"},   {"~R4", "channel 4 released"},
                                 {"~T1", "self test reset"},      {"~T2", "self test power"},
                                 {"~P1", "board timer paused"},   {"~P0", "board timer resumed"},
                                 {"~I", "firmware version asked"}};
    for (const Name &name : names) {
        if (request == QLatin1String(name.request))
            return QStringLiteral("%1 (%2)").arg(request, QLatin1String(name.text));
    }
    return request;
}
} // namespace

Monitor::Monitor(MonitorSettings *settings, EventJournal *journal, QObject *parent)
    : QObject(parent), store(settings), eventJournal(journal ? journal : new EventJournal()),
      watchdogLink(new WatchdogLink(this)), feeder(new Heartbeat(watchdogLink, this)),
      linkState(new LinkState(this)), protectionNotifier(new ProtectionNotifier(linkState, this)),
      channelPulses(new PulseScheduler(this))
{
    store->setParent(this);
    eventJournal->setParent(this);
    // Loading the settings may journal this run's link state before
    // recordStart(), which would pass for the previous run's last sign of life.
    previousEnding = eventJournal->previousRunEnding();

    connect(watchdogLink, &WatchdogLink::portChanged, linkState, &LinkState::portSelected);
    connect(watchdogLink, &WatchdogLink::replyReceived, linkState, &LinkState::replyReceived);
    connect(watchdogLink, &WatchdogLink::noReply, linkState, &LinkState::noReply);
    connect(watchdogLink, &WatchdogLink::openFailed, this, &Monitor::openFailed);
    connect(feeder, &Heartbeat::heartbeatSent, linkState, &LinkState::heartbeatSubmitted);
    connect(feeder, &Heartbeat::heartbeatWithheld, linkState, &LinkState::heartbeatWithheld);
    connect(linkState, &LinkState::changed, this, &Monitor::stateMeaningChanged);
    // A pulse is timed from the moment its set request was written.
    connect(watchdogLink->worker(), &SerialThread::written, channelPulses,
            &PulseScheduler::onWritten);
    connect(watchdogLink->worker(), &SerialThread::ended, channelPulses, &PulseScheduler::onEnded);
    wireSleepPause();
}

void Monitor::wireSleepPause()
{
    SleepPause::Hooks hooks;
    hooks.submit = [this](const QString &request) { return watchdogLink->send(request); };
    hooks.stopTicks = [this] {
        tickingBeforeSleep = feeder->isRunning();
        feeder->stop();
    };
    // Ticks that never ran (no port chosen yet) are not started by waking.
    hooks.startTicks = [this] {
        if (tickingBeforeSleep)
            feeder->startTicks();
    };
    hooks.period = [this] { return feeder->period(); };
    hooks.allowSleep = [this] {
        if (watcher)
            watcher->allowSleep();
    };
    pauseForSleep = new SleepPause(hooks, this);
    connect(watchdogLink, &WatchdogLink::written, pauseForSleep, &SleepPause::requestWritten);
    connect(pauseForSleep, &SleepPause::pausedForSleep, this, &Monitor::pausedForSleep);
    connect(pauseForSleep, &SleepPause::resumedAfterSleep, this, &Monitor::resumedAfterSleep);
    setSleepWatcher(SleepWatcher::create());
}

void Monitor::setSleepWatcher(SleepWatcher *replacement)
{
    delete watcher;
    watcher = replacement;
    sleepProblemJournaled.clear();
    if (!watcher)
        return;
    watcher->setParent(this);
    connect(watcher, &SleepWatcher::aboutToSleep, pauseForSleep, &SleepPause::prepareForSleep);
    connect(watcher, &SleepWatcher::wokeUp, pauseForSleep, &SleepPause::resumeAfterSleep);
    connect(watcher, &SleepWatcher::availabilityChanged, this, &Monitor::sleepAvailabilityChanged);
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
}

void Monitor::pausedForSleep()
{
    eventJournal->append(tr("Computer going to sleep: board timer paused"));
    linkState->timerPaused(LinkState::PauseCause::Sleep);
}

void Monitor::resumedAfterSleep()
{
    if (pauseForSleep->isPausedByUser()) {
        eventJournal->append(tr("Computer woke up: board timer stays paused from the menu"));
        linkState->timerPaused(LinkState::PauseCause::Menu);
        return;
    }
    eventJournal->append(tr("Computer woke up: board timer resumed"));
    linkState->timerResumed();
}

void Monitor::openFailed(const QString &port, int code, const QString &reason)
{
    if (code == SerialThread::RefusedByPolicyError) {
        linkState->openRefused(port, reason);
        return;
    }
    QString holder;
#ifndef Q_OS_WIN
    // Qt reports a port locked or held by another program as a permission
    // error; only then is there a holder to look for. A board that is gone
    // is retried every tick and costs no lock-file reading.
    if (code == QSerialPort::PermissionError)
        holder = SerialPortLock().holderDescription(port);
#else
    Q_UNUSED(code)
#endif
    linkState->openFailed(port, reason, holder);
}

void Monitor::stateMeaningChanged()
{
    if (linkState->isLossOfProtection() && linkState->lastHeartbeat().isValid())
        eventJournal->lastHeartbeatWritten(linkState->lastHeartbeat());
    eventJournal->linkStateChanged(*linkState);
    emit stateChanged();
}

void Monitor::changePeriod(int minutes)
{
    store->setPeriod(minutes);
    feeder->setPeriod(minutes);
    feeder->sendPeriod();
    eventJournal->periodChanged(minutes);
}

void Monitor::command(const QString &request)
{
    const bool release = request.startsWith(QLatin1String("~R"));
    watchdogLink->send(request, release ? SerialThread::Urgent : SerialThread::Normal);
    eventJournal->menuCommand(commandName(request));
    if (request == QLatin1String("~P1")) {
        pauseForSleep->setPausedByUser(true);
        linkState->timerPaused();
    } else if (request == QLatin1String("~P0")) {
        pauseForSleep->setPausedByUser(false);
        linkState->timerResumed();
    }
}

void Monitor::pulse(int channel, int widthMs)
{
    const QString set = QStringLiteral("~S") + QString::number(channel);
    const quint64 ticket = watchdogLink->send(set);
    eventJournal->menuCommand(
        tr("%1 (channel %2 pulse of %3 ms)").arg(set).arg(channel).arg(widthMs));
    channelPulses->begin(channel, widthMs, ticket);
}

void Monitor::setPingMode(bool on, const QString &targets)
{
    eventJournal->pingModeChanged(on, targets);
}

void Monitor::followStoredPingSetup()
{
    feeder->setPingSource([this] {
        return Heartbeat::PingSetup{store->pingMode(), store->pingAddress(), store->pingTimeout(),
                                    store->pingRule()};
    });
}

QString Monitor::recordStart()
{
    const QString ending = previousEnding;
    if (!ending.isEmpty())
        eventJournal->append(ending);
    eventJournal->started(QStringLiteral(TARVELLE_VERSION), watchdogLink->port());
    return ending;
}

void Monitor::recordStop()
{
    eventJournal->stoppedInOrder();
}

void Monitor::shutDown()
{
    if (stopped)
        return;
    stopped = true;
    channelPulses->releaseAllNow();
    feeder->stop();
    recordStop();
    watchdogLink->worker()->finishQueued();
}
