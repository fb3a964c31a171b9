/*
 * Each notification is one assignment that goes through notify() to the platform, whose result
 * comes back unchanged; nothing is remembered between calls, so their order is the caller's to
 * keep.
 */
#include "core/platform/systemdnotifier.h"

#include "core/platform/platform.h"

SystemdNotifier::SystemdNotifier(const Platform &platform, QObject *parent)
    : QObject(parent), platform(platform)
{
}

bool SystemdNotifier::notify(const QByteArray &assignments)
{
    return platform.notifyServiceManager(assignments);
}

bool SystemdNotifier::notifyReady()
{
    return notify(QByteArrayLiteral("READY=1"));
}

bool SystemdNotifier::notifyWatchdog()
{
    return notify(QByteArrayLiteral("WATCHDOG=1"));
}

bool SystemdNotifier::notifyStatus(const QString &text)
{
    QString line = text;
    for (QChar &c : line) {
        // Swapped one for one before the UTF-8 conversion: "a\nREADY=1" goes out as the single
        // line "STATUS=a READY=1".
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char(' ');
    }
    return notify("STATUS=" + line.toUtf8());
}

bool SystemdNotifier::notifyReloading()
{
    return notify(QByteArrayLiteral("RELOADING=1"));
}

bool SystemdNotifier::notifyStopping()
{
    return notify(QByteArrayLiteral("STOPPING=1"));
}

qint64 SystemdNotifier::watchdogUsec() const
{
    return platform.serviceWatchdogUsec();
}
