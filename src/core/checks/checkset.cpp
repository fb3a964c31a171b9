#include "core/checks/checkset.h"

#include "core/checks/check.h"
#include "core/checks/checktrial.h"
#include "core/checks/pingcheck.h"

#include <QThreadPool>
#include <QTimer>

CheckSet::CheckSet(QObject *parent) : QObject(parent), pool(new QThreadPool)
{
    pool->setMaxThreadCount(poolThreads);
    pool->setObjectName(QStringLiteral("Checks"));
}

// A run still going (a command within its minute, a hung network mount)
// is not waited for: the caller's thread never waits on a check, not even
// at its end. Its pool is left to finish it and to the process's end.
CheckSet::~CheckSet()
{
    stop();
    pool->clear();
    if (pool->activeThreadCount() == 0)
        delete pool;
}

void CheckSet::adopt(Check *check)
{
    if (now)
        check->setClock(now);
    connect(check, &Check::ran, this, [this, check] { emit ran(check); });
    connect(check, &Check::verdictChanged, this, [this, check] { emit verdictChanged(check); });
}

void CheckSet::setSpecs(const QVector<CheckConfig::Spec> &specs)
{
    QVector<Entry> kept;
    QVector<Entry> old = entries;
    bool changed = false;
    for (const CheckConfig::Spec &spec : specs) {
        auto same = std::find_if(old.begin(), old.end(),
                                 [&spec](const Entry &entry) { return entry.spec == spec; });
        if (same != old.end()) {
            kept << *same;
            old.erase(same);
            continue;
        }
        Entry entry;
        entry.spec = spec;
        entry.check = CheckConfig::create(spec, this);
        if (!entry.check)
            continue;
        adopt(entry.check);
        entry.timer = new QTimer(this);
        Check *const check = entry.check;
        connect(entry.timer, &QTimer::timeout, this, [this, check] { check->run(pool); });
        kept << entry;
        changed = true;
        if (running)
            startEntry(entry);
    }
    for (const Entry &gone : qAsConst(old)) {
        delete gone.timer;
        delete gone.check;
        changed = true;
    }
    entries = kept;
    if (changed)
        emit listChanged();
}

QVector<CheckConfig::Spec> CheckSet::specs() const
{
    QVector<CheckConfig::Spec> all;
    for (const Entry &entry : entries)
        all << entry.spec;
    return all;
}

void CheckSet::setPing(const QString &kind)
{
    if (pingCheck && pingCheck->kind() == kind)
        return;
    delete pingCheck;
    pingCheck = nullptr;
    if (!kind.isEmpty()) {
        pingCheck = new PingCheck(kind, this);
        adopt(pingCheck);
    }
    emit listChanged();
}

void CheckSet::startEntry(const Entry &entry)
{
    entry.timer->start(entry.spec.common.intervalMs);
    entry.check->run(pool);
}

void CheckSet::start()
{
    if (running)
        return;
    running = true;
    for (const Entry &entry : qAsConst(entries))
        startEntry(entry);
}

void CheckSet::stop()
{
    running = false;
    for (const Entry &entry : qAsConst(entries))
        entry.timer->stop();
}

CheckTrial *CheckSet::trial(const CheckConfig::Spec &spec)
{
    return new CheckTrial(spec, pool, this);
}

CheckTrial *CheckSet::trial(const QString &name, const QVariantMap &definition,
                            const Platform *platform, QString *refusal)
{
    CheckConfig::Spec spec;
    if (definition.isEmpty()) {
        if (!specOf(name, &spec)) {
            *refusal = name == QLatin1String(CheckConfig::pingName)
                           ? tr("the check ping runs at every heartbeat; the Ping tab shows "
                                "what its hosts answer")
                           : tr("no check is called %1").arg(name);
            return nullptr;
        }
    } else {
        QStringList problems;
        if (!CheckConfig::parse(name, definition, platform, &spec, &problems)) {
            *refusal = problems.join(QStringLiteral("; "));
            return nullptr;
        }
    }
    return trial(spec);
}

bool CheckSet::specOf(const QString &name, CheckConfig::Spec *spec) const
{
    for (const Entry &entry : entries) {
        if (entry.spec.common.name == name) {
            *spec = entry.spec;
            return true;
        }
    }
    return false;
}

QVector<Check *> CheckSet::checks() const
{
    QVector<Check *> all;
    if (pingCheck)
        all << pingCheck;
    for (const Entry &entry : entries)
        all << entry.check;
    return all;
}

Check *CheckSet::find(const QString &name) const
{
    const QVector<Check *> all = checks();
    for (Check *check : all) {
        if (check->name() == name)
            return check;
    }
    return nullptr;
}

bool CheckSet::hasWithholding() const
{
    return std::any_of(entries.cbegin(), entries.cend(),
                       [](const Entry &entry) { return entry.check->withholds(); });
}

QStringList CheckSet::withholdingFailures() const
{
    QStringList failing;
    for (const Entry &entry : entries) {
        if (entry.check->withholds() && entry.check->verdict() == Check::Verdict::Failing)
            failing << entry.check->failureText();
    }
    return failing;
}

QStringList CheckSet::withholdingPending() const
{
    QStringList pending;
    for (const Entry &entry : entries) {
        const Check::Verdict verdict = entry.check->verdict();
        if (entry.check->withholds() &&
            (verdict == Check::Verdict::Pending || verdict == Check::Verdict::NotRun))
            pending << QStringLiteral("%1 (%2)").arg(entry.check->name(), entry.check->kind());
    }
    return pending;
}

void CheckSet::restartRuns()
{
    for (const Entry &entry : qAsConst(entries)) {
        if (entry.check->withholds())
            entry.check->restartRuns();
    }
}

void CheckSet::setClock(std::function<QDateTime()> clock)
{
    now = std::move(clock);
    for (Check *check : checks())
        check->setClock(now);
}
