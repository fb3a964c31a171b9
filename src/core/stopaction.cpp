/*
 * Settles whether the board's timer is paused when the program stops, and words the outcome for
 * the user. decide() goes through its sources in order: the setting, a shutdown answer given
 * beforehand, then on Linux the probe; the result comes through decided(), never as a return
 * value. Where doubt remains, the board is left counting.
 */
#include "core/stopaction.h"

#ifdef Q_OS_LINUX
#include "core/platform/linux/systemshutdownprobe.h"
#endif

namespace
{
constexpr int askTimeoutMs = 1000;
}

StopAction::StopAction(QObject *parent) : QObject(parent) {}

void StopAction::decide(MonitorSettings::StopAction setting)
{
    // Queued, so decided() is emitted only after decide() has returned to the event loop; the
    // caller needs a running loop to hear it.
    const auto answer = [this](bool pauseBoard, const QString &why) {
        QMetaObject::invokeMethod(
            this, [this, pauseBoard, why] { emit decided(pauseBoard, why); }, Qt::QueuedConnection);
    };
    if (setting == MonitorSettings::StopAction::Count) {
        answer(false, QString());
        return;
    }
    if (knownShutdown >= 0) {
        // 0 is a plain stop and pauses the board; 1 is a shutdown and leaves it counting, with the
        // reason.
        answer(knownShutdown == 0, knownShutdown ? tr("the system is shutting down") : QString());
        return;
    }
#ifdef Q_OS_LINUX
    // Not under systemd: no shutdown of the system's stops this program.
    if (qEnvironmentVariableIsEmpty("INVOCATION_ID")) {
        answer(true, QString());
        return;
    }
    auto *probe = new SystemShutdownProbe(this);
    connect(probe, &SystemShutdownProbe::answered, this,
            [this, probe](SystemShutdownProbe::Answer reply, const QString &reason) {
                // The probe is still emitting answered() here, so it is deleted later, from the
                // event loop.
                probe->deleteLater();
                switch (reply) {
                case SystemShutdownProbe::Answer::Running:
                    emit decided(true, QString());
                    return;
                case SystemShutdownProbe::Answer::ShuttingDown:
                    emit decided(false, tr("the system is shutting down"));
                    return;
                case SystemShutdownProbe::Answer::Unknown:
                    break;
                }
                emit decided(
                    false, tr("whether the system is shutting down is not known (%1)").arg(reason));
            });
    probe->ask(askTimeoutMs);
#else
    answer(false, tr("a shutdown cannot be told apart on this system"));
#endif
}

QString StopAction::countingText(const QDateTime &lastHeartbeat, int periodMinutes,
                                 const QDateTime &now)
{
    // A last heartbeat at 23:58 with a period of 5 minutes gives 00:03 tomorrow, so the date is
    // shown too; from 12:00 it is plain 12:05. now is compared unconverted and has to be local
    // time.
    const QDateTime from = lastHeartbeat.isValid() ? lastHeartbeat.toLocalTime() : now;
    const QDateTime at = from.addSecs(60 * periodMinutes);
    const QString when = at.date() == now.date() ? at.toString(QStringLiteral("HH:mm"))
                                                 : at.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    return tr("The board will reset this computer at %1 unless heartbeats resume").arg(when);
}

QString StopAction::pausedText()
{
    return tr("The board's timer is paused: the board will not reset this computer until the "
              "service starts again and resumes it");
}
