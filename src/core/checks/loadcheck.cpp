/*
 * Reads the kernel's load averages and fails when the one-minute figure per core is over the
 * limit. The constructor takes the limit, and job() copies it with the file's path into a function
 * that needs nothing of the check object. A file that cannot be read or parsed gives Unknown, not
 * Fail.
 */
#include "core/checks/loadcheck.h"

#include "core/checks/checkkeys.h"

#include <QFile>
#include <QThread>

LoadCheck::LoadCheck(const Common &common, CheckKeys &keys, QObject *parent)
    : Check(QStringLiteral("load"), common, parent)
{
    if (!keys.has(QStringLiteral("Max_per_core")))
        keys.problem(QStringLiteral("Max_per_core"),
                     tr("is required: a load check is off until set"));
    else
        maxPerCore = keys.number(QStringLiteral("Max_per_core"), 0, minPerCore, 1000);
    if (maxPerCore < minPerCore && keys.problems().isEmpty())
        keys.problem(QStringLiteral("Max_per_core"), tr("is below %1").arg(minPerCore));
}

Check::Job LoadCheck::job() const
{
    const QString path = kernelFile(common().root, QStringLiteral("/proc/loadavg"));
    const double limit = maxPerCore;
    return [path, limit]() -> Result {
        QFile loadavg(path);
        if (!loadavg.open(QIODevice::ReadOnly))
            return {Outcome::Unknown, tr("%1 cannot be read").arg(path)};
        // simplified() drops the trailing newline, so "6.00 4.00 2.00 1/200 4321" splits cleanly
        // into five fields.
        const QList<QByteArray> fields = loadavg.readAll().simplified().split(' ');
        bool ok = false;
        const double oneMinute = fields.value(0).toDouble(&ok);
        if (!ok || fields.size() < 3)
            return {Outcome::Unknown, tr("%1 is not a load average").arg(path)};
        // At least 1, so the division below always has a usable divisor.
        const int cores = qMax(1, QThread::idealThreadCount());
        const double perCore = oneMinute / cores;
        const QString seen =
            tr("load %1 %2 %3 on %4 cores: %5 per core")
                .arg(QString::fromLatin1(fields.value(0)), QString::fromLatin1(fields.value(1)),
                     QString::fromLatin1(fields.value(2)))
                .arg(cores)
                .arg(perCore, 0, 'f', 2);
        // A load of 6.00 on 4 cores is 1.50 per core: a limit of 1.5 passes, 1.4 fails.
        if (perCore > limit)
            return {Outcome::Fail, seen + tr(", over %1").arg(limit)};
        return {Outcome::Pass, seen};
    };
}
