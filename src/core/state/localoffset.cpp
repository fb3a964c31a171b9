#include "core/state/localoffset.h"

#include <QTimeZone>

namespace
{
// At most this far on either side of an instant the offset is trusted.
constexpr qint64 spanMs = 24 * 3600 * 1000LL;

int libraryOffsetAt(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toLocalTime().offsetFromUtc();
}
} // namespace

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
    // program gets; the zone's transitions only say how far it may hold.
    offsetSeconds = libraryOffsetAt(ms);
    fromMs = ms;
    untilMs = ms + 1;
    const QTimeZone zone = QTimeZone::systemTimeZone();
    if (!zone.isValid() || zone.offsetFromUtc(at) != offsetSeconds)
        return; // the two disagree: this instant alone is known
    // From the transition at or before this instant to the next one, within
    // a day each way; the library must agree at both ends, or the zone Qt
    // reads is not the library's (a TZ of the user's it does not read alike).
    const QTimeZone::OffsetData previous = zone.previousTransition(at.addMSecs(1));
    const QTimeZone::OffsetData next = zone.nextTransition(at);
    const qint64 from = previous.atUtc.isValid()
                            ? qMax(previous.atUtc.toMSecsSinceEpoch(), ms - spanMs)
                            : ms - spanMs;
    const qint64 until =
        next.atUtc.isValid() ? qMin(next.atUtc.toMSecsSinceEpoch(), ms + spanMs) : ms + spanMs;
    if (until <= ms || libraryOffsetAt(from) != offsetSeconds ||
        libraryOffsetAt(until - 1) != offsetSeconds)
        return;
    fromMs = from;
    untilMs = until;
}
