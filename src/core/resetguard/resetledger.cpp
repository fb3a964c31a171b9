/*
 * Keeps a list of boots and a list of resets, and carries both to and from one JSON file. A
 * reset's age is the uptime added up since it happened, not a difference of wall-clock times, so
 * setting the clock does not change it and time spent switched off does not count. This rests on
 * the boots standing in the order they happened, with the last one taken as the current boot. Ages
 * are only as fresh as the last noteBoot(), so note the current uptime before asking for resets or
 * dropping old ones. Changes stay in memory until save().
 */
#include "core/resetguard/resetledger.h"

#include "core/platform/verifiedfilewriter.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace
{
const QString fileName = QStringLiteral("resets.json");
const QString bootsKey = QStringLiteral("boots");
const QString resetsKey = QStringLiteral("resets");
const QString idKey = QStringLiteral("boot_id");
const QString uptimeKey = QStringLiteral("uptime_ms");
const QString atKey = QStringLiteral("at");
const QString uncertainKey = QStringLiteral("uncertain");
} // namespace

bool ResetLedger::Reset::operator==(const Reset &other) const
{
    return bootId == other.bootId && uptimeMs == other.uptimeMs && at == other.at &&
           uncertain == other.uncertain;
}

bool ResetLedger::Boot::operator==(const Boot &other) const
{
    return id == other.id && uptimeMs == other.uptimeMs;
}

QString ResetLedger::filePath(const QString &folder)
{
    return QDir(folder).filePath(fileName);
}

// Writes to uptimeMs only on success. The default of -1 makes a value that is not a number fail
// the range check too; a fraction is cut off.
bool ResetLedger::uptimeOf(const QJsonValue &value, qint64 *uptimeMs)
{
    // Compared as a double before the conversion: a value past qint64's range
    // has no integer to become.
    const double number = value.toDouble(-1);
    if (!value.isDouble() || !std::isfinite(number) || number < 0 || number > double(maxUptimeMs))
        return false;
    *uptimeMs = qint64(number);
    return true;
}

// A missing file is an empty ledger and a success. One bad entry refuses the whole file and leaves
// both lists empty, so a half-read ledger is never counted.
bool ResetLedger::load(const QString &folder, QString *problem)
{
    bootList.clear();
    resetList.clear();
    QFile file(filePath(folder));
    if (!file.exists())
        return true;
    const auto fail = [&](const QString &why) {
        if (problem)
            *problem = QStringLiteral("%1 %2").arg(filePath(folder), why);
        bootList.clear();
        resetList.clear();
        return false;
    };
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot be read: %1").arg(file.errorString()));
    // At most 1 MiB is read; JSON cut off at that point does not parse and is refused below.
    const QJsonDocument document = QJsonDocument::fromJson(file.read(1024 * 1024));
    const QJsonObject object = document.object();
    if (!document.isObject() || !object.value(bootsKey).isArray() ||
        !object.value(resetsKey).isArray())
        return fail(QStringLiteral("is not a reset ledger"));
    for (const QJsonValue &value : object.value(bootsKey).toArray()) {
        const QJsonObject boot = value.toObject();
        qint64 uptime = 0;
        if (!boot.value(idKey).isString() || !uptimeOf(boot.value(uptimeKey), &uptime))
            return fail(QStringLiteral("holds a boot it cannot read"));
        bootList.append({boot.value(idKey).toString(), uptime});
    }
    for (const QJsonValue &value : object.value(resetsKey).toArray()) {
        const QJsonObject reset = value.toObject();
        qint64 uptime = 0;
        if (!reset.value(idKey).isString() || !uptimeOf(reset.value(uptimeKey), &uptime))
            return fail(QStringLiteral("holds a reset it cannot read"));
        // Unlike the id and the uptime, a missing or malformed time does not refuse the file: it
        // becomes an invalid QDateTime, and no age depends on it.
        resetList.append({reset.value(idKey).toString(), uptime,
                          QDateTime::fromString(reset.value(atKey).toString(), Qt::ISODate),
                          reset.value(uncertainKey).toBool()});
    }
    // The newest ones, as addReset() keeps them.
    if (resetList.size() > maxResets)
        resetList.remove(0, resetList.size() - maxResets);
    return true;
}

bool ResetLedger::save(const QString &folder, QString *error) const
{
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("cannot make the folder %1").arg(folder);
        return false;
    }
    QJsonArray boots;
    for (const Boot &boot : bootList)
        boots.append(QJsonObject{{idKey, boot.id}, {uptimeKey, double(boot.uptimeMs)}});
    QJsonArray resets;
    // ISODate has whole seconds only, so a time with milliseconds comes back without them and no
    // longer compares equal.
    for (const Reset &reset : resetList)
        resets.append(QJsonObject{{idKey, reset.bootId},
                                  {uptimeKey, double(reset.uptimeMs)},
                                  {atKey, reset.at.toUTC().toString(Qt::ISODate)},
                                  {uncertainKey, reset.uncertain}});
    const QJsonObject object{{bootsKey, boots}, {resetsKey, resets}};
    VerifiedFileWriter file(filePath(folder));
    if (!file.write(QJsonDocument(object).toJson(QJsonDocument::Indented))) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

int ResetLedger::indexOfBoot(const QString &id) const
{
    for (int i = 0; i < bootList.size(); ++i) {
        if (bootList.at(i).id == id)
            return i;
    }
    return -1;
}

// A boot's uptime only grows: noting 5000 and then 3000 leaves 5000. An unknown id goes to the end
// and becomes the current boot, so boots must be noted in order.
void ResetLedger::noteBoot(const QString &id, qint64 uptimeMs)
{
    uptimeMs = qBound<qint64>(0, uptimeMs, maxUptimeMs);
    const int index = indexOfBoot(id);
    if (index < 0)
        bootList.append({id, qMax<qint64>(0, uptimeMs)});
    else
        bootList[index].uptimeMs = qMax(bootList.at(index).uptimeMs, uptimeMs);
}

void ResetLedger::addReset(const Reset &given)
{
    Reset reset = given;
    reset.uptimeMs = qBound<qint64>(0, reset.uptimeMs, maxUptimeMs);
    const int index = indexOfBoot(reset.bootId);
    // The boot lasted at least until its reset, so its uptime is raised to match. An unknown boot
    // goes just before the current one: with boots A, C, a reset from B gives A, B, C.
    if (index >= 0)
        bootList[index].uptimeMs = qMax(bootList.at(index).uptimeMs, reset.uptimeMs);
    else
        bootList.insert(qMax(0, int(bootList.size()) - 1), {reset.bootId, reset.uptimeMs});
    resetList.append(reset);
    // Oldest first, by boot and then by uptime, so that trimming from the front drops the oldest
    // resets.
    std::stable_sort(resetList.begin(), resetList.end(), [this](const Reset &a, const Reset &b) {
        const int bootA = indexOfBoot(a.bootId);
        const int bootB = indexOfBoot(b.bootId);
        return bootA != bootB ? bootA < bootB : a.uptimeMs < b.uptimeMs;
    });
    while (resetList.size() > maxResets)
        resetList.removeFirst();
}

// The boots stay, as later ages still need them.
void ResetLedger::clearResets()
{
    resetList.clear();
}

void ResetLedger::forgetOlderThan(qint64 windowMs)
{
    if (windowMs > 0) {
        resetList.erase(
            std::remove_if(resetList.begin(), resetList.end(),
                           [&](const Reset &reset) { return ageMs(reset) >= windowMs; }),
            resetList.end());
    }
    // Boots before the oldest remaining reset add to no age and can go; the last is kept even
    // without resets. With boots A, B, C, D and one reset in C, the index falls from 3 to 2, and A
    // and B are removed.
    int firstNeeded = qMax(0, int(bootList.size()) - 1);
    for (const Reset &reset : resetList) {
        const int index = indexOfBoot(reset.bootId);
        if (index >= 0)
            firstNeeded = qMin(firstNeeded, index);
    }
    bootList.remove(0, firstNeeded);
}

qint64 ResetLedger::ageMs(const Reset &reset) const
{
    const int index = indexOfBoot(reset.bootId);
    // A reset whose boot is not listed counts as brand new, so it stays inside any window.
    if (index < 0)
        return 0;
    // Every uptime is within 0..maxUptimeMs; the sum stops at the bound, far
    // below qint64's, whatever the number of boots.
    qint64 age = qMax<qint64>(0, bootList.at(index).uptimeMs - reset.uptimeMs);
    // The rest of the reset's own boot plus every later boot in full: with boots of 100, 50 and 20
    // ms and a reset at 90 in the first, the age is 10 + 50 + 20 = 80.
    for (int i = index + 1; i < bootList.size() && age < maxUptimeMs; ++i)
        age += bootList.at(i).uptimeMs;
    return qMin(age, maxUptimeMs);
}

QVector<ResetLedger::Reset> ResetLedger::resetsWithin(qint64 windowMs) const
{
    QVector<Reset> young;
    for (const Reset &reset : resetList) {
        // A window of 0 or less takes every reset. One exactly as old as the window is outside,
        // the same limit as in forgetOlderThan().
        if (windowMs <= 0 || ageMs(reset) < windowMs)
            young.append(reset);
    }
    return young;
}
