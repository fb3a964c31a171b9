/*
 * Answers which boot this is and how long it has lasted, from Platform::system() or, when an
 * override variable is non-empty, from the file it names, read through the two parse functions.
 */
#include "bootclock.h"

#include "platform.h"

#include <QDateTime>
#include <QFile>

namespace
{
QByteArray readSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    // /proc files report no size: read a bounded amount.
    return file.read(256);
}

bool hasOverride(const char *name)
{
    return !qEnvironmentVariableIsEmpty(name);
}
} // namespace

QString BootClock::parseBootId(const QByteArray &contents)
{
    return QString::fromLatin1(contents.split('\n').value(0).trimmed());
}

qint64 BootClock::parseUptimeMs(const QByteArray &contents)
{
    // "350.25 1200.10" gives 350250; an empty file, text that is no number or a negative value
    // gives -1.
    bool ok = false;
    const double seconds = contents.trimmed().split(' ').value(0).toDouble(&ok);
    if (!ok || seconds < 0)
        return -1;
    return qRound64(seconds * 1000.0);
}

QString BootClock::bootId()
{
    if (hasOverride("TARVELLE_BOOT_ID_FILE"))
        return parseBootId(readSmallFile(qEnvironmentVariable("TARVELLE_BOOT_ID_FILE")));
    return Platform::system().bootId();
}

qint64 BootClock::uptimeMs()
{
    if (hasOverride("TARVELLE_UPTIME_FILE"))
        return parseUptimeMs(readSmallFile(qEnvironmentVariable("TARVELLE_UPTIME_FILE")));
    return Platform::system().uptimeMs();
}

bool BootClock::sameBoot(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    if (a == b)
        return true;
    // Boot ids that are not dates parse as invalid and so match only when equal; 12:00:00 and
    // 12:00:29 match, 12:00:30 does not.
    const QDateTime timeA = QDateTime::fromString(a, Qt::ISODate);
    const QDateTime timeB = QDateTime::fromString(b, Qt::ISODate);
    return timeA.isValid() && timeB.isValid() && qAbs(timeA.secsTo(timeB)) < bootTimePlaySeconds;
}
