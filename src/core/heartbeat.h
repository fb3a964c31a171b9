#pragma once

#include "hostcheck.h"

#include <QObject>
#include <QString>
#include <QVector>

class QTimer;
class WatchdogLink;

// Feeds the board: a heartbeat every 3 s and the watchdog period on demand.
// In ping mode a tick starts a host check and returns at once; its heartbeat
// goes out only when the check passes, so the board resets the machine once
// the network has been gone for a period. A check still running when the
// next tick comes counts as no answer.
class Heartbeat : public QObject
{
    Q_OBJECT

public:
    static constexpr int intervalMs = 3000;

    explicit Heartbeat(WatchdogLink *link, QObject *parent = nullptr);

    int period() const { return periodMinutes; }
    void setPeriod(int minutes) { periodMinutes = minutes; }

    // What ping mode asks of a tick, as pushed in last.
    struct PingSetup {
        bool enabled = false;
        QString address; // comma-separated targets; a single address is a list of one
        int replyWaitMs = 200;
        HostCheck::Rule rule = HostCheck::Rule::AnyAnswers;
    };
    void setPingSetup(const PingSetup &setup) { ping = setup; }
    PingSetup pingSetup() const { return ping; }

    bool isRunning() const;
    QTimer *timer() const { return tickTimer; }
    // Whether a tick's host check is still under way.
    bool isChecking() const;

signals:
    void heartbeatSent();
    // The last heartbeat sent has been written to the port.
    void heartbeatWritten();
    // A tick in ping mode whose check failed or did not finish before the
    // next tick; why names the targets that did not answer
    // (HostCheck::failureSummary).
    void heartbeatWithheld(const QString &why);
    // Each target's outcome of a tick's check, finished or abandoned.
    void checkFinished(const QVector<HostCheck::TargetResult> &results);

public slots:
    // Sends the period, then ticks every 3 s from now on.
    void start();
    // Ticks every 3 s from now on, without sending the period: for a caller
    // that has just sent it itself.
    void startTicks();
    // No more ticks; a check under way is dropped without a verdict.
    void stop();
    void sendPeriod();
    void tick();

private:
    HostCheck *check();
    void checkDone(bool passed, const QVector<HostCheck::TargetResult> &results);
    void submitHeartbeat();

    WatchdogLink *link;
    QTimer *tickTimer;
    HostCheck *hostCheck = nullptr;
    int periodMinutes = 5;
    PingSetup ping;
    quint64 heartbeatTicket = 0; // the worker's ticket of the last heartbeat
};
