/*
 * Reads the boot id and the uptime out of raw file text, and decides whether two boot ids mean one
 * boot.
 */
#include "core/resetguard/bootinfo.h"

#include <QDateTime>

QString BootInfo::parseBootId(const QByteArray &contents)
{
    return QString::fromLatin1(contents.split('\n').value(0).trimmed());
}

qint64 BootInfo::parseUptimeMs(const QByteArray &contents)
{
    bool ok = false;
    // Only the first field counts: "12.34 56.78" gives 12340 ms.
    const double seconds = contents.trimmed().split(' ').value(0).toDouble(&ok);
    if (!ok || seconds < 0)
        return -1;
    return qRound64(seconds * 1000.0);
}

bool BootInfo::sameBoot(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    if (a == b)
        return true;
    const QDateTime timeA = QDateTime::fromString(a, Qt::ISODate);
    const QDateTime timeB = QDateTime::fromString(b, Qt::ISODate);
    // In either order, 29 seconds apart is one boot and 30 is two.
    return timeA.isValid() && timeB.isValid() && qAbs(timeA.secsTo(timeB)) < bootTimePlaySeconds;
}
