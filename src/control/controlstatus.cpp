/*
 * Converts a ControlStatus to and from the JSON object that carries it. Writing lays the fixed
 * fields over the extra ones, and reading checks the fixed fields, then keeps what is left as
 * extra. Level names and time formats go through the helpers at the end. Equality in the header
 * compares toJson() results, so a change to the output also changes which statuses count as equal.
 */
#include "control/controlstatus.h"

#include <QJsonValue>

namespace
{
bool readTime(const QJsonValue &value, QDateTime *at)
{
    // A missing time is accepted like null and gives an invalid QDateTime; only a present,
    // unreadable value fails.
    if (value.isNull() || value.isUndefined()) {
        *at = QDateTime();
        return true;
    }
    if (!value.isString())
        return false;
    *at = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    return at->isValid();
}
} // namespace

QJsonObject ControlStatus::toJson() const
{
    // Starting from extra matters: insert() replaces an existing key, so the inserts must come
    // after.
    QJsonObject object = extra;
    object.insert(QStringLiteral("state"), state);
    object.insert(QStringLiteral("level"), levelName(level));
    object.insert(QStringLiteral("text"), text);
    object.insert(QStringLiteral("port"), port);
    object.insert(QStringLiteral("lastAnswer"), timeValue(lastAnswer));
    object.insert(QStringLiteral("lastHeartbeat"), timeValue(lastHeartbeat));
    object.insert(QStringLiteral("period"), periodMinutes);
    return object;
}

bool ControlStatus::fromJson(const QJsonObject &object, ControlStatus *status, QString *error)
{
    // Filled locally and copied out last, so a failure leaves *status untouched.
    ControlStatus read;
    const QJsonValue state = object.value(QStringLiteral("state"));
    const QJsonValue level = object.value(QStringLiteral("level"));
    const QJsonValue text = object.value(QStringLiteral("text"));
    const QJsonValue port = object.value(QStringLiteral("port"));
    const QJsonValue period = object.value(QStringLiteral("period"));
    if (!state.isString() || !text.isString() || !port.isString() || !period.isDouble()) {
        *error = QStringLiteral("status without state, text, port or period");
        return false;
    }
    // A missing or non-string level becomes an empty string, which matches no name and fails here.
    if (!levelFromName(level.toString(), &read.level)) {
        *error = QStringLiteral("status of an unknown level");
        return false;
    }
    if (!readTime(object.value(QStringLiteral("lastAnswer")), &read.lastAnswer) ||
        !readTime(object.value(QStringLiteral("lastHeartbeat")), &read.lastHeartbeat)) {
        *error = QStringLiteral("status with a time that is not ISO 8601");
        return false;
    }
    read.state = state.toString();
    read.text = text.toString();
    read.port = port.toString();
    read.periodMinutes = period.toInt();
    read.extra = object;
    for (const char *known :
         {"state", "level", "text", "port", "lastAnswer", "lastHeartbeat", "period"})
        read.extra.remove(QLatin1String(known));
    *status = read;
    return true;
}

QString ControlStatus::levelName(Level level)
{
    switch (level) {
    case Level::Protected:
        return QStringLiteral("protected");
    case Level::Warning:
        return QStringLiteral("warning");
    case Level::Unprotected:
        break;
    }
    // Unprotected and any value outside the enum end here.
    return QStringLiteral("unprotected");
}

bool ControlStatus::levelFromName(const QString &name, Level *level)
{
    // Searching through levelName() keeps the spellings in one place.
    for (Level candidate : {Level::Protected, Level::Warning, Level::Unprotected}) {
        if (name == levelName(candidate)) {
            *level = candidate;
            return true;
        }
    }
    return false;
}

QJsonValue ControlStatus::timeValue(const QDateTime &at)
{
    if (!at.isValid())
        return QJsonValue(QJsonValue::Null);
    // Qt writes no offset for plain local time; fixing the offset first makes noon at UTC+2 end in
    // "12:00:00.000+02:00".
    return at.toOffsetFromUtc(at.offsetFromUtc()).toString(Qt::ISODateWithMs);
}
