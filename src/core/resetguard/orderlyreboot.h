#pragma once

#include <QObject>
#include <QString>

#include <functional>

class SystemReboot;

// The orderly reboot, with the board as its backstop, in this order:
// 1. the intent record (reason, evidence, that a reboot was asked), so that
//    the next start tells it from a reset by the board and counts it
//    against the reset budget; without it nothing is asked;
// 2. the board's longest period, 9 min: a normal reboot has room, and one
//    that hangs is reset by the board without any help from the system;
// 3. the system's reboot (SystemReboot: logind, or Windows).
// A reboot the system refuses takes the intent back and sends the board
// the user's period again.
class OrderlyReboot : public QObject
{
    Q_OBJECT

public:
    static constexpr int longestPeriodMinutes = 9;

    struct Hooks {
        // Writes the intent record; false with the reason when it could not.
        std::function<bool(const QString &why, const QString &evidence, QString *error)>
            writeIntent;
        std::function<void()> dropIntent;
        // Sends the board a period; done(written) once it was written to the
        // board, or could not be.
        std::function<void(int minutes, std::function<void(bool written)> done)> sendPeriod;
        // The period the user chose, sent again.
        std::function<void()> restorePeriod;
    };

    explicit OrderlyReboot(QObject *parent = nullptr);

    // Takes ownership; nullptr: the system cannot be asked.
    void setSystemReboot(SystemReboot *system);
    void setHooks(const Hooks &hooks) { calls = hooks; }
    bool isAvailable() const;
    bool isRunning() const { return running; }

    // Returns at once; progress() for each part, then finished() once.
    void start(const QString &why, const QString &evidence);

signals:
    void progress(const QString &text);
    void finished(bool asked, const QString &text);

private:
    void periodSent(bool written);
    void answered(bool accepted, const QString &error);

    SystemReboot *system = nullptr;
    Hooks calls;
    bool running = false;
    QString reason;
};
