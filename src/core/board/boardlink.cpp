#include "core/board/boardlink.h"

BoardLink::BoardLink(const Platform &platform, QObject *parent)
    : QObject(parent), ownerThread(QThread::currentThread()), serialThread(platform)
{
    // One queued wake for whatever the worker reports, and none for a
    // routine outcome that repeats: it is taken at the next look.
    connect(&serialThread, &SerialThread::reportsWaiting, this, &BoardLink::collect);
    // Ahead of whoever awaits the worker's end: what it kept comes first.
    connect(&serialThread, &QThread::finished, this, &BoardLink::collect);
    // An outcome said on this thread (the wiring of a front end, a test)
    // rather than by a transaction of the worker's is taken as the current
    // port's, with the link reset after a failure. The worker's own, from
    // its thread, are already in its reports: these connections are direct
    // so that they cost it no queued event.
    const auto told = [this] { return QThread::currentThread() == ownerThread; };
    connect(
        &serialThread, &SerialThread::response, this,
        [this, told](const QString &reply) {
            if (!told())
                return;
            emit replyReceived(currentPort, reply, 0);
            emit answered(0);
        },
        Qt::DirectConnection);
    const auto toldFailure = [this, told](bool unanswered) {
        return [this, told, unanswered](const QString &message) {
            if (!told())
                return;
            emit requestFailed(message);
            dropPort();
            if (unanswered)
                emit noReply(currentPort);
        };
    };
    connect(&serialThread, &SerialThread::error, this, toldFailure(false), Qt::DirectConnection);
    connect(&serialThread, &SerialThread::timeout, this, toldFailure(true), Qt::DirectConnection);
}

void BoardLink::collect()
{
    const QVector<SerialThread::Report> reports = serialThread.takeReports();
    for (const SerialThread::Report &report : reports)
        relay(report);
}

void BoardLink::relay(const SerialThread::Report &report)
{
    using Step = SerialThread::Report::Step;
    switch (report.step) {
    case Step::Written:
        emit written(report.ticket, report.ageMs());
        return;
    case Step::Answered:
        emit replyReceived(report.port, report.reply, report.ageMs());
        emit answered(report.ticket);
        break;
    case Step::Unanswered:
        fail(report.text);
        emit noReply(report.port);
        break;
    case Step::OpenFailed:
        emit openFailed(report.port, report.code, report.reason);
        fail(report.text);
        break;
    }
    emit ended(report.ticket);
}

// The worker itself closes a port whose request went unanswered, once what
// was queued behind it is done, and a port that would not open is not
// open: nothing is owed to the worker here.
void BoardLink::fail(const QString &message)
{
    emit requestFailed(message);
    emit portDropped();
}

void BoardLink::setPort(const QString &port)
{
    if (portKnown && port == currentPort)
        return;
    portKnown = true;
    currentPort = port;
    emit portDropped();
    emit portChanged(port);
}

quint64 BoardLink::send(const BoardRequest &request)
{
    return submit(request, SerialThread::Handling());
}

quint64 BoardLink::sendRoutine(const BoardRequest &request, const BoardRequest &followUp)
{
    SerialThread::Handling handling;
    handling.routine = steadyOutcome ? steadyOutcome() : SerialThread::Routine::None;
    // The heartbeat times nothing from its own writes, and its answer is
    // the protocol's "~A": waiting for quiet after it only wakes the worker
    // once more. Any other request's reply still ends at the quiet gap, as
    // a board that says more than that is read whole.
    handling.writeWithOutcome = true;
    handling.endsAtWholeAnswer = true;
    handling.followUp = followUp;
    return submit(request, handling);
}

quint64 BoardLink::submit(const BoardRequest &request, SerialThread::Handling handling)
{
    if (currentPort.isEmpty())
        return 0;
    handling.closesWhenUnanswered = true;
    return serialThread.submit(currentPort, replyWaitMs, request, handling);
}

void BoardLink::dropPort()
{
    emit portDropped();
    // An empty submission makes the worker close its port; the next real
    // request opens it again.
    serialThread.submit(QString(), 0, BoardRequest());
}
