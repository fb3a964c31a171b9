#include "core/checks/check.h"

#include <QPointer>
#include <QRunnable>
#include <QThreadPool>

#include <algorithm>

bool Check::Common::operator==(const Common &other) const
{
    return name == other.name && action == other.action && intervalMs == other.intervalMs &&
           failures == other.failures && runs == other.runs && timeLimitMs == other.timeLimitMs &&
           root == other.root && platform == other.platform;
}

Check::Check(const QString &kind, const Common &common, QObject *parent)
    : QObject(parent), kindName(kind), settings(common),
      now([] { return QDateTime::currentDateTime(); })
{
    qRegisterMetaType<Check::Verdict>();
    settings.runs = qMax(1, settings.runs);
    settings.failures = qBound(1, settings.failures, settings.runs);
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, this, [this] {
        settle(runNumber,
               {overdue, tr("no result within %1 s").arg((settings.timeLimitMs + 999) / 1000)});
    });
}

Check::~Check() = default;

void Check::run(QThreadPool *pool)
{
    if (running || jobInFlight) {
        // A hung run (past its limit, its thread still in the kernel) holds
        // back the next one: a check never queues more than one job. Its
        // late result, should it come, is dropped.
        settle(runNumber, {Outcome::Unknown, tr("the previous run is still under way")});
        return;
    }
    running = true;
    jobInFlight = true;
    const quint64 thisRun = ++runNumber;
    clock.start();
    deadline.start(settings.timeLimitMs + graceMs);
    // The result comes back through the event loop of this check's thread;
    // the context object lives there, so the pool thread only posts to it
    // and never touches the check, which may be gone by then.
    auto *mailbox = new QObject;
    mailbox->moveToThread(thread());
    QPointer<Check> self(this);
    const Job work = job();
    pool->start([work, mailbox, self, thisRun] {
        const Result result = work();
        QMetaObject::invokeMethod(
            mailbox,
            [mailbox, self, thisRun, result] {
                if (self) {
                    self->jobInFlight = false;
                    self->settle(thisRun, result);
                }
                delete mailbox;
            },
            Qt::QueuedConnection);
    });
}

void Check::settle(quint64 run, const Result &result)
{
    if (run != runNumber)
        return; // a run given up on
    if (running) {
        running = false;
        deadline.stop();
        durationMs = clock.elapsed();
        ++runNumber; // anything later for this run is stale
    }
    lastRunAt = now();
    lastResult = result.outcome;
    lastEvidence = result.evidence;
    if (staleRun != 0 && run == staleRun) {
        // Seen, but begun before the runs were restarted.
        staleRun = 0;
        emit ran();
        return;
    }
    history << result.outcome;
    while (history.size() > settings.runs)
        history.removeFirst();

    const Verdict next = judged(result.outcome);
    const bool changed = next != standing;
    if (changed) {
        standing = next;
        verdictSince = lastRunAt;
    }
    emit ran();
    if (changed)
        emit verdictChanged(standing, lastEvidence);
}

Check::Verdict Check::judged(Outcome last) const
{
    if (failuresCounted() >= settings.failures)
        return Verdict::Failing;
    if (standing == Verdict::Pending) {
        // Decided once the first Runs runs since the restart cannot reach
        // Failures any more, or once there are Runs of them.
        const int passes = int(std::count(history.cbegin(), history.cend(), Outcome::Pass));
        if (passes < settings.runs - settings.failures + 1 && history.size() < settings.runs)
            return Verdict::Pending;
    }
    return last == Outcome::Unknown ? Verdict::Unknown : Verdict::Passing;
}

void Check::restartRuns()
{
    history.clear();
    staleRun = running ? runNumber : 0;
    if (standing != Verdict::Failing)
        return;
    standing = Verdict::Pending;
    verdictSince = now();
    emit verdictChanged(standing, lastEvidence);
}

void Check::holdJudgement()
{
    if (standing != Verdict::NotRun)
        return;
    standing = Verdict::Pending;
    verdictSince = now();
    emit verdictChanged(standing, lastEvidence);
}

int Check::failuresCounted() const
{
    return int(std::count(history.cbegin(), history.cend(), Outcome::Fail));
}

QString Check::failureText() const
{
    QString text = QStringLiteral("%1 (%2) %3").arg(settings.name, kindName, lastEvidence);
    if (settings.runs > 1)
        text += tr(" for %1 of %2 runs").arg(failuresCounted()).arg(runsCounted());
    if (verdictSince.isValid())
        text += tr(" since %1").arg(verdictSince.toString(QStringLiteral("HH:mm")));
    return text;
}

QString Check::verdictName(Verdict verdict)
{
    switch (verdict) {
    case Verdict::NotRun:
        return QStringLiteral("not run");
    case Verdict::Passing:
        return QStringLiteral("pass");
    case Verdict::Failing:
        return QStringLiteral("fail");
    case Verdict::Pending:
        return QStringLiteral("pending");
    case Verdict::Unknown:
        break;
    }
    return QStringLiteral("unknown");
}

QString Check::actionName(Action action)
{
    return action == Action::Withhold ? QStringLiteral("withhold") : QStringLiteral("report");
}

bool Check::actionFromName(const QString &name, Action *action)
{
    const QString word = name.trimmed().toLower();
    if (word == QLatin1String("withhold"))
        *action = Action::Withhold;
    else if (word == QLatin1String("report"))
        *action = Action::Report;
    else
        return false;
    return true;
}

QString Check::kernelFile(const QString &root, const QString &path)
{
    if (root.isEmpty() || root == QLatin1String("/"))
        return path;
    return root + path;
}

void Check::record(const Result &result, qint64 tookMs)
{
    if (running)
        return;
    durationMs = tookMs;
    settle(runNumber, result);
}
