#include "monitor.h"

#include "eventjournal.h"
#include "heartbeat.h"
#include "linkstate.h"
#include "monitorsettings.h"
#include "protectionnotifier.h"
#include "watchdoglink.h"

#ifndef Q_OS_WIN
#include "serialportlock.h"
#endif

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
      linkState(new LinkState(this)), protectionNotifier(new ProtectionNotifier(linkState, this))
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
}

void Monitor::openFailed(const QString &port, const QString &reason)
{
    QString holder;
#ifndef Q_OS_WIN
    // Read only from files: cheap enough for every failed open.
    holder = SerialPortLock().holderDescription(port);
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
    watchdogLink->send(request);
    eventJournal->menuCommand(commandName(request));
    if (request == QLatin1String("~P1"))
        linkState->timerPaused();
    else if (request == QLatin1String("~P0"))
        linkState->timerResumed();
}

void Monitor::setPingMode(bool on, const QString &targets)
{
    eventJournal->pingModeChanged(on, targets);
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
