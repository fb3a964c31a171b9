#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QtGlobal>

// Turns UTC times local for texts that change at every heartbeat ("last
// answer 12:00:03"). QDateTime asks the C library each time, and the library
// reads the zone's file again for each question. The offset found holds
// until the zone's next transition (a day at most), and it is asked again
// after a few minutes all the same, so that a zone the user changes shows
// soon.
class LocalOffset
{
public:
    // at in the local time of its instant, as a fixed offset from UTC.
    QDateTime toLocal(const QDateTime &at);

    // How long an offset is trusted before the system is asked again.
    static constexpr qint64 recheckMs = 5 * 60 * 1000;

private:
    void lookUp(const QDateTime &at);

    // The instants [fromMs, untilMs) since the epoch have offsetSeconds.
    qint64 fromMs = 0;
    qint64 untilMs = 0;
    int offsetSeconds = 0;
    QElapsedTimer sinceLookUp;
};
