#pragma once

#include "core/resetguard/resetrecord.h"

#include <QDateTime>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QVector>

// A reset the board made while heartbeats were withheld, as read at start
// from an open withholding record (ResetRecord) left by another boot: for
// the journal (fieldsText() and text()), the tray's notification and the
// reset budget (ResetLedger).
//
// The board resets the computer one period after the last heartbeat. A boot
// sooner after the record than that cannot have been the board's doing (a
// power loss, a reset button, a crash): it is still counted, since nothing
// proves otherwise, but marked uncertain.
class BoardReset
{
public:
    // Play for the heartbeat last sent before withholding began (up to one
    // tick earlier) and for a wall clock read at slightly different moments.
    static constexpr qint64 periodPlaySeconds = 10;

    QString previousBootId;
    qint64 recordUptimeMs = 0; // in the previous boot, when withholding began
    QDateTime withheldSince;   // wall clock, may be invalid
    QDateTime resetAbout;      // estimated; invalid when unknown
    qint64 withheldSeconds = 0;
    int periodMinutes = 0;
    QString why;
    bool uncertain = false;

    // Judges a record found at start. False when it was written in this
    // boot (the program restarted; no reset) or when that cannot be told:
    // with no boot id to compare, only a record written later in its boot
    // than the uptime now proves another boot. bootTime: now less the
    // uptime (BootInfo), invalid when unknown.
    static bool fromRecord(const ResetRecord &record, const QString &bootId, qint64 uptimeMs,
                           const QDateTime &now, BoardReset *reset);

    // "The board reset this computer at about 03:14, after heartbeats were
    // withheld for 5 min: no answer from 192.0.2.1"; uncertain ones say so:
    // "..., uncertain (power loss?): it started again sooner than the 5 min
    // period allows".
    QString text(const QDateTime &now) const;
    // Machine-readable, in this order: event, certainty, reset_at,
    // withheld_since, withheld_s, period_min, previous_boot, why.
    QVector<QPair<QString, QString>> fields() const;
    // The fields as key=value words; a value with a space or a quote is
    // quoted, inner quotes and backslashes escaped.
    QString fieldsText() const;
    // One journal line: the fields, " | ", the text.
    QString journalText(const QDateTime &now) const;

    // "03:14" for today, "2026-12-15 03:14" for another day.
    static QString clockText(const QDateTime &at, const QDateTime &now);
    // "5 min", "40 s", "2 h 5 min".
    static QString durationText(qint64 seconds);
};

Q_DECLARE_METATYPE(BoardReset)
