#include "core/checks/hostcheck.h"

#include "control/controlprotocol.h"
#include "core/checks/hostprobe.h"

#include <QDebug>
#include <QHostAddress>
#include <QTimer>

#include <algorithm>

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
    : QObject(parent), runner(new HostProbeRunner(platform, this))
{
    qRegisterMetaType<HostCheck::TargetResult>();
    qRegisterMetaType<QVector<HostCheck::TargetResult>>();
    connect(runner, &HostProbeRunner::settled, this, &HostCheck::settleTarget);
}

// Quietly: nobody is left to hear the verdict. The runner, a child, goes
// with the check, and its probes kill and reap their programs as they go.
HostCheck::~HostCheck() = default;

QStringList HostCheck::checkedEntries(const QString &commaSeparated)
{
    QStringList checked;
    for (const QString &entry : commaSeparated.split(QLatin1Char(',')).mid(0, maxTargets))
        checked << entry.trimmed();
    return checked;
}

QString HostCheck::ruleName(Rule rule)
{
    return ControlProtocol::pingRuleName(rule == Rule::AllAnswer);
}

bool HostCheck::ruleFromName(const QString &name, Rule *rule)
{
    bool all = false;
    if (!ControlProtocol::pingRuleFromName(name, &all))
        return false;
    *rule = all ? Rule::AllAnswer : Rule::AnyAnswers;
    return true;
}

bool HostCheck::hasTargets(const QString &commaSeparated)
{
    const QStringList checked = checkedEntries(commaSeparated);
    return std::any_of(checked.cbegin(), checked.cend(),
                       [](const QString &entry) { return !entry.isEmpty(); });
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
    // A probe that cannot even start settles within launch(): its verdict
    // still waits for the event loop (see settleTarget).
    launching = true;
    runner->launch(thisCheck, specs, waitMs);
    launching = false;
}

void HostCheck::settleTarget(quint64 check, int index, bool answered, qint64 elapsedMs)
{
    if (!running || check != checkNumber)
        return; // a report of an abandoned check
    targetsNow[index].settled = true;
    results[index].outcome = answered ? Outcome::Answered : Outcome::NoAnswer;
    results[index].elapsedMs = elapsedMs;
    if (--unsettled > 0)
        return;
    if (launching)
        QTimer::singleShot(0, this, [this, check] { complete(check); });
    else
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
    runner->dismiss(abandoned);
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
