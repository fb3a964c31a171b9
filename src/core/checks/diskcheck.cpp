#include "core/checks/diskcheck.h"

#include "core/checks/checkkeys.h"
#include "core/platform/platform.h"

#include <QFileInfo>

DiskCheck::DiskCheck(const Common &common, CheckKeys &keys, QObject *parent)
    : Check(QStringLiteral("disk"), common, parent)
{
    path = keys.text(QStringLiteral("Path"), path);
    if (!QFileInfo(path).isAbsolute())
        keys.problem(QStringLiteral("Path"), tr("\"%1\" is not an absolute path").arg(path));
    minFreePercent = keys.number(QStringLiteral("Min_free_pct"), minFreePercent, 0, 100);
    minFreeInodesPercent = keys.number(QStringLiteral("Min_free_inodes_pct"), -1, 0, 100);
}

// statvfs on a pool thread: a hung network mount hangs that thread only.
Check::Job DiskCheck::job() const
{
    const Platform *system = common().platform;
    const QString mount = path;
    const double minFree = minFreePercent;
    const double minInodes = minFreeInodesPercent;
    return [=]() -> Result {
        Platform::DiskSpace space;
        QString error;
        if (!system || !system->diskSpace(mount, &space, &error))
            return {Outcome::Unknown, tr("%1: %2").arg(mount, error)};
        if (space.bytesTotal <= 0)
            return {Outcome::Unknown, tr("%1 has no size").arg(mount)};
        bool failed = false;
        const double free = 100.0 * double(space.bytesFree) / double(space.bytesTotal);
        QString seen = tr("%1: %2 % free (%3 MiB)")
                           .arg(mount)
                           .arg(free, 0, 'f', 1)
                           .arg(space.bytesFree / (1024 * 1024));
        if (free < minFree) {
            failed = true;
            seen += tr(", under %1 %").arg(minFree);
        }
        if (minInodes >= 0 && space.inodesTotal > 0) {
            const double inodes = 100.0 * double(space.inodesFree) / double(space.inodesTotal);
            seen += tr("; %1 % of inodes free").arg(inodes, 0, 'f', 1);
            if (inodes < minInodes) {
                failed = true;
                seen += tr(", under %1 %").arg(minInodes);
            }
        }
        return {failed ? Outcome::Fail : Outcome::Pass, seen};
    };
}
