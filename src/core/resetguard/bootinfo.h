#pragma once

#include <QString>
#include <QtGlobal>

// Which boot the computer is in and how long it has been up: what tells a
// reset the board made from a restart of the program, and what the hold-off
// after boot and the age of counted resets are measured in, since the wall
// clock may be set back or forward at any time. The platform reads both
// (Platform::bootId(), Platform::uptimeMs()); this is how they are compared
// and spelt.
//
// On Linux the boot id is /proc/sys/kernel/random/boot_id and the uptime
// the first field of /proc/uptime (it includes time spent asleep). On Windows
// there is no boot id: the boot time, from the wall clock less
// GetTickCount64(), stands for it, and sameBoot() allows it a few seconds
// of play.
class BootInfo
{
public:
    // Two boot times closer than this are one boot (Windows).
    static constexpr qint64 bootTimePlaySeconds = 30;

    // Whether two boot ids name the same boot: equal texts, or two boot
    // times (ISO 8601) less than bootTimePlaySeconds apart. An empty id is
    // never the same as another.
    static bool sameBoot(const QString &a, const QString &b);

    // The formats of the files: a line of text; seconds, a fraction allowed,
    // first on the line. Empty, and -1, when unreadable.
    static QString parseBootId(const QByteArray &contents);
    static qint64 parseUptimeMs(const QByteArray &contents);
};
