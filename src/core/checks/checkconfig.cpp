/*
 * Turns a settings group's keys into a validated Spec, and a Spec into a Check of its kind.
 * parse() judges the shared keys first, then builds a throwaway check so that the kind's own
 * constructor reads and judges the rest; create() later builds the lasting one from the same keys.
 * The key reader notes what it is asked for, and that record serves both to list a kind's keys and
 * to spot keys that nobody reads.
 */
#include "core/checks/checkconfig.h"

#include "core/checks/checkkeys.h"
#include "core/checks/commandcheck.h"
#include "core/checks/diskcheck.h"
#include "core/checks/dnscheck.h"
#include "core/checks/filecheck.h"
#include "core/checks/httpcheck.h"
#include "core/checks/loadcheck.h"
#include "core/checks/memorycheck.h"
#include "core/checks/processcheck.h"
#include "core/checks/temperaturecheck.h"
#include "core/checks/unitcheck.h"
#include "core/platform/platform.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace
{
// CheckConfig is not a QObject and inherits no tr(), so the translation context is named by hand.
QString tr(const char *text)
{
    return QCoreApplication::translate("CheckConfig", text);
}
} // namespace

// Each name here needs its branch in create(): parse() accepts a kind by this list alone, and one
// without a branch would yield a null check. Names are lower case, as parse() lowers Kind before
// comparing.
QStringList CheckConfig::kinds()
{
    return {QStringLiteral("http"),       QStringLiteral("dns"),     QStringLiteral("file"),
            QStringLiteral("process"),    QStringLiteral("unit"),    QStringLiteral("memory"),
            QStringLiteral("load"),       QStringLiteral("command"), QStringLiteral("disk"),
            QStringLiteral("temperature")};
}

bool CheckConfig::isReportOnly(const QString &kind)
{
    return kind == QLatin1String("disk") || kind == QLatin1String("temperature");
}

// Has to cover each key parse() reads for itself. The kind's keys are read by a second reader that
// knows nothing of the first, so a shared key absent from this list would be reported as not
// belonging to the kind.
QStringList CheckConfig::commonKeys()
{
    return {QStringLiteral("Kind"),     QStringLiteral("Action"), QStringLiteral("Interval_s"),
            QStringLiteral("Failures"), QStringLiteral("Runs"),   QStringLiteral("Time_limit_s")};
}

// Asked of the kind's class itself, so that a form never lists a key the
// check would call a spelling mistake.
QStringList CheckConfig::keysOf(const QString &kind)
{
    Spec spec;
    spec.kind = kind;
    // An empty map is enough, because asking for an absent key is recorded too. An unknown kind
    // builds nothing, so its list is empty.
    CheckKeys keys{QVariantMap()};
    delete create(spec, keys, nullptr);
    return keys.asked();
}

QVariantMap CheckConfig::asTexts(const QVariantMap &keys)
{
    QVariantMap texts;
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        const QString text = CheckKeys(keys).text(it.key());
        if (!text.isEmpty())
            texts.insert(it.key(), text);
    }
    return texts;
}

bool CheckConfig::parse(const QString &name, const QVariantMap &keys, const Platform *platform,
                        Spec *spec, QStringList *problems)
{
    const QString prefix = tr("check %1: ").arg(name);
    QStringList found;
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_-]{1,40}$"));
    if (!plainName.match(name).hasMatch())
        found << tr("the name \"%1\" is not 1 to 40 letters, digits, - or _").arg(name);
    if (name == QLatin1String(pingName))
        found << tr("the name ping is the Ping_mode keys' check");

    CheckKeys read(keys);
    Spec made;
    made.kind = read.text(QStringLiteral("Kind")).toLower();
    if (made.kind.isEmpty())
        read.problem(QStringLiteral("Kind"),
                     tr("is required (%1)").arg(kinds().join(QStringLiteral(", "))));
    else if (!kinds().contains(made.kind))
        read.problem(
            QStringLiteral("Kind"),
            tr("\"%1\" is not one of %2").arg(made.kind, kinds().join(QStringLiteral(", "))));
    else if (platform && platform->unavailableCheckKinds().contains(made.kind))
        read.problem(QStringLiteral("Kind"),
                     tr("%1 checks are not available on this system").arg(made.kind));

    Check::Common &common = made.common;
    common.name = name;
    common.platform = platform;
    const bool reportOnly = isReportOnly(made.kind);
    // The default follows the kind, so a disk check without Action= reports. A misspelt action
    // leaves this default in place and gives one problem, not two; only a withhold that was really
    // written reaches the refusal below.
    common.action = reportOnly ? Check::Action::Report : Check::Action::Withhold;
    const QString action = read.text(QStringLiteral("Action"));
    if (!action.isEmpty() && !Check::actionFromName(action, &common.action))
        read.problem(QStringLiteral("Action"), tr("\"%1\" is not withhold or report").arg(action));
    else if (reportOnly && common.action == Check::Action::Withhold)
        read.problem(QStringLiteral("Action"),
                     tr("withhold is refused for a %1 check: a reset cures neither a full disk "
                        "nor heat, and one that halts or resets a remote machine strands it; "
                        "use Action=report")
                         .arg(made.kind));
    common.intervalMs = read.whole(QStringLiteral("Interval_s"), 30, 1, 86400) * 1000;
    common.runs = read.whole(QStringLiteral("Runs"), 4, 1, 100);
    // The default shrinks with Runs: Runs=2 alone means 2 of 2, where a fixed 3 would be refused
    // just below. A Failures= that was given is not lowered: 5 with Runs=4 is a problem.
    common.failures = read.whole(QStringLiteral("Failures"), qMin(3, common.runs), 1, 100);
    if (common.failures > common.runs)
        read.problem(QStringLiteral("Failures"),
                     tr("%1 is more than Runs=%2").arg(common.failures).arg(common.runs));
    const int defaultLimit =
        made.kind == QLatin1String("command") ? CommandCheck::defaultTimeLimitMs / 1000 : 10;
    common.timeLimitMs = read.whole(QStringLiteral("Time_limit_s"), defaultLimit, 1, 3600) * 1000;
    made.keys = keys;

    // The kind's keys are judged only once the shared ones are good, since a wrong Kind would make
    // every other key look misplaced. A bad check name does not stop this, so both sorts of
    // problem can be listed together.
    if (read.problems().isEmpty()) {
        QStringList kindProblems;
        // The kind reads its own keys; what it does not read is not its key.
        CheckKeys own(keys);
        // Read only to mark them as asked for, so that unread() below leaves them out.
        for (const QString &shared : commonKeys())
            own.text(shared);
        // Built for its constructor's reading of the keys and deleted at once; it is never run.
        delete create(made, own, nullptr);
        found += own.problems();
        for (const QString &key : own.unread())
            found << tr("%1= is not a key of a %2 check").arg(key, made.kind);
    }
    found = read.problems() + found;
    for (const QString &problem : qAsConst(found))
        *problems << prefix + problem;
    // On failure *spec keeps what it held; the problems are appended to the caller's list, after
    // any already there.
    if (!found.isEmpty())
        return false;
    *spec = made;
    return true;
}

// Problems found while building are dropped with the local reader, so the Spec should be one that
// parse() accepted. The caller owns the check if parent is null.
Check *CheckConfig::create(const Spec &spec, QObject *parent)
{
    CheckKeys keys(spec.keys);
    return create(spec, keys, parent);
}

Check *CheckConfig::create(const Spec &spec, CheckKeys &keys, QObject *parent)
{
    const QString &kind = spec.kind;
    const Check::Common &common = spec.common;
    if (kind == QLatin1String("http"))
        return new HttpCheck(common, keys, parent);
    if (kind == QLatin1String("dns"))
        return new DnsCheck(common, keys, parent);
    if (kind == QLatin1String("file"))
        return new FileCheck(common, keys, parent);
    if (kind == QLatin1String("process"))
        return new ProcessCheck(common, keys, parent);
    if (kind == QLatin1String("unit"))
        return new UnitCheck(common, keys, parent);
    if (kind == QLatin1String("memory"))
        return new MemoryCheck(common, keys, parent);
    if (kind == QLatin1String("load"))
        return new LoadCheck(common, keys, parent);
    if (kind == QLatin1String("command"))
        return new CommandCheck(common, keys, parent);
    if (kind == QLatin1String("disk"))
        return new DiskCheck(common, keys, parent);
    if (kind == QLatin1String("temperature"))
        return new TemperatureCheck(common, keys, parent);
    return nullptr;
}
