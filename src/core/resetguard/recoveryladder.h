#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <array>
#include <functional>

class NetworkReapply;
class OrderlyReboot;
class RepairCommand;

// What a failure that keeps on is met with, gentlest first, once the reset
// guard lets it count: the repair command, a reapply of the network, a
// power-cycle of a peripheral on a channel, an orderly reboot, and only then
// withheld heartbeats, so that the board resets the computer. Each step
// but the last can be switched off, and a step that cannot be taken here
// (no command, no network manager, no channel) is passed over.
//
// After a step the failing checks go on running for the step's verify
// window: a passing check ends the episode ("Recovered by network reapply
// of wlan0 at 03:16"); once the window is over, the next failing check
// takes the next step. Every step after the first waits for a failure of
// its own: freshFailureWindow() at the end of a step taken tells the checks
// to count their runs from there, the verify window's among them, and a
// check not judged again since neither passes nor fails (the guard is not
// told of it).
//
// ResetGuard drives it, one verdict at a time, and decides the mode: acting,
// rehearsing (report-only: each step says what it would do and does
// nothing) or the first step alone (the reset budget is spent). Runs on the
// monitor's thread; nothing waits.
class RecoveryLadder : public QObject
{
    Q_OBJECT

public:
    enum class Step { Repair, NetworkReapply, PowerCycle, OrderlyReboot, Withhold };
    Q_ENUM(Step)
    static constexpr int stepCount = 5;
    // For metrics: "repair", "network_reapply", "power_cycle",
    // "orderly_reboot", "withhold".
    static QString stepKey(Step step);

    struct Settings {
        int repairVerifyMs = 0;
        bool networkReapply = false;
        int reapplyVerifyMs = 60 * 1000;
        int reapplyCallTimeoutMs = 10 * 1000;
        int powerCycleChannel = 0; // 3 or 4; 0: no power-cycle
        int powerCycleHoldMs = 60 * 1000;
        int powerCycleWaitMs = 180 * 1000;
        bool orderlyReboot = false;
        int rebootVerifyMs = 10 * 60 * 1000;
        bool operator==(const Settings &other) const;
        static Settings off() { return Settings(); }
    };

    enum class Mode { Act, Rehearse, FirstStepOnly };

    // What the ladder asks of the monitor: a channel set, held and released
    // (released before anything else at an orderly stop, and at the next
    // start if the program was killed while it was held).
    using Pulse = std::function<void(int channel, int holdMs)>;

    // repair, reboot: the guard's; reapply: the platform's, or none. now: the
    // wall clock, for the times people read.
    RecoveryLadder(RepairCommand *repair, OrderlyReboot *reboot, std::function<QDateTime()> now,
                   QObject *parent = nullptr);

    void setSettings(const Settings &settings);
    Settings settings() const { return current; }
    void setNetworkReapply(NetworkReapply *reapply);
    void setPulse(Pulse pulse) { pulseChannel = std::move(pulse); }

    // A failing check's verdict: true while a step runs or its verify
    // window lasts (heartbeats go on), false once only withholding is left.
    bool failed(const QString &why, Mode mode);
    // A passing check: the episode ends; a step under way finishes by itself.
    void passed();
    // Checks switched off: the episode ends without a word.
    void stop();

    bool inEpisode() const { return episode; }
    // The step taken last in this episode (Withhold once only that is left).
    Step step() const { return currentStep; }
    bool isStepRunning() const { return phase == Phase::Running; }
    // For the status line; empty outside an episode.
    QString statusText() const;
    // What the steps so far did, for the reboot's record: "network reapply
    // of wlan0 did not help".
    QString evidence() const { return tried.join(QStringLiteral("; ")); }
    quint64 stepsTaken(Step step) const { return counts[size_t(step)]; }

signals:
    void journalEvent(const QString &text);
    void changed();
    // A step was taken for real (not rehearsed): for the metrics.
    void stepTaken(RecoveryLadder::Step step);
    // A step taken (not rehearsed, not failed) ended: what counts runs
    // counts from now, so that the next step needs failures seen after it.
    void freshFailureWindow();

private:
    enum class Phase { Between, Running, Verifying, Stopped, Exhausted };

    bool available(Step step) const;
    void begin(Step step);
    void act(Step step);
    void rehearse(Step step);
    void stepDone(Step step, bool performed, const QString &text, int verifyMs);
    void verifyWindowOver();
    QString stepName(Step step) const;
    QString clockText(const QDateTime &at) const;
    int verifyMsOf(Step step) const;

    RepairCommand *repair;
    OrderlyReboot *reboot;
    NetworkReapply *reapply = nullptr;
    std::function<QDateTime()> now;
    Pulse pulseChannel;
    Settings current;

    bool episode = false;
    Mode mode = Mode::Act;
    Phase phase = Phase::Between;
    Step currentStep = Step::Repair;
    bool anyStep = false; // currentStep was begun in this episode
    QString why;
    QString reapplyDevice;
    QString lastOutcome; // of the step last ended
    QStringList tried;
    QDateTime windowEnds;
    QTimer verifyTimer;
    QTimer holdTimer;
    std::array<quint64, stepCount> counts{};
};
