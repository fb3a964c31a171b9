#include "core/heartbeat/heartbeat.h"

#include "core/board/boardlink.h"
#include "core/checks/check.h"
#include "core/checks/checkset.h"

#include <QTimer>

Heartbeat::Heartbeat(BoardLink *link, const Platform &platform, QObject *parent)
    : QObject(parent), link(link), platform(platform), tickTimer(new QTimer(this))
{
    // A coarse timer may shift each tick by up to 5 % to batch wake-ups; the
    // board should see its heartbeat every interval, to the millisecond.
    tickTimer->setTimerType(Qt::PreciseTimer);
    connect(tickTimer, &QTimer::timeout, this, &Heartbeat::tick);
    connect(link, &BoardLink::written, this, [this](quint64 ticket, qint64 ageMs) {
        if (ticket != 0 && ticket == heartbeatTicket)
            emit heartbeatWritten(ageMs);
        if (ticket != 0 && ticket == periodTicket)
            periodOwed = false;
    });
    // Every reopen of the port follows a failure: whatever answers next may
    // be another board, or this one restarted on its own default.
    connect(link, &BoardLink::requestFailed, this, [this] {
        periodOwed = true;
        periodTicket = 0;
    });
}

bool Heartbeat::isRunning() const
{
    return tickTimer->isActive();
}

bool Heartbeat::isChecking() const
{
    return hostCheck && hostCheck->isRunning();
}

// Made on the first tick in ping mode: without ping mode, no probe thread.
HostCheck *Heartbeat::check()
{
    if (!hostCheck) {
        hostCheck = new HostCheck(platform, this);
        connect(hostCheck, &HostCheck::finished, this, &Heartbeat::checkDone);
    }
    return hostCheck;
}

void Heartbeat::start()
{
    stop();
    sendPeriod();
    tickTimer->start(tickMs);
}

void Heartbeat::startTicks()
{
    // start() on a running timer restarts it: the next tick is one interval
    // from now.
    tickTimer->start(tickMs);
}

void Heartbeat::stop()
{
    tickTimer->stop();
    // A verdict arriving after the stop would feed a board nobody feeds now.
    if (hostCheck)
        hostCheck->abandon();
}

quint64 Heartbeat::sendPeriod()
{
    // A failure kept from the last tick would make this period owed again.
    link->collect();
    periodTicket = link->send(BoardRequest::period(periodMinutes));
    return periodTicket;
}

void Heartbeat::tick()
{
    // The last tick's outcome, kept by the worker while it changed nothing,
    // counts before this tick decides what it owes.
    link->collect();
    // The previous tick's check had its whole interval: the hosts did not
    // answer in time, and its heartbeat is not owed any more.
    if (isChecking())
        conclude(false, hostCheck->abandon());

    if (!ping.checks()) {
        const bool judged = alwaysJudged && alwaysJudged();
        if (!othersWithhold() && !judged) {
            submitHeartbeat();
            return;
        }
        const QStringList failing =
            othersWithhold() ? otherChecks->withholdingFailures() : QStringList();
        decide(failing.isEmpty(), failing.join(QStringLiteral("; ")));
        return;
    }
    HostCheck *const hosts = check();
    hosts->setTargets(ping.address);
    hosts->setRule(ping.rule);
    hosts->setReplyWaitMs(ping.replyWaitMs);
    hosts->start();
}

void Heartbeat::checkDone(bool passed, const QVector<HostCheck::TargetResult> &results)
{
    conclude(passed, results);
}

void Heartbeat::conclude(bool passed, const QVector<HostCheck::TargetResult> &results)
{
    emit checkFinished(results);
    QString why = passed ? QString() : HostCheck::failureSummary(results);
    if (Check *const pingCheck = otherChecks ? otherChecks->ping() : nullptr) {
        // A failure's evidence is its summary: each target's own words are
        // formatted only for a pass, which shows them.
        QStringList seen;
        qint64 longest = 0;
        for (const HostCheck::TargetResult &result : results) {
            if (passed)
                seen << HostCheck::describe(result);
            longest = qMax(longest, result.elapsedMs);
        }
        pingCheck->record({passed ? Check::Outcome::Pass : Check::Outcome::Fail,
                           passed ? seen.join(QStringLiteral(", ")) : why},
                          longest);
    }
    if (othersWithhold()) {
        const QStringList failing = otherChecks->withholdingFailures();
        if (!failing.isEmpty()) {
            // The hosts' words first, as they always read.
            QStringList parts;
            if (!why.isEmpty())
                parts << why;
            why = (parts + failing).join(QStringLiteral("; "));
            passed = false;
        }
    }
    decide(passed, why);
}

bool Heartbeat::othersWithhold() const
{
    return otherChecks && otherChecks->hasWithholding();
}

void Heartbeat::decide(bool passed, QString why)
{
    const bool feed = judge ? judge(passed, &why) : passed;
    if (feed)
        submitHeartbeat();
    else
        emit heartbeatWithheld(why);
}

void Heartbeat::submitHeartbeat()
{
    // Once per drop: a period already queued is not queued again. The
    // heartbeat follows once the period is written, so that a board that is
    // gone costs one failed request a tick, not two, and a board that is back
    // gets its period first all the same.
    if (periodOwed && periodTicket == 0) {
        periodTicket =
            link->sendRoutine(BoardRequest::period(periodMinutes), BoardRequest::heartbeat());
        if (periodTicket != 0) {
            heartbeatTicket = periodTicket + 1;
            emit heartbeatSent();
            return;
        }
    }
    heartbeatTicket = link->sendRoutine(BoardRequest::heartbeat());
    emit heartbeatSent();
}
