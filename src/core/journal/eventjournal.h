#pragma once

#include "core/journal/commandorigin.h"

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class BoardRequest;
class LinkState;

// The append-only record of what the monitor did and saw: one line per event,
// local time in ISO 8601 with its UTC offset, a short text, then the same
// event as a one-line JSON object for programs: {"kind":"...", fields...}.
// Readers go by that object; lines written before lines carried it are still
// recognised by their fixed openings. Bounded: at
// maxBytes the file becomes events.log.1 (the one older file kept) and a new
// one starts; where it cannot move aside, writing stops rather than grow the
// file. A line is written whole or not at all. Writing never stops anything
// else: the first failure is reported, with the system's reason, through
// writeFailed() and qWarning(), further ones are quiet until a write succeeds
// again.
class EventJournal : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 defaultMaxBytes = 1024 * 1024;
    static constexpr int viewerLines = 500;
    using Clock = std::function<QDateTime()>;

    // In the given folder: the platform's state folder, or the service's
    // $STATE_DIRECTORY. The folder is made on the first write.
    explicit EventJournal(const QString &folder, QObject *parent = nullptr);
    QString filePath() const;
    QString olderFilePath() const;

    // One event, of kind "note". Line breaks in the text become spaces, other
    // control characters U+FFFD, here and in every record's fields
    // (ControlCharacters).
    // False if it could not be written.
    bool append(const QString &text);
    // One event of the given kind, with fields for programs.
    bool append(const QString &text, const QString &kind, QJsonObject fields = QJsonObject());

    void started(const QString &version, const QString &port);
    void stoppedInOrder();
    void linkStateChanged(const LinkState &state);
    using Origin = CommandOrigin;

    // A request, with the channel it sets or releases, if any, and who gave it.
    void menuCommand(const BoardRequest &request, const Origin &origin = Origin());
    // The set that starts a pulse of widthMs on its channel; the release
    // follows as a menuCommand().
    void pulseStarted(const BoardRequest &set, int widthMs, const Origin &origin = Origin());
    void periodChanged(int minutes);
    void pingModeChanged(bool on, const QString &targets);
    // Written just before a loss of protection is recorded.
    void lastHeartbeatWritten(const QDateTime &at);

    // The newest n lines, oldest first, across the rotation; a torn last line
    // is left out. Control characters an older run wrote are read past and
    // replaced as append() replaces them.
    QStringList lastLines(int n = viewerLines) const;

    // Read at start-up, before started(): if the previous run did not end in
    // order, one sentence saying when it was last heard of and what it was
    // doing, e.g. "The previous run ended unexpectedly after 03:12 (its last
    // record); heartbeats were being withheld (no answer from 192.0.2.1)". Empty when it ended in
    // order or there is no journal.
    QString previousRunEnding() const;

    // A pulse whose set the journal holds with no release of its channel
    // after it: the run that sent it ended before the release went out, and
    // the line may still be set. A later deliberate set of the channel is
    // the user's and ends the pulse's claim. Read at start-up, before this
    // run journals anything; across both files, so that a run that ended
    // before it could release what an earlier one left passes it on.
    struct LeftSetPulse {
        int channel = 0;
        int widthMs = 0;
    };
    QVector<LeftSetPulse> pulsesLeftSet() const;
    // The release of such a pulse has been written to the board: "Channel 4
    // was left set by the previous run's end during a Power pulse; released".
    // Its record counts as the channel's release. Returns the sentence.
    QString leftSetPulseReleased(const LeftSetPulse &pulse);

    static QString timestamp(const QDateTime &at);
    // A line as people read it: the timestamp and the text, without the
    // record for programs. A line without one is returned as it is.
    static QString humanText(const QString &line);
    // The record a line carries for programs, or the one rebuilt from the
    // fixed openings of a line written before lines carried one; empty when
    // neither. And the time the line was written, invalid when it has none.
    static QJsonObject record(const QString &line);
    static QDateTime timeOf(const QString &line);

    // Tests: a fixed clock, a small bound.
    void setClock(Clock clock);
    void setMaxBytes(qint64 bytes);

signals:
    void writeFailed(const QString &reason);
    // One line was written: its text, without the timestamp; and the whole
    // line as the file holds it, record included, without its end.
    void appended(const QString &text, const QString &line);

private:
    void command(const QString &command, const Origin &origin, QJsonObject fields);
    bool rotateIfFull(qint64 incomingBytes, QString *error);
    bool write(const QByteArray &line, QString *error);
    void reportFailure(const QString &reason);
    QStringList readLines(const QString &path) const;

    QString folder;
    Clock clock;
    qint64 maxBytes = defaultMaxBytes;
    bool failing = false;
};
