#include "core/checks/hostcheck.h"

#include "core/checks/hostprobe.h"

#include <QDebug>
#include <QHostAddress>
#include <QTimer>

namespace
{
// "host:port" or "[v6-address]:port", after the "tcp:" prefix.
bool parseTcp(const QString &rest, QString &host, quint16 &port)
{
    const int colon = rest.lastIndexOf(QLatin1Char(':'));
    if (colon < 0)
        return false;
    host = rest.left(colon);
    const QString portText = rest.mid(colon + 1);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']'))) {
        host = host.mid(1, host.size() - 2);
        if (QHostAddress(host).protocol() != QAbstractSocket::IPv6Protocol)
            return false;
    } else if (host.isEmpty() || host.contains(QLatin1Char(':')) ||
               host.contains(QLatin1Char('[')) || host.contains(QLatin1Char(']')) ||
               host.startsWith(QLatin1Char('-'))) {
        // An IPv6 address without brackets cannot be told from its port.
        return false;
    }
    if (portText.isEmpty())
        return false;
    for (const QChar c : portText) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false; // no sign, no blank
    }
    const uint number = portText.toUInt();
    if (number < 1 || number > 65535)
        return false;
    port = quint16(number);
    return true;
}
} // namespace

HostCheck::Target HostCheck::parseEntry(const QString &entry)
{
    Target target;
    if (!isSafeAddress(entry))
        return target;
    const QString tcpPrefix = QStringLiteral("tcp:");
    if (entry.startsWith(tcpPrefix, Qt::CaseInsensitive)) {
        target.kind = HostProbe::Kind::Tcp;
        target.usable = parseTcp(entry.mid(tcpPrefix.size()), target.host, target.port);
    } else {
        target.usable = true;
        target.host = entry;
    }
    return target;
}

HostCheck::HostCheck(const Platform &platform, QObject *parent)
    : QObject(parent), runner(new HostProbeRunner(platform))
{
    qRegisterMetaType<HostCheck::TargetResult>();
    qRegisterMetaType<QVector<HostCheck::TargetResult>>();
    probeThread.setObjectName(QStringLiteral("HostCheck probes"));
    runner->moveToThread(&probeThread);
    connect(&probeThread, &QThread::finished, runner, &QObject::deleteLater);
#ifdef TARVELLE_SEED_RACES
    // Handled on the probe thread: settleTarget() races with start() and abandon().
    connect(runner, &HostProbeRunner::settled, this, &HostCheck::settleTarget,
            Qt::DirectConnection);
#else
    connect(runner, &HostProbeRunner::settled, this, &HostCheck::settleTarget);
#endif
    probeThread.start();
}

// Quietly: nobody is left to hear the verdict. The runner's probes kill and
// reap their programs as the thread ends; only teardown waits for that.
HostCheck::~HostCheck()
{
    probeThread.quit();
    probeThread.wait();
}

QStringList HostCheck::checkedEntries(const QString &commaSeparated)
{
    QStringList checked;
    for (const QString &entry : commaSeparated.split(QLatin1Char(',')).mid(0, maxTargets))
        checked << entry.trimmed();
    return checked;
}

bool HostCheck::isUsableEntry(const QString &entry)
{
    return parseEntry(entry.trimmed()).usable;
}

void HostCheck::setTargets(const QString &commaSeparated)
{
    const QStringList checked = checkedEntries(commaSeparated);
    const int given = int(commaSeparated.count(QLatin1Char(','))) + 1;
    if (given > maxTargets && checked != entries)
        qWarning().noquote() << tr("%1 ping targets given; only the first %2 are checked")
                                    .arg(given)
                                    .arg(maxTargets);
    entries = checked;
}

void HostCheck::setRule(Rule rule)
{
    currentRule = rule;
}

void HostCheck::setReplyWaitMs(int replyWaitMs)
{
    waitMs = qMax(1, replyWaitMs);
}

int HostCheck::replyWaitMs() const
{
    return waitMs;
}

bool HostCheck::isRunning() const
{
    return running;
}

bool HostCheck::isSafeAddress(const QString &address)
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('-')))
        return false;
    for (const QChar c : trimmed) {
        if (c.isSpace())
            return false;
    }
    return true;
}

void HostCheck::start()
{
    if (running)
        abandon();
    running = true;
    const quint64 thisCheck = ++checkNumber;
    clock.start();
    targetsNow.clear();
    results.clear();
    QVector<HostProbeRunner::Spec> specs;
    for (const QString &entry : qAsConst(entries)) {
        const Target target = parseEntry(entry);
        targetsNow << target;
        results << TargetResult{entry, target.usable ? Outcome::NoAnswer : Outcome::Refused, 0};
        if (target.usable)
            specs << HostProbeRunner::Spec{int(targetsNow.size() - 1), target.kind, target.host,
                                           target.port};
    }
    unsettled = specs.size();
    if (specs.isEmpty()) {
        // Nothing to run still reports through the event loop: the caller
        // sees one way of finishing.
        QTimer::singleShot(0, this, [this, thisCheck] { complete(thisCheck); });
        return;
    }
    HostProbeRunner *const probes = runner;
    const int wait = waitMs;
    QMetaObject::invokeMethod(
        runner, [probes, thisCheck, specs, wait] { probes->launch(thisCheck, specs, wait); },
        Qt::QueuedConnection);
}

void HostCheck::settleTarget(quint64 check, int index, bool answered, qint64 elapsedMs)
{
    if (!running || check != checkNumber)
        return; // a report of an abandoned check
    targetsNow[index].settled = true;
    results[index].outcome = answered ? Outcome::Answered : Outcome::NoAnswer;
    results[index].elapsedMs = elapsedMs;
    if (--unsettled == 0)
        complete(check);
}

void HostCheck::complete(quint64 check)
{
    if (!running || check != checkNumber)
        return; // abandoned meanwhile
    running = false;
    const bool passed = passes();
    qDebug(passed ? "it's alive" : "it's dead");
    emit finished(passed, results);
}

QVector<HostCheck::TargetResult> HostCheck::abandon()
{
    if (!running)
        return {};
    running = false;
    const quint64 abandoned = checkNumber++; // its late reports are ignored from here
    const qint64 elapsed = clock.elapsed();
    for (int i = 0; i < targetsNow.size(); ++i) {
        Target &target = targetsNow[i];
        if (!target.usable || target.settled)
            continue;
        results[i].outcome = Outcome::NoAnswer;
        results[i].elapsedMs = elapsed;
    }
    targetsNow.clear();
    HostProbeRunner *const probes = runner;
    QMetaObject::invokeMethod(
        runner, [probes, abandoned] { probes->dismiss(abandoned); }, Qt::QueuedConnection);
    qDebug("it's dead");
    return results;
}

bool HostCheck::passes() const
{
    int usable = 0;
    int answered = 0;
    for (const TargetResult &result : results) {
        if (result.outcome == Outcome::Refused)
            continue;
        ++usable;
        if (result.outcome == Outcome::Answered)
            ++answered;
    }
    if (usable == 0)
        return false;
    return currentRule == Rule::AnyAnswers ? answered > 0 : answered == usable;
}

QString HostCheck::ruleKey(Rule rule)
{
    return rule == Rule::AllAnswer ? QStringLiteral("all") : QStringLiteral("any");
}

HostCheck::Rule HostCheck::ruleFromKey(const QString &key)
{
    return key == QLatin1String("all") ? Rule::AllAnswer : Rule::AnyAnswers;
}

QString HostCheck::describe(const TargetResult &result)
{
    const QString entry = result.entry.isEmpty() ? QStringLiteral("(empty)") : result.entry;
    switch (result.outcome) {
    case Outcome::Answered:
        return QStringLiteral("%1: answered in %2 ms").arg(entry).arg(result.elapsedMs);
    case Outcome::NoAnswer:
        return QStringLiteral("%1: no answer").arg(entry);
    case Outcome::Refused:
        break;
    }
    return QStringLiteral("%1: refused entry").arg(entry);
}

QString HostCheck::failureSummary(const QVector<TargetResult> &results)
{
    QStringList silent;
    QStringList refused;
    for (const TargetResult &result : results) {
        const QString entry = result.entry.isEmpty() ? QStringLiteral("(empty)") : result.entry;
        if (result.outcome == Outcome::NoAnswer)
            silent << entry;
        else if (result.outcome == Outcome::Refused)
            refused << entry;
    }
    QStringList parts;
    if (!silent.isEmpty())
        parts << QStringLiteral("no answer from ") + silent.join(QStringLiteral(", "));
    if (!refused.isEmpty())
        parts << QStringLiteral("refused ") + refused.join(QStringLiteral(", "));
    return parts.join(QStringLiteral("; "));
}
