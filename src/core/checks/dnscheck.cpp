#include "core/checks/dnscheck.h"

#include "core/checks/checkkeys.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QHostInfo>

DnsCheck::DnsCheck(const Common &common, CheckKeys &keys, QObject *parent)
    : Check(QStringLiteral("dns"), common, parent)
{
    setOverdueOutcome(Outcome::Fail);
    name = keys.required(QStringLiteral("Name"));
    if (!QHostAddress(name).isNull())
        keys.problem(QStringLiteral("Name"), tr("\"%1\" is an address, not a name").arg(name));
}

// The lookup blocks a pool thread and cannot be cut short: a resolver that
// answers after the limit is too slow all the same.
Check::Job DnsCheck::job() const
{
    const QString host = name;
    const int limitMs = common().timeLimitMs;
    return [host, limitMs]() -> Result {
        QElapsedTimer clock;
        clock.start();
        const QHostInfo info = QHostInfo::fromName(host);
        const qint64 ms = clock.elapsed();
        if (info.error() != QHostInfo::NoError || info.addresses().isEmpty())
            return {Outcome::Fail, tr("%1 does not resolve: %2").arg(host, info.errorString())};
        if (ms > limitMs)
            return {Outcome::Fail,
                    tr("%1 resolved in %2 ms, over %3 ms").arg(host).arg(ms).arg(limitMs)};
        return {Outcome::Pass,
                tr("%1 is %2 (%3 ms)").arg(host, info.addresses().constFirst().toString()).arg(ms)};
    };
}
