/*
 * Judges available memory and memory pressure, each only when its limit is on, and fails when
 * either is out of bounds. job() asks the platform first and reads the kernel's files only when
 * that has no reading of its own. A value that was asked for but cannot be had ends the run as
 * Unknown, while the readings taken are joined into one text.
 */
#include "core/checks/memorycheck.h"

#include "core/checks/checkkeys.h"
#include "core/platform/platform.h"

#include <QFile>
#include <QRegularExpression>

MemoryCheck::MemoryCheck(const Common &common, CheckKeys &keys, QObject *parent)
    : Check(QStringLiteral("memory"), common, parent)
{
    minAvailablePercent =
        keys.number(QStringLiteral("Min_available_pct"), minAvailablePercent, 0, 100);
    // Unset is -1, outside the accepted 0 to 100, because 0 is a real limit here: it fails on any
    // measured stall.
    maxPressurePercent = keys.number(QStringLiteral("Max_pressure_pct"), -1, 0, 100);
}

namespace
{
// "MemAvailable:   123456 kB" -> 123456; -1 when absent.
qint64 meminfoValue(const QByteArray &text, const QByteArray &key)
{
    // The leading newline ties the key to the start of a line, so it cannot match inside another
    // name. The first line has no newline before it and is tested separately.
    const int at = text.indexOf('\n' + key + ':');
    const int from = at >= 0 ? at + 1 : (text.startsWith(key + ':') ? 0 : -1);
    if (from < 0)
        return -1;
    const int end = text.indexOf('\n', from);
    // Skips the key and its colon. For "MemTotal: 8 kB" as the first line, from is 0 and end is
    // 14, so 14 - 0 - 8 - 1 = 5 characters remain, " 8 kB", whose first word is the value. A last
    // line without a newline is taken to the end of the text.
    const QByteArray line =
        text.mid(from + key.size() + 1, end < 0 ? -1 : end - from - key.size() - 1);
    bool ok = false;
    const qint64 value = line.trimmed().split(' ').value(0).toLongLong(&ok);
    return ok ? value : -1;
}
} // namespace

// Two small kernel files read on a pool thread.
Check::Job MemoryCheck::job() const
{
    const QString meminfoPath = kernelFile(common().root, QStringLiteral("/proc/meminfo"));
    const QString pressurePath = kernelFile(common().root, QStringLiteral("/proc/pressure/memory"));
    const double minAvailable = minAvailablePercent;
    const double maxPressure = maxPressurePercent;
    const Platform *system = common().platform;
    return [=]() -> Result {
        QStringList seen;
        bool failed = false;
        // The system's own reading where it has one, else the kernel's file.
        Platform::MemoryStatus status;
        QString words;
        // Without a platform object the check goes on as if the system had no reading of its own,
        // and uses the kernel's files.
        const Platform::Lookup asked =
            system ? system->memoryStatus(&status, &words) : Platform::Lookup::NotHere;
        if (asked == Platform::Lookup::Failed)
            return {Outcome::Unknown, words};
        if (minAvailable > 0) {
            // Bytes become KiB, the unit of the kernel's file, so the code below serves both
            // sources.
            qint64 total = status.totalBytes / 1024;
            qint64 available = status.availableBytes / 1024;
            if (asked == Platform::Lookup::NotHere) {
                QFile meminfo(meminfoPath);
                if (!meminfo.open(QIODevice::ReadOnly))
                    return {Outcome::Unknown, tr("%1 cannot be read").arg(meminfoPath)};
                const QByteArray text = meminfo.readAll();
                total = meminfoValue(text, "MemTotal");
                available = meminfoValue(text, "MemAvailable");
                // A total of zero must not get past here, as it is the divisor below.
                if (total <= 0 || available < 0)
                    return {Outcome::Unknown, tr("no MemAvailable in %1").arg(meminfoPath)};
            } else if (total <= 0 || available < 0) {
                return {Outcome::Unknown, tr("the system told no available memory")};
            }
            const double percent = 100.0 * double(available) / double(total);
            // With 8000000 kB in total and 320000 available, 4.0 % is under a limit of 5 and
            // fails, shown as 312 MiB. Exactly 5 % passes.
            const bool low = percent < minAvailable;
            failed = failed || low;
            seen << tr("%1 % available (%2 MiB)%3")
                        .arg(percent, 0, 'f', 1)
                        .arg(available / 1024)
                        .arg(low ? tr(", under %1 %").arg(minAvailable) : QString());
        }
        if (maxPressure >= 0) {
            // Pressure is the kernel's PSI, which no other system has.
            if (asked != Platform::Lookup::NotHere)
                return {Outcome::Unknown, tr("no memory pressure on this system")};
            QFile pressure(pressurePath);
            if (!pressure.open(QIODevice::ReadOnly))
                return {Outcome::Unknown, tr("no memory pressure here (%1)").arg(pressurePath)};
            const QString text = QString::fromLatin1(pressure.readAll());
            // The file has a "some" line and a "full" line, so ^ must match at each line's start.
            // "full avg10=0.00 avg60=1.25 avg300=0.40" yields 1.25.
            const QRegularExpressionMatch found =
                QRegularExpression(QStringLiteral("^full .*avg60=([0-9.]+)"),
                                   QRegularExpression::MultilineOption)
                    .match(text);
            if (!found.hasMatch())
                return {Outcome::Unknown, tr("no full avg60 in %1").arg(pressurePath)};
            const double stalled = found.captured(1).toDouble();
            const bool high = stalled > maxPressure;
            failed = failed || high;
            seen << tr("pressure %1 %").arg(stalled, 0, 'f', 2) +
                        (high ? tr(", over %1 %").arg(maxPressure) : QString());
        }
        // With both limits off nothing was judged, and the result is a pass with an empty text.
        return {failed ? Outcome::Fail : Outcome::Pass, seen.join(QStringLiteral("; "))};
    };
}
