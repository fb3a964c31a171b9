#include "core/board/serialthread.h"

#include "core/board/serialline.h"
#include "core/platform/platform.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QSerialPort>

#include <algorithm>
#include <chrono>
#include <memory>

namespace
{
// Microseconds, so that an age in whole milliseconds is the true age rounded
// down: a difference of two times each rounded to the millisecond can be one
// more, and would date a write before the moment it was handed over.
qint64 steadyNowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

SerialThread::SerialThread(const Platform &platform, QObject *parent)
    : QThread(parent), platform(platform)
{
}

SerialThread::~SerialThread()
{
    {
        std::lock_guard<std::mutex> guard(lock);
        // An orderly end under way is bounded by its own budget.
        if (!finishing)
            stopRequested = true;
    }
    wakeUp.notify_one();
    wait();
    // QThread::wait() synchronises through Qt's own futex-based mutex, which
    // a thread sanitizer does not see unless Qt is instrumented; taking the
    // lock the worker released last makes its end visibly precede ours.
    std::lock_guard<std::mutex> guard(lock);
}

quint64 SerialThread::submit(const QString &portName, int waitTimeout, const BoardRequest &request)
{
    return queue(portName, waitTimeout, request, Handling(), false);
}

quint64 SerialThread::submit(const QString &portName, int waitTimeout, const BoardRequest &request,
                             const Handling &handling)
{
    return queue(portName, waitTimeout, request, handling, true);
}

quint64 SerialThread::queue(const QString &portName, int waitTimeout, const BoardRequest &request,
                            const Handling &handling, bool handled)
{
    std::unique_lock<std::mutex> guard(lock);
    if (done)
        return 0;
    const Submission job{++lastTicket, portName, waitTimeout, request, handling, handled};
    // The follow-up's ticket is kept for it, performed or not.
    if (!handling.followUp.isNone())
        ++lastTicket;
    if (request.isUrgent()) {
        // Whatever is queued for the same channel goes first, with everything
        // queued before it, so the normal order is kept among them.
        const int channel = request.channel();
        const auto sameChannel = std::find_if(normal.rbegin(), normal.rend(), [&](const auto &q) {
            return channel != 0 && q.request.channel() == channel;
        });
        const auto promoteEnd = sameChannel.base();
        urgent.insert(urgent.end(), normal.begin(), promoteEnd);
        normal.erase(normal.begin(), promoteEnd);
        urgent.push_back(job);
        urgentWaiting = true;
    } else {
        normal.push_back(job);
    }
    // The worker checks the queues before it waits, so a wake sent while it
    // is busy is not needed to get this submission performed. It is sent
    // after the lock is let go: woken under it, the worker would only wait
    // for the lock once more.
    const bool running = isRunning();
    if (!running)
        start(QThread::InheritPriority);
    guard.unlock();
    if (running)
        wakeUp.notify_one();
    return job.ticket;
}

void SerialThread::finishQueued(int budgetMs)
{
    {
        std::lock_guard<std::mutex> guard(lock);
        if (finishing || done)
            return;
        finishing = true;
        finishByNs = QDeadlineTimer(qMax(0, budgetMs), Qt::PreciseTimer).deadlineNSecs();
        // A worker that never started has nothing queued.
        if (!isRunning())
            done = true;
    }
    wakeUp.notify_one();
}

// Blocks until there is work or a stop; returns false on stop, after which
// nothing more is accepted and what is still queued is discarded.
bool SerialThread::takeNext(Submission &next)
{
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
        if (finishing) {
            while (budgetLeftMs() > 0 && (!urgent.empty() || !normal.empty())) {
                if (!urgent.empty()) {
                    next = urgent.front();
                    urgent.pop_front();
                    urgentWaiting = !urgent.empty();
                    return true;
                }
                next = normal.front();
                normal.pop_front();
                if (!next.request.isDroppableAtEnd() || budgetLeftMs() >= next.wait + maxReplyMs)
                    return true;
            }
            break;
        }
        if (stopRequested)
            break;
        if (!urgent.empty() || !normal.empty()) {
            std::deque<Submission> &from = urgent.empty() ? normal : urgent;
            next = from.front();
            from.pop_front();
            urgentWaiting = !urgent.empty();
            return true;
        }
        // What was queued behind an unanswered request went out on the port
        // still open; now that nothing waits, it is closed.
        if (closeOwed) {
            closeOwed = false;
            next = Submission();
            return true;
        }
        wakeUp.wait(guard);
    }
    done = true;
    urgent.clear();
    urgentWaiting = false;
    normal.clear();
    return false;
}

void SerialThread::run()
{
    // The line belongs to this thread: created, used and destroyed here.
    const std::unique_ptr<SerialLine> line = platform.createSerialLine();
    SerialLine &port = *line;
    QString currentPort;
    Submission job;
    while (takeNext(job)) {
        if (job.ticket == 0) {
            dropPort(port, currentPort);
            continue;
        }
        emit began(job.ticket, job.port);
        Report report = transact(port, currentPort, job);
        conclude(job, report);
        emit ended(job.ticket);
    }
}

qint64 SerialThread::Report::ageMs() const
{
    return qMax<qint64>(0, (steadyNowUs() - steadyUs) / 1000);
}

QVector<SerialThread::Report> SerialThread::takeReports()
{
    // Cleared first: a report posted from here on rings again.
    reportsRung = false;
    std::lock_guard<std::mutex> guard(lock);
    QVector<Report> taken;
    taken.reserve(int(reports.size()));
    for (Report &report : reports)
        taken.append(std::move(report));
    reports.clear();
    return taken;
}

QString SerialThread::failureText(const Report &report)
{
    if (report.step == Report::Step::OpenFailed)
        return tr("Can't open %1, error code %2").arg(report.port).arg(report.code);
    const QString at = localOffset.toLocal(QDateTime::fromMSecsSinceEpoch(report.wallMs, Qt::UTC))
                           .time()
                           .toString(Qt::TextDate);
    return report.writeFailed ? tr("Wait write request timeout %1").arg(at)
                              : tr("Wait read response timeout %1").arg(at);
}

void SerialThread::post(const Report &report, bool ring)
{
    {
        std::lock_guard<std::mutex> guard(lock);
        reports.push_back(report);
    }
    if (ring && !reportsRung.exchange(true))
        emit reportsWaiting();
}

// A routine outcome that repeats the one before it changes nothing for the
// owner: it waits until the owner next looks, without waking it.
void SerialThread::conclude(const Submission &job, Report &report)
{
    if (report.step == Report::Step::Unanswered && job.handling.closesWhenUnanswered)
        closeOwed = true;
    if (!job.handled || report.ticket == 0)
        return;
    const auto repeats = [&] {
        if (!haveLastOutcome || lastOutcome.step != report.step || lastOutcome.port != report.port)
            return false;
        switch (job.handling.routine) {
        case Routine::None:
            return false;
        case Routine::Acknowledged:
            return report.step == Report::Step::Answered && lastOutcome.reply == report.reply &&
                   job.request.isWholeAnswer(report.reply.toUtf8());
        case Routine::OpenFails:
            return report.step == Report::Step::OpenFailed && lastOutcome.code == report.code &&
                   lastOutcome.reason == report.reason;
        }
        return false;
    };
    // A follow-up on its way rings for both, even if it only repeats this.
    const bool news = !repeats() || ringOwed;
    const bool ring = news && !followUpQueued;
    ringOwed = news && followUpQueued;
    lastOutcome = report;
    haveLastOutcome = true;
    post(report, ring);
}

// Right behind the request it follows, as if submitted with it; the urgent
// still go first.
bool SerialThread::queueFollowUp(const Submission &job)
{
    Submission next{job.ticket + 1,        job.port,     job.wait,
                    job.handling.followUp, job.handling, job.handled};
    next.handling.followUp = BoardRequest();
    std::lock_guard<std::mutex> guard(lock);
    if (done || stopRequested)
        return false;
    normal.push_front(next);
    return true;
}

void SerialThread::dropPort(SerialLine &port, QString &currentPort)
{
    const bool wasOpen = port.isOpen();
    port.close();
    currentPort.clear();
    if (wasOpen)
        emit portDropped();
}

// A port whose write or read failed (the device left: EIO) is closed at
// once, not after what is queued: while it is held open the kernel keeps the
// old name, and a board plugged back meanwhile comes back under another.
void SerialThread::closeIfBroken(SerialLine &port, QString &currentPort)
{
    const int code = port.error();
    if (port.isOpen() && code != QSerialPort::NoError && code != QSerialPort::TimeoutError)
        dropPort(port, currentPort);
}

// Whole milliseconds left of the orderly end's budget; the maximum before it.
qint64 SerialThread::budgetLeftMs() const
{
    const qint64 deadline = finishByNs;
    if (deadline == std::numeric_limits<qint64>::max())
        return deadline;
    const qint64 nowNs = QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs();
    return qMax<qint64>(0, (deadline - nowNs) / 1000000);
}

// A wait shortened so that it ends with the budget.
int SerialThread::withinBudget(int ms) const
{
    return int(qMin<qint64>(ms, budgetLeftMs()));
}

SerialThread::Report SerialThread::transact(SerialLine &port, QString &currentPort,
                                            const Submission &job)
{
    followUpQueued = false;
    Report report;
    report.ticket = job.ticket;
    report.port = job.port;
    const auto stamp = [&report](Report::Step step) {
        report.step = step;
        report.steadyUs = steadyNowUs();
        report.wallMs = QDateTime::currentMSecsSinceEpoch();
    };
    const auto timedOut = [&](bool writeFailed) {
        stamp(Report::Step::Unanswered);
        report.writeFailed = writeFailed;
        report.text = failureText(report);
        emit timeout(report.text);
    };

    if (job.port.isEmpty() && job.request.isNone()) {
        // Link reset after an error: drop the port so the next real request
        // opens it afresh. Reporting a failure here would only start another
        // error round trip.
        dropPort(port, currentPort);
        report.step = Report::Step::Written;
        report.ticket = 0;
        return report;
    }

    if (job.port != currentPort) {
        dropPort(port, currentPort);
        const Platform::Presence presence = platform.portPresence(job.port);
        if (presence != Platform::Presence::Present || !port.open(job.port)) {
            int code = port.error();
            QString reason = port.errorString();
            if (presence == Platform::Presence::Missing) {
                code = QSerialPort::DeviceNotFoundError;
                reason = tr("No such file or directory");
            } else if (presence == Platform::Presence::RefusedByPolicy) {
                code = RefusedByPolicyError;
                reason = qt_error_string(EPERM);
            }
            stamp(Report::Step::OpenFailed);
            report.code = code;
            report.reason = reason;
            // The name stays forgotten, so the next request tries to open it again.
            report.text = failureText(report);
            emit openFailed(job.port, code, reason);
            emit error(report.text);
            return report;
        }
        currentPort = job.port;
    }

    if (port.isOpen())
        discardStaleInput(port);
    // Only this request's failure tells whether the port is broken.
    port.clearError();
    // With no port open or nothing to write there is nothing to wait for.
    const QByteArray bytes = job.request.bytes();
    const bool sent =
        port.isOpen() && !bytes.isEmpty() && port.write(bytes, withinBudget(job.wait));
    if (!sent) {
        // Bytes left in the buffers would go out with a later request: a set
        // reported as failed must not reach the board after its release.
        if (port.isOpen())
            port.discardOutput();
        closeIfBroken(port, currentPort);
        timedOut(true);
        return report;
    }
    followUpQueued = !job.handling.followUp.isNone() && queueFollowUp(job);
    if (job.handled) {
        stamp(Report::Step::Written);
        post(report, !job.handling.writeWithOutcome);
    }
    emit written(job.ticket);
    if (!waitForReply(port, job.wait)) {
        closeIfBroken(port, currentPort);
        timedOut(false);
        return report;
    }

    QByteArray reply = collectReply(port, job);
    // A line that idles at zero bytes says nothing about the board.
    if (reply.count('\0') == reply.size()) {
        timedOut(false);
        return report;
    }
    const int zero = reply.indexOf('\0');
    if (zero >= 0)
        reply.truncate(zero);
    stamp(Report::Step::Answered);
    report.reply = QString::fromUtf8(reply);
    emit response(report.reply);
    return report;
}

bool SerialThread::waitForReply(SerialLine &port, int ms) const
{
    const QDeadlineTimer until(ms, Qt::PreciseTimer);
    for (;;) {
        const int slice =
            withinBudget(int(qBound<qint64>(0, until.remainingTime(), replyWaitSliceMs)));
        port.clearError();
        if (port.waitForReadyRead(slice))
            return true;
        // A port that fails at once must not turn this into a busy loop.
        if (port.error() != QSerialPort::TimeoutError || until.hasExpired() || budgetLeftMs() == 0)
            return false;
    }
}

// Whatever arrived since the last reply was collected (the tail of a reply
// cut at its bound, a late answer, noise) would pose as the answer to the
// next request: what the system and the port hold is dropped. Nothing is
// waited for, so that a babbling line cannot delay a heartbeat.
void SerialThread::discardStaleInput(SerialLine &port) const
{
    if (port.bytesAvailable() == 0 && !port.waitForReadyRead(0))
        return;
    port.discardInput();
}

QByteArray SerialThread::collectReply(SerialLine &port, const Submission &job)
{
    QElapsedTimer sinceFirstByte;
    sinceFirstByte.start();
    QByteArray reply = port.read(maxReplyBytes);
    while (reply.size() < maxReplyBytes) {
        // The protocol's whole answer needs no quiet after it: waiting for
        // the gap would only wake the worker once more.
        if (job.handling.endsAtWholeAnswer && job.request.isWholeAnswer(reply))
            break;
        const int left = withinBudget(int(qMax<qint64>(0, maxReplyMs - sinceFirstByte.elapsed())));
        if (left <= 0)
            break;
        // A release waiting behind this reply would lengthen its pulse by the
        // whole quiet gap: a shorter gap ends the reply as soon as it pauses.
        const int quietMs = urgentWaiting ? urgentQuietMs : replyQuietMs;
        if (port.bytesAvailable() == 0 && !port.waitForReadyRead(qMin(quietMs, left)))
            break;
        reply += port.read(maxReplyBytes - reply.size());
    }
    // Whatever a babbling device sent past the bound is dropped, so that it
    // neither piles up in memory nor poses as the reply to the next request.
    port.skipAvailable();
    return reply;
}
