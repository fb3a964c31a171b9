#pragma once

#include <QString>
#include <QtGlobal>

// Which boot the computer is in and how long it has been up: what tells a
// reset the board made from a restart of the program, and what the hold-off
// after boot and the age of counted resets are measured in, since the wall
// clock may be set back or forward at any time.
//
// On Linux the boot id is /proc/sys/kernel/random/boot_id and the uptime
// CLOCK_BOOTTIME, the clock of /proc/uptime's first field (it includes time
// spent asleep). On Windows
// there is no boot id: the boot time, from the wall clock less
// GetTickCount64(), stands for it, and sameBoot() allows it a few seconds
// of play.
//
// Test-only: the environment variables TARVELLE_BOOT_ID_FILE and
// TARVELLE_UPTIME_FILE name files read in place of the system's, in the same
// formats (a line of text; seconds, a fraction allowed, first on the line),
// on every system. They are read afresh at every call, so a test moves time
// or starts a "new boot" by rewriting them.
class BootClock
{
public:
    // Two boot times closer than this are one boot (Windows).
    static constexpr qint64 bootTimePlaySeconds = 30;

    // Empty when it cannot be read.
    static QString bootId();
    // Milliseconds since boot; -1 when it cannot be read.
    static qint64 uptimeMs();

    // Whether two boot ids name the same boot: equal texts, or two boot
    // times (ISO 8601) less than bootTimePlaySeconds apart. An empty id is
    // never the same as another.
    static bool sameBoot(const QString &a, const QString &b);

    // The formats of the files, for the overrides: exposed for the tests.
    static QString parseBootId(const QByteArray &contents);
    static qint64 parseUptimeMs(const QByteArray &contents);
};
