#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

// A stretch of the journal drawn as a timeline: how well the machine was
// protected from one moment to the next, and the moments worth a mark, read
// from the records the journal's lines carry (never from their text, which
// is in the language of the program that wrote it).
class JournalTimeline
{
    Q_DECLARE_TR_FUNCTIONS(JournalTimeline)

public:
    // Protected, Warning and Unprotected as the link state's levels; Asleep
    // while the computer slept; Stopped while no run fed the board; Unknown
    // before the first line.
    enum class Band { Protected, Warning, Unprotected, Asleep, Stopped, Unknown };
    enum class MarkKind { Withheld, Restart, Reset };

    struct Span {
        QDateTime from;
        QDateTime to;
        Band band = Band::Unknown;
        // The line that began it, as people read it, without its timestamp.
        QString text;
    };
    struct Mark {
        QDateTime at;
        MarkKind kind = MarkKind::Restart;
        QString text;
    };

    // The journal's lines, oldest first, seen over the window that ends at
    // end; adjacent spans of one band with one text are one span.
    JournalTimeline(const QStringList &lines, const QDateTime &end,
                    qint64 windowSeconds = 24 * 3600);

    QDateTime start() const { return windowStart; }
    QDateTime end() const { return windowEnd; }
    const QVector<Span> &spans() const { return allSpans; }
    const QVector<Mark> &marks() const { return allMarks; }
    // What pointing at this moment shows: its span's times and text, and the
    // marks within tolerance of it.
    QString textAt(const QDateTime &at, qint64 toleranceSeconds = 0) const;

    static QString bandName(Band band);

private:
    void begin(const QDateTime &at, Band band, const QString &text);
    void mark(const QDateTime &at, MarkKind kind, const QString &text);

    QDateTime windowStart;
    QDateTime windowEnd;
    QVector<Span> allSpans;
    QVector<Mark> allMarks;
};
