/*
 * Each worker signal is delivered through the event loop of the recorder's thread and noted twice
 * there: in the list or count of its own kind, and in one shared log. A test can so check one kind
 * alone or the order across kinds.
 */
#include "workerrecorder.h"

#include "core/board/serialthread.h"

WorkerRecorder::WorkerRecorder(SerialThread &worker, QObject *parent) : QObject(parent)
{
    // The outer call fixes the list and the word, the inner lambda runs at each delivery. The word
    // is kept as a bare pointer, so it must outlive the connection, as a literal does.
    const auto text = [this](QStringList *list, const char *kind) {
        return [this, list, kind](const QString &s) {
            list->append(s);
            events.append(QLatin1String(kind) + QLatin1Char(' ') + s);
        };
    };
    connect(&worker, &SerialThread::response, this, text(&responses, "response"),
            Qt::QueuedConnection);
    connect(&worker, &SerialThread::error, this, text(&errors, "error"), Qt::QueuedConnection);
    connect(&worker, &SerialThread::timeout, this, text(&timeouts, "timeout"),
            Qt::QueuedConnection);
    connect(
        &worker, &SerialThread::written, this,
        [this](quint64 ticket) {
            written.append(ticket);
            events.append(QStringLiteral("written %1").arg(ticket));
        },
        Qt::QueuedConnection);
    connect(
        &worker, &SerialThread::ended, this,
        [this](quint64 ticket) {
            ended.append(ticket);
            events.append(QStringLiteral("ended %1").arg(ticket));
        },
        Qt::QueuedConnection);
    connect(
        &worker, &SerialThread::portDropped, this,
        [this] {
            ++portDrops;
            events.append(QStringLiteral("portDropped"));
        },
        Qt::QueuedConnection);
}

// Forgets only what has been delivered: a signal still queued arrives afterwards and is recorded
// as new.
void WorkerRecorder::clear()
{
    responses.clear();
    errors.clear();
    timeouts.clear();
    written.clear();
    ended.clear();
    portDrops = 0;
    events.clear();
}
