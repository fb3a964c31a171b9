/*
 * Presents the heartbeat's targets as a check with fixed common settings: its job probes nothing
 * and just returns Unknown, while the kind is worked out from the target list.
 */
#include "core/checks/pingcheck.h"

#include "core/checks/checkconfig.h"
#include "core/checks/hostcheck.h"

namespace
{
Check::Common pingCommon()
{
    Check::Common common;
    common.name = QString::fromLatin1(CheckConfig::pingName);
    common.action = Check::Action::Withhold;
    common.intervalMs = 0; // every tick, by the heartbeat
    common.failures = 1;
    common.runs = 1;
    return common;
}
} // namespace

PingCheck::PingCheck(const QString &kind, QObject *parent) : Check(kind, pingCommon(), parent) {}

QString PingCheck::kindOf(const QString &targets)
{
    const QStringList entries = HostCheck::checkedEntries(targets);
    for (const QString &entry : entries) {
        // One entry without the prefix is enough for "ping"; a list with no entries, or with empty
        // ones only, falls through to "tcp".
        if (!entry.isEmpty() && !entry.startsWith(QLatin1String("tcp:"), Qt::CaseInsensitive))
            return QStringLiteral("ping");
    }
    return QStringLiteral("tcp");
}

Check::Job PingCheck::job() const
{
    // Never run from a pool: the heartbeat runs it.
    return [] { return Result{Outcome::Unknown, tr("run by the heartbeat")}; };
}
