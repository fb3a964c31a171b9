#include "bootclock.h"

#include <QDateTime>
#include <QFile>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <time.h>
#endif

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
#ifdef Q_OS_WIN
    const QDateTime bootTime =
        QDateTime::currentDateTimeUtc().addMSecs(-static_cast<qint64>(GetTickCount64()));
    return bootTime.toString(Qt::ISODate);
#else
    return parseBootId(readSmallFile(QStringLiteral("/proc/sys/kernel/random/boot_id")));
#endif
}

qint64 BootClock::uptimeMs()
{
    if (hasOverride("TARVELLE_UPTIME_FILE"))
        return parseUptimeMs(readSmallFile(qEnvironmentVariable("TARVELLE_UPTIME_FILE")));
#ifdef Q_OS_WIN
    return static_cast<qint64>(GetTickCount64());
#else
    // The clock /proc/uptime shows, without opening a file on every check.
    timespec now{};
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return parseUptimeMs(readSmallFile(QStringLiteral("/proc/uptime")));
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
#endif
}

bool BootClock::sameBoot(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    if (a == b)
        return true;
    const QDateTime timeA = QDateTime::fromString(a, Qt::ISODate);
    const QDateTime timeB = QDateTime::fromString(b, Qt::ISODate);
    return timeA.isValid() && timeB.isValid() && qAbs(timeA.secsTo(timeB)) < bootTimePlaySeconds;
}
