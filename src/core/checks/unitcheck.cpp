/*
 * Asks the Platform for the state of one named service and turns the answer into a result: Active
 * passes, Inactive fails, and an unknown state or a missing Platform gives Unknown rather than a
 * failure.
 */
#include "core/checks/unitcheck.h"

#include "core/checks/checkkeys.h"
#include "core/platform/platform.h"

UnitCheck::UnitCheck(const Common &common, CheckKeys &keys, QObject *parent)
    : Check(QStringLiteral("unit"), common, parent)
{
    unit = keys.required(QStringLiteral("Unit"));
    if (unit.contains(QLatin1Char('/')) || unit.contains(QLatin1Char(' ')))
        keys.problem(QStringLiteral("Unit"), tr("\"%1\" is not a unit's name").arg(unit));
}

// The bus's blocking calls on a pool thread, bounded by the time limit.
Check::Job UnitCheck::job() const
{
    // Copied out of the check here, so that the lambda touches no member when it runs on another
    // thread.
    const Platform *system = common().platform;
    const QString name = unit;
    const int limitMs = common().timeLimitMs;
    return [=]() -> Result {
        if (!system)
            return {Outcome::Unknown, tr("no service manager")};
        QString words;
        switch (system->serviceState(name, limitMs, &words)) {
        case Platform::ServiceState::Active:
            return {Outcome::Pass, tr("%1 is %2").arg(name, words)};
        case Platform::ServiceState::Inactive:
            return {Outcome::Fail, tr("%1 is %2").arg(name, words)};
        case Platform::ServiceState::Unknown:
            break;
        }
        return {Outcome::Unknown, tr("%1: %2").arg(name, words)};
    };
}
