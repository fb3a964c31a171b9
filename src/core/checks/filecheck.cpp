#include "core/checks/filecheck.h"

#include "core/checks/checkkeys.h"

#include <QDateTime>
#include <QFileInfo>

FileCheck::FileCheck(const Common &common, CheckKeys &keys, QObject *parent)
    : Check(QStringLiteral("file"), common, parent)
{
    path = keys.required(QStringLiteral("Path"));
    if (!path.isEmpty() && !QFileInfo(path).isAbsolute())
        keys.problem(QStringLiteral("Path"), tr("\"%1\" is not an absolute path").arg(path));
    maxAgeSeconds = keys.whole(QStringLiteral("Max_age_s"), maxAgeSeconds, 1, 30 * 86400);
}

// A stat on a pool thread: a hung network file system hangs only that.
Check::Job FileCheck::job() const
{
    const QString file = path;
    const int maxAge = maxAgeSeconds;
    return [file, maxAge]() -> Result {
        const QFileInfo info(file);
        if (!info.exists())
            return {Outcome::Fail, tr("%1 is missing").arg(file)};
        const qint64 age =
            qMax<qint64>(0, info.lastModified().secsTo(QDateTime::currentDateTime()));
        if (age > maxAge)
            return {Outcome::Fail,
                    tr("%1 modified %2 s ago, over %3 s").arg(file).arg(age).arg(maxAge)};
        return {Outcome::Pass, tr("%1 modified %2 s ago").arg(file).arg(age)};
    };
}
