/*
 * Replays the journal's lines once, in the constructor, to build the spans and marks of one time
 * window; afterwards the object is only read. Each line's record picks the branch: most kinds open
 * a span through begin(), some add a mark through mark(), and the line's text is kept only for
 * display. begin() compares with the newest span alone, so the lines must come oldest first.
 * textAt() then looks up the finished spans and marks for one moment.
 */
#include "core/journal/journaltimeline.h"

#include "core/journal/eventjournal.h"
#include "core/state/linkstate.h"

#include <QJsonObject>

namespace
{
JournalTimeline::Band bandOfLevel(LinkState::Level level)
{
    // No default case: a level not listed here falls out of the switch and counts as Unprotected,
    // the worst band.
    switch (level) {
    case LinkState::Level::Protected:
        return JournalTimeline::Band::Protected;
    case LinkState::Level::Warning:
        return JournalTimeline::Band::Warning;
    case LinkState::Level::Unprotected:
        break;
    }
    return JournalTimeline::Band::Unprotected;
}

// The line as people read it, without its timestamp.
QString messageOf(const QString &line)
{
    const QString human = EventJournal::humanText(line);
    // An ISO 8601 timestamp holds no space, so the first space ends it. A line with no space is
    // returned whole.
    const int space = human.indexOf(QLatin1Char(' '));
    return space < 0 ? human : human.mid(space + 1);
}
} // namespace

JournalTimeline::JournalTimeline(const QStringList &lines, const QDateTime &end,
                                 qint64 windowSeconds)
    : windowStart(end.addSecs(-windowSeconds)), windowEnd(end)
{
    // One span over the whole window comes first, so the list is not empty when the loop and
    // begin() ask for the last span.
    allSpans.append(Span{windowStart, windowEnd, Band::Unknown, QString()});
    // The link's lines while the computer sleeps (the timer paused for it)
    // say nothing of the protection; on waking, what was before holds until
    // the link's next line.
    bool asleep = false;
    Band afterSleep = Band::Unknown;
    QString afterSleepText;
    for (const QString &line : lines) {
        const QDateTime at = EventJournal::timeOf(line);
        const QJsonObject record = EventJournal::record(line);
        const QString kind = record.value(QStringLiteral("kind")).toString();
        // Only lines after the window are dropped by time. Earlier ones still count, since the
        // last of them decides the band the window opens with.
        if (!at.isValid() || kind.isEmpty() || at > windowEnd)
            continue;
        const QString text = messageOf(line);
        if (kind == QLatin1String("started")) {
            // A run may end during a sleep without a wake line. If the flag stayed set, the new
            // run's link lines would be skipped.
            asleep = false;
            mark(at, MarkKind::Restart, text);
            // Until the link's first line says more.
            begin(at, Band::Warning, text);
        } else if (kind == QLatin1String("stopped")) {
            asleep = false;
            begin(at, Band::Stopped, text);
        } else if (kind == QLatin1String("sleep")) {
            const Span &current = allSpans.constLast();
            // Copied before begin(), which may change or move the span that current refers to.
            afterSleep = current.band;
            afterSleepText = current.text;
            asleep = true;
            begin(at, Band::Asleep, text);
        } else if (kind == QLatin1String("wake")) {
            asleep = false;
            begin(at, afterSleep, afterSleepText);
        } else if (kind == QLatin1String("link")) {
            LinkState::Kind state;
            if (!LinkState::kindFromKey(record.value(QStringLiteral("state")).toString(), &state))
                continue;
            const Band band = bandOfLevel(LinkState::levelOf(state));
            // The summary, without the opening that names the state's key.
            const QString opening =
                QStringLiteral("Link %1: ").arg(record.value(QStringLiteral("state")).toString());
            const QString text =
                line.contains(opening) ? messageOf(line).mid(opening.size()) : messageOf(line);
            // Leaves before the mark as well as the span, so a link line during sleep adds
            // neither.
            if (asleep)
                continue;
            // Must run before begin(), which makes this text the last span's. A repeat of the same
            // withheld line therefore adds no second mark.
            if (state == LinkState::Kind::HeartbeatsWithheld && allSpans.constLast().text != text)
                mark(at, MarkKind::Withheld, text);
            begin(at, band, text);
        } else if (kind == QLatin1String("reset")) {
            // The reset itself came before the run that found it, when known.
            const QDateTime about =
                QDateTime::fromString(record.value(QStringLiteral("at")).toString(), Qt::ISODate);
            // This time may lie well before the line's own, so the marks are not necessarily in
            // time order.
            mark(about.isValid() ? about : at, MarkKind::Reset, text);
        }
    }
}

void JournalTimeline::begin(const QDateTime &at, Band band, const QString &text)
{
    // With a window from 10:00, lines of 08:00 and 09:00 both become 10:00 and overwrite the first
    // span in turn; one of 10:30 then closes it and opens a second.
    const QDateTime from = qMax(at, windowStart);
    Span &last = allSpans.last();
    if (last.band == band && last.text == text)
        return;
    if (from <= last.from) {
        // Everything before the window is only what it began with.
        last.band = band;
        last.text = text;
        if (allSpans.size() > 1 && allSpans.at(allSpans.size() - 2).band == band &&
            allSpans.at(allSpans.size() - 2).text == text)
            allSpans.removeLast();
        return;
    }
    last.to = from;
    allSpans.append(Span{from, windowEnd, band, text});
    allSpans.last().to = windowEnd;
}

void JournalTimeline::mark(const QDateTime &at, MarkKind kind, const QString &text)
{
    // Both ends of the window count as inside.
    if (at < windowStart || at > windowEnd)
        return;
    allMarks.append(Mark{at, kind, text});
}

QString JournalTimeline::bandName(Band band)
{
    switch (band) {
    case Band::Protected:
        return tr("Protected");
    case Band::Warning:
        return tr("Warning");
    case Band::Unprotected:
        return tr("Unprotected");
    case Band::Asleep:
        return tr("Asleep");
    case Band::Stopped:
        return tr("Not running");
    case Band::Unknown:
        break;
    }
    return tr("No record");
}

QString JournalTimeline::textAt(const QDateTime &at, qint64 toleranceSeconds) const
{
    QStringList parts;
    for (const Span &span : allSpans) {
        // A span holds its start but not its end: where one ends and the next starts at 10:30,
        // that moment belongs to the later one only.
        if (at < span.from || at >= span.to)
            continue;
        const QString times = tr("%1 to %2")
                                  .arg(span.from.toString(QStringLiteral("HH:mm")),
                                       span.to.toString(QStringLiteral("HH:mm")));
        parts << (span.text.isEmpty()
                      ? QStringLiteral("%1: %2").arg(times, bandName(span.band))
                      : QStringLiteral("%1: %2\n%3").arg(times, bandName(span.band), span.text));
    }
    for (const Mark &mark : allMarks) {
        // Counts both ways and includes the limit: with a tolerance of 60, a mark at 10:00:00
        // shows from 09:59:00 to 10:01:00.
        if (qAbs(mark.at.secsTo(at)) <= toleranceSeconds)
            parts << QStringLiteral("%1 %2").arg(mark.at.toString(QStringLiteral("HH:mm")),
                                                 mark.text);
    }
    return parts.join(QLatin1Char('\n'));
}
