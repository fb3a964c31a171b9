/*
 * Carries a restart of the computer through three answers in turn: the intent record, written at
 * once; the board's period, reported through a callback; and the system's reply, a signal. start()
 * leads to periodSent(), and that to the system's request, whose answer ends the run. The running
 * flag spans all of it, so a second start is ignored and an answer outside a run does nothing.
 */
#include "core/resetguard/orderlyreboot.h"

#include "core/resetguard/systemreboot.h"

#include <QPointer>

OrderlyReboot::OrderlyReboot(QObject *parent) : QObject(parent) {}

void OrderlyReboot::setSystemReboot(SystemReboot *replacement)
{
    delete system;
    system = replacement;
    if (!system)
        return;
    system->setParent(this);
    connect(system, &SystemReboot::answered, this, &OrderlyReboot::answered);
}

bool OrderlyReboot::isAvailable() const
{
    // The other two hooks, dropIntent and restorePeriod, may be left unset; both are tested before
    // use.
    return system && system->isAvailable() && calls.writeIntent && calls.sendPeriod;
}

void OrderlyReboot::start(const QString &why, const QString &evidence)
{
    if (running || !isAvailable())
        return;
    running = true;
    reason = evidence.isEmpty() ? why : why + QStringLiteral("; ") + evidence;
    QString error;
    if (!calls.writeIntent(why, evidence, &error)) {
        running = false;
        emit finished(false, tr("the intent record could not be written (%1): nothing was "
                                "asked, since the next start could not count the reboot")
                                 .arg(error));
        return;
    }
    emit progress(tr("Orderly reboot: intent recorded; the board's period goes to %1 min first")
                      .arg(longestPeriodMinutes));
    // The callback may come after this object is gone; the guarded pointer then reads null.
    QPointer<OrderlyReboot> self(this);
    calls.sendPeriod(longestPeriodMinutes, [self](bool written) {
        if (self)
            self->periodSent(written);
    });
}

void OrderlyReboot::periodSent(bool written)
{
    if (!running)
        return;
    // Without the longest period a short one may cut the shutdown short;
    // the machine is failing either way, and the reboot is still the
    // gentler end.
    if (!written)
        emit progress(tr("Orderly reboot: the board did not take the %1 min period; the reboot "
                         "is asked all the same")
                          .arg(longestPeriodMinutes));
    system->request(QStringLiteral("Tarvelle Monitor: ") + reason);
}

void OrderlyReboot::answered(bool accepted, const QString &error)
{
    if (!running)
        return;
    // Cleared before the signal, so that a slot may start again from it.
    running = false;
    if (accepted) {
        emit finished(true, tr("the system accepted the reboot; if it hangs, the board resets "
                               "the computer %1 min after the last heartbeat")
                                .arg(longestPeriodMinutes));
        return;
    }
    // Only a refusal undoes these. After an accepted reboot the intent and the long period both
    // stay, for the next start and for a shutdown that hangs.
    if (calls.dropIntent)
        calls.dropIntent();
    if (calls.restorePeriod)
        calls.restorePeriod();
    emit finished(
        false, tr("the system refused the reboot (%1); the board has its period again").arg(error));
}
