#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QTimer;
class WatchdogLink;

// Feeds the board: a heartbeat every 3 s and the watchdog period on demand.
// In ping mode a tick sends its heartbeat only when the host answers, so the
// board resets the machine once the network has been gone for a period.
class Heartbeat : public QObject
{
    Q_OBJECT

public:
    static constexpr int intervalMs = 3000;

    explicit Heartbeat(WatchdogLink *link, QObject *parent = nullptr);

    int period() const { return periodMinutes; }
    void setPeriod(int minutes) { periodMinutes = minutes; }

    // What ping mode asks of a tick, read as the tick starts: the window's
    // fields as they are at that moment, or the service's settings.
    struct PingSetup {
        bool enabled = false;
        QString address;
        int replyWaitMs = 200;
    };
    void setPingSetup(const PingSetup &setup);
    void setPingSource(std::function<PingSetup()> source);
    PingSetup pingSetup() const;

    bool isRunning() const;
    QTimer *timer() const { return tickTimer; }

signals:
    void heartbeatSent();
    // A tick in ping mode whose check failed; why names what did not answer.
    void heartbeatWithheld(const QString &why);

public slots:
    // Sends the period, then ticks every 3 s from now on.
    void start();
    // Ticks every 3 s from now on, without sending the period: for a caller
    // that has just sent it itself.
    void startTicks();
    void stop();
    void sendPeriod();
    void tick();

private:
    static bool pingHostAnswers(const PingSetup &setup);

    WatchdogLink *link;
    QTimer *tickTimer;
    int periodMinutes = 5;
    PingSetup fixedPingSetup;
    std::function<PingSetup()> pingSource;
};
