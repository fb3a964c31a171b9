#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class LinkState;

// The append-only record of what the monitor did and saw: one line per event,
// local time in ISO 8601 with its UTC offset, then a short text. Bounded: at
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

    // In defaultFolder(), or in the given folder (the service passes
    // $STATE_DIRECTORY). The folder is made on the first write.
    explicit EventJournal(QObject *parent = nullptr);
    explicit EventJournal(const QString &folder, QObject *parent = nullptr);

    // $XDG_STATE_HOME/tarvelle-monitor (~/.local/state/tarvelle-monitor by
    // default); on Windows the application's local data folder.
    static QString defaultFolder();
    QString filePath() const;
    QString olderFilePath() const;

    // One event. Line breaks in the text become spaces. False if it could not
    // be written.
    bool append(const QString &text);

    void started(const QString &version, const QString &port);
    void stoppedInOrder();
    void linkStateChanged(const LinkState &state);
    void menuCommand(const QString &command);
    void periodChanged(int minutes);
    void pingModeChanged(bool on, const QString &targets);
    // Written just before a loss of protection is recorded.
    void lastHeartbeatWritten(const QDateTime &at);

    // The newest n lines, oldest first, across the rotation; a torn last line
    // is left out.
    QStringList lastLines(int n = viewerLines) const;

    // Read at start-up, before started(): if the previous run did not end in
    // order, one sentence saying when and what it was doing, e.g. "The
    // previous run ended unexpectedly at 03:12; heartbeats were being withheld
    // (no answer from 192.0.2.1)". Empty when it ended in order or there is no
    // journal.
    QString previousRunEnding() const;

    static QString timestamp(const QDateTime &at);

    // Tests: a fixed clock, a small bound.
    void setClock(Clock clock);
    void setMaxBytes(qint64 bytes);

signals:
    void writeFailed(const QString &reason);
    // One line was written: its text, without the timestamp.
    void appended(const QString &text);

private:
    bool rotateIfFull(qint64 incomingBytes, QString *error);
    bool write(const QByteArray &line, QString *error);
    void reportFailure(const QString &reason);
    QStringList readLines(const QString &path) const;

    QString folder;
    Clock clock;
    qint64 maxBytes = defaultMaxBytes;
    bool failing = false;
};
