/*
 * Gathers the monitor's events into one ExportSnapshot and passes it on as the changed() signal
 * and as text for the metrics file. Slots update the snapshot, and those that alter its meaning
 * end in meaningChanged(), which announces it and calls writeNow(). Snapshot, flags and rendering
 * stay on the owner's thread; just the folder and the finished text cross to the writer's. The
 * flags writing and pendingWrite keep one write under way at a time, and writeDone() starts the
 * one that waited.
 */
#include "core/exports/metricscollector.h"

#include "core/exports/metricstextfile.h"

#include <QDir>
#include <QTimer>

MetricsCollector::MetricsCollector(QObject *parent)
    // UTC: the exports want the instant, and the local clock costs a look at
    // the time zone on every answer.
    : QObject(parent), clock([] { return QDateTime::currentDateTimeUtc(); }),
      refreshTimer(new QTimer(this)), writer(new MetricsTextfile)
{
    // Lets changed() carry the snapshot through a queued connection to a receiver on another
    // thread.
    qRegisterMetaType<ExportSnapshot>();
    writerThread.setObjectName(QStringLiteral("metrics writer"));
    // The writer was made without a parent because moveToThread() refuses an object that has one;
    // its deletion is therefore arranged by hand.
    writer->moveToThread(&writerThread);
    connect(&writerThread, &QThread::finished, writer, &QObject::deleteLater);
    // The writer lives on another thread, so this arrives queued and writeDone() runs on the
    // owner's thread: the write flags need no lock.
    connect(writer, &MetricsTextfile::written, this, &MetricsCollector::writeDone);
    // Started with the first write: a monitor without a metrics folder keeps
    // a collector (for MQTT, or for nothing) but no thread.

    refreshTimer->setInterval(defaultRefreshMs);
    connect(refreshTimer, &QTimer::timeout, this, &MetricsCollector::writeNow);
}

MetricsCollector::~MetricsCollector()
{
    // A thread that never started never emits finished(), so deleteLater() would not come and the
    // writer is deleted here.
    if (!writerThread.isRunning()) {
        delete writer;
        return;
    }
    // quit() takes effect once the writer returns to its event loop. wait() has to follow, as
    // destroying a QThread that still runs aborts the program.
    writerThread.quit();
    writerThread.wait();
}

QString MetricsCollector::filePath() const
{
    // QDir takes an empty path for the current directory, which would make a path out of "no
    // file".
    if (targetFolder.isEmpty())
        return QString();
    return QDir(targetFolder).filePath(QLatin1String(MetricsTextfile::fileName));
}

void MetricsCollector::setFolder(const QString &folder)
{
    targetFolder = folder;
    // Forgotten so that a failure in the new folder is reported even if it reads like the last
    // one.
    lastError.clear();
    if (folder.isEmpty())
        refreshTimer->stop();
    else
        refreshTimer->start();
    writeNow();
}

void MetricsCollector::setRefreshInterval(int ms)
{
    // 120000 becomes 60000, and 0 becomes 1, since a zero interval would fire on every turn of the
    // event loop.
    refreshTimer->setInterval(qBound(1, ms, 60000));
}

void MetricsCollector::setClock(Clock replacement)
{
    clock = std::move(replacement);
}

void MetricsCollector::heartbeatAllowed()
{
    if (current.withheld) {
        current.withheld = false;
        meaningChanged();
    }
}

void MetricsCollector::heartbeatWritten(qint64 ageMs)
{
    ++current.heartbeats;
    // An event relayed 2000 ms late at 12:00:10 is stamped 12:00:08.
    current.lastHeartbeat = clock().addMSecs(-ageMs);
    // Comes last, so that a changed() sent from there already holds the new count and time.
    heartbeatAllowed();
}

void MetricsCollector::heartbeatWithheld()
{
    if (current.withheld)
        return;
    current.withheld = true;
    meaningChanged();
}

// Counts and stamps the reply in any state, but without a port a late reply does not mark the
// board as answering.
void MetricsCollector::replyReceived(qint64 ageMs)
{
    ++current.replies;
    current.lastAnswer = clock().addMSecs(-ageMs);
    // Also while the state is paused or withheld: the board still answers.
    if (!current.boardAnswering && current.state != LinkState::Kind::NoPort) {
        current.boardAnswering = true;
        meaningChanged();
    }
}

void MetricsCollector::noReply()
{
    // One miss is not yet silence: the link state decides (NotAnswering).
    ++current.requestsUnanswered;
}

void MetricsCollector::openFailed()
{
    ++current.portOpenFailures;
}

void MetricsCollector::setLinkState(LinkState::Kind kind, const QString &text)
{
    bool answering = current.boardAnswering;
    switch (kind) {
    case LinkState::Kind::Answering:
        answering = true;
        break;
    case LinkState::Kind::NoPort:
    case LinkState::Kind::AwaitingAnswer:
    case LinkState::Kind::NotAnswering:
    case LinkState::Kind::PortUnavailable:
        answering = false;
        break;
    case LinkState::Kind::HeartbeatsWithheld:
    case LinkState::Kind::TimerPaused:
        // Says nothing about the board: its answers do.
        break;
    }
    // The words are compared too: the same kind with a new text is announced.
    if (kind == current.state && text == current.text && answering == current.boardAnswering)
        return;
    current.state = kind;
    current.text = text;
    current.boardAnswering = answering;
    meaningChanged();
}

void MetricsCollector::checkFinished(const QVector<HostCheck::TargetResult> &results)
{
    QVector<ExportSnapshot::Target> targets;
    targets.reserve(results.size());
    // Results are compared by position, so a changed order counts as a change. A different size
    // settles the question at once and keeps the loop from indexing past the end of the old list.
    bool upChanged = results.size() != current.targets.size();
    for (int i = 0; i < results.size(); ++i) {
        ExportSnapshot::Target t;
        t.name = results.at(i).entry;
        t.up = results.at(i).outcome == HostCheck::Outcome::Answered;
        t.durationSeconds = double(results.at(i).elapsedMs) / 1000.0;
        if (!upChanged)
            upChanged = t.name != current.targets.at(i).name || t.up != current.targets.at(i).up;
        targets.append(t);
    }
    // Stored even if nothing went up or down: the new durations go out with the next refresh.
    current.targets = targets;
    if (upChanged)
        meaningChanged();
}

void MetricsCollector::clearChecks()
{
    if (current.targets.isEmpty())
        return;
    current.targets.clear();
    meaningChanged();
}

void MetricsCollector::setCheckFigures(const QVector<ExportSnapshot::CheckFigure> &checks)
{
    bool upChanged = checks.size() != current.checks.size();
    for (int i = 0; !upChanged && i < checks.size(); ++i)
        upChanged = checks.at(i).name != current.checks.at(i).name ||
                    checks.at(i).up != current.checks.at(i).up;
    current.checks = checks;
    if (upChanged)
        meaningChanged();
}

void MetricsCollector::setPeriod(int minutes)
{
    if (minutes == current.periodMinutes)
        return;
    current.periodMinutes = minutes;
    meaningChanged();
}

void MetricsCollector::setApps(const QVector<ExportSnapshot::App> &apps)
{
    if (apps == current.apps)
        return;
    // Reduces each application to name, up and misses, e.g. "web 1 0". lastKick is left out, so a
    // kick alone announces nothing.
    const auto meaning = [](const QVector<ExportSnapshot::App> &list) {
        QStringList words;
        for (const ExportSnapshot::App &app : list)
            words << QStringLiteral("%1 %2 %3").arg(app.name).arg(app.up).arg(app.misses);
        return words;
    };
    // Compared before the assignment below overwrites the old list.
    const bool changedMeaning = meaning(apps) != meaning(current.apps);
    current.apps = apps;
    if (changedMeaning)
        meaningChanged();
}

void MetricsCollector::setResetFigures(quint64 resets, int budgetRemaining)
{
    // A negative budget is none at all: no series rather than a made-up figure.
    std::optional<int> budget;
    if (budgetRemaining >= 0)
        budget = budgetRemaining;
    // An empty optional equals no number, so the first report is announced even if it is 0 resets.
    if (current.boardResets == resets && current.resetBudgetRemaining == budget)
        return;
    current.boardResets = resets;
    current.resetBudgetRemaining = budget;
    meaningChanged();
}

void MetricsCollector::recoveryStepTaken(const QString &step)
{
    for (auto &entry : current.recoverySteps) {
        if (entry.first == step)
            ++entry.second;
    }
    meaningChanged();
}

void MetricsCollector::setLastBootCause(const QString &cause, const QDateTime &at)
{
    if (cause == current.lastBootCause && at == current.lastBootCauseAt)
        return;
    current.lastBootCause = cause;
    current.lastBootCauseAt = at;
    meaningChanged();
}

void MetricsCollector::meaningChanged()
{
    // The caller has finished its update by now: directly connected receivers run inside this
    // emit, and writeNow() renders the same values next.
    emit changed(current);
    writeNow();
}

void MetricsCollector::writeNow()
{
    if (targetFolder.isEmpty())
        return;
    if (writing) {
        // Three changes during one write lead to one more write, rendered from the values at that
        // time.
        pendingWrite = true;
        return;
    }
    writing = true;
    if (!writerThread.isRunning())
        writerThread.start();
    // Rendered here, on the owner's thread, from the values as they are now.
    const QByteArray text = MetricsTextfile::render(current);
    // Folder and text are captured by value, so a later setFolder() does not touch a write already
    // posted.
    QMetaObject::invokeMethod(
        writer, [w = writer, f = targetFolder, text] { w->write(f, text); }, Qt::QueuedConnection);
    if (refreshTimer->isActive())
        refreshTimer->start(); // the next refresh a full interval after this write
}

void MetricsCollector::writeDone(const QString &error)
{
    writing = false;
    emit written(error);
    // Failures A, A, B, then a success, then B report A, B and B.
    if (error.isEmpty()) {
        lastError.clear();
    } else if (error != lastError) {
        lastError = error;
        emit writeFailed(error);
    }
    if (pendingWrite) {
        pendingWrite = false;
        writeNow();
    }
}
