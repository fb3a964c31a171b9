/*
 * Keeps one withholding record per state folder as a small JSON object. save() and load() share
 * the key names below, so both must change together. load() checks the boot id, uptime and period
 * before it touches the caller's record; the remaining fields fall back to empty or false.
 */
#include "core/resetguard/resetrecord.h"

#include "core/platform/verifiedfilewriter.h"
#include "core/resetguard/resetledger.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace
{
const QString fileName = QStringLiteral("withholding.json");
const QString bootKey = QStringLiteral("boot_id");
const QString uptimeKey = QStringLiteral("uptime_ms");
const QString sinceKey = QStringLiteral("since");
const QString periodKey = QStringLiteral("period_min");
const QString whyKey = QStringLiteral("why");
const QString rebootKey = QStringLiteral("reboot_asked");
const QString evidenceKey = QStringLiteral("evidence");
} // namespace

QString ResetRecord::filePath(const QString &folder)
{
    return QDir(folder).filePath(fileName);
}

bool ResetRecord::save(const QString &folder, QString *error) const
{
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("cannot make the folder %1").arg(folder);
        return false;
    }
    QJsonObject object;
    object.insert(bootKey, bootId);
    // JSON numbers are doubles, exact for whole numbers up to 2^53 (about 9.0e15); the largest
    // uptime load() accepts is about 3.2e12 ms, so none is rounded.
    object.insert(uptimeKey, double(uptimeMs));
    // In UTC: a local time without its offset would shift with the time zone.
    object.insert(sinceKey, since.toUTC().toString(Qt::ISODateWithMs));
    object.insert(periodKey, periodMinutes);
    object.insert(whyKey, why);
    // Evidence is stored only with a reboot intent; without one both keys are absent and load()
    // yields false and an empty text.
    if (rebootAsked) {
        object.insert(rebootKey, true);
        object.insert(evidenceKey, evidence);
    }
    VerifiedFileWriter file(filePath(folder));
    if (!file.write(QJsonDocument(object).toJson(QJsonDocument::Indented))) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool ResetRecord::remove(const QString &folder, QString *error)
{
    QFile file(filePath(folder));
    // A file already gone counts as removed, so repeated calls succeed.
    if (!file.exists() || file.remove())
        return true;
    if (error)
        *error = QStringLiteral("cannot remove %1: %2").arg(filePath(folder), file.errorString());
    return false;
}

bool ResetRecord::exists(const QString &folder)
{
    return QFile::exists(filePath(folder));
}

bool ResetRecord::load(const QString &folder, ResetRecord *record, QString *problem)
{
    QFile file(filePath(folder));
    // No record is not a problem: problem stays untouched, which is how a caller tells this false
    // from the failures below.
    if (!file.exists())
        return false;
    const auto fail = [&](const QString &why) {
        if (problem)
            *problem = QStringLiteral("%1 %2").arg(filePath(folder), why);
        return false;
    };
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot be read: %1").arg(file.errorString()));
    // Bounds the memory a damaged file can take; an object cut off at 64 KiB does not parse and is
    // refused below.
    const QJsonDocument document = QJsonDocument::fromJson(file.read(64 * 1024));
    const QJsonObject object = document.object();
    qint64 uptimeMs = 0;
    if (!document.isObject() || !object.value(bootKey).isString() ||
        !ResetLedger::uptimeOf(object.value(uptimeKey), &uptimeMs))
        return fail(QStringLiteral("is not a withholding record"));
    // The board's periods; any other would make a reset's time up.
    const int period = object.value(periodKey).toInt(0);
    // A missing period, a text or a fraction such as 2.5 became 0 above, so this range test
    // refuses them too.
    if (period < minPeriodMinutes || period > maxPeriodMinutes)
        return fail(QStringLiteral("holds no period of the board's"));
    record->bootId = object.value(bootKey).toString();
    record->uptimeMs = uptimeMs;
    // An unreadable time gives an invalid QDateTime and does not fail the load.
    record->since = QDateTime::fromString(object.value(sinceKey).toString(), Qt::ISODateWithMs);
    record->periodMinutes = period;
    record->why = object.value(whyKey).toString();
    record->rebootAsked = object.value(rebootKey).toBool(false);
    record->evidence = object.value(evidenceKey).toString();
    return true;
}

bool ResetRecord::operator==(const ResetRecord &other) const
{
    // QDateTime compares instants, so a local since equals the UTC one read back.
    return bootId == other.bootId && uptimeMs == other.uptimeMs && since == other.since &&
           periodMinutes == other.periodMinutes && why == other.why &&
           rebootAsked == other.rebootAsked && evidence == other.evidence;
}
