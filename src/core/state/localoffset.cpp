#include "core/state/localoffset.h"

#include <QTimeZone>

#include <limits>

QDateTime LocalOffset::toLocal(const QDateTime &at)
{
    if (!at.isValid())
        return at;
    const qint64 ms = at.toMSecsSinceEpoch();
    if (!sinceLookUp.isValid() || sinceLookUp.hasExpired(recheckMs) || ms < fromMs || ms >= untilMs)
        lookUp(at);
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, offsetSeconds);
}

void LocalOffset::lookUp(const QDateTime &at)
{
    sinceLookUp.start();
    const qint64 ms = at.toMSecsSinceEpoch();
    // The C library's answer is the one every other local time in the
    // program gets; the zone's transitions only bound how long it holds.
    offsetSeconds = at.toLocalTime().offsetFromUtc();
    fromMs = ms;
    untilMs = ms + 1;
    const QTimeZone zone = QTimeZone::systemTimeZone();
    if (!zone.isValid() || zone.offsetFromUtc(at) != offsetSeconds)
        return; // the two disagree: this instant alone is known
    // From the transition at or before this instant to the next one.
    const QTimeZone::OffsetData previous = zone.previousTransition(at.addMSecs(1));
    const QTimeZone::OffsetData next = zone.nextTransition(at);
    fromMs = previous.atUtc.isValid() ? previous.atUtc.toMSecsSinceEpoch()
                                      : std::numeric_limits<qint64>::min();
    untilMs =
        next.atUtc.isValid() ? next.atUtc.toMSecsSinceEpoch() : std::numeric_limits<qint64>::max();
}
