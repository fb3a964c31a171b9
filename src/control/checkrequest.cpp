/*
 * Reads a check request from JSON into a CheckRequest and writes it back. The check's keys travel
 * under "definition" for Test and under "settings" otherwise. Reading turns their values into
 * texts, so the map holds strings whichever accepted JSON type the client used, and the result is
 * written only once the whole request has passed.
 */
#include "control/checkrequest.h"

#include <QJsonValue>

namespace
{
const QString nameField = QStringLiteral("name");
const QString settingsField = QStringLiteral("settings");
const QString definitionField = QStringLiteral("definition");
} // namespace

bool CheckRequest::isCheckRequest(const QString &request)
{
    return request == requestName(Kind::Put) || request == requestName(Kind::Remove) ||
           request == requestName(Kind::Test);
}

QString CheckRequest::requestName(Kind kind)
{
    switch (kind) {
    case Kind::Put:
        return QStringLiteral("check-put");
    case Kind::Remove:
        return QStringLiteral("check-remove");
    case Kind::Test:
        break;
    }
    return QStringLiteral("check-test");
}

bool CheckRequest::fromJson(const QString &request, const QJsonObject &json, CheckRequest *result,
                            QString *problem)
{
    // Starts as Test, and a name other than the two below stays so; isCheckRequest() is what tells
    // foreign names apart.
    CheckRequest made;
    if (request == requestName(Kind::Put))
        made.kind = Kind::Put;
    else if (request == requestName(Kind::Remove))
        made.kind = Kind::Remove;
    const QJsonValue name = json.value(nameField);
    if (!name.isString() || name.toString().isEmpty() || name.toString().size() > maxNameChars) {
        *problem =
            QStringLiteral("\"name\" must be a text of 1 to %1 characters").arg(maxNameChars);
        return false;
    }
    made.name = name.toString();
    const QString field = made.kind == Kind::Test ? definitionField : settingsField;
    const QJsonValue keys = json.value(field);
    // Put cannot do without its object, so an absent or null field is refused here. An empty
    // object passes.
    if (made.kind == Kind::Put && !keys.isObject()) {
        *problem = QStringLiteral("\"settings\" must be an object of the check's keys");
        return false;
    }
    if (!keys.isUndefined() && !keys.isNull()) {
        // toObject() gives an empty object for an array or a text, so the type is tested as well
        // as the size; otherwise such a value would pass as "no keys".
        const QJsonObject object = keys.toObject();
        if (!keys.isObject() || object.size() > maxKeys) {
            *problem = QStringLiteral("\"%1\" must be an object of at most %2 keys")
                           .arg(field)
                           .arg(maxKeys);
            return false;
        }
        for (auto it = object.begin(); it != object.end(); ++it) {
            // The number 30 becomes "30" and true becomes "yes". A null, an array or a nested
            // object refuses the whole request, whatever keys were already taken over.
            const QJsonValue value = it.value();
            if (value.isString())
                made.settings.insert(it.key(), value.toString());
            else if (value.isDouble())
                made.settings.insert(it.key(), QString::number(value.toDouble()));
            else if (value.isBool())
                made.settings.insert(it.key(),
                                     value.toBool() ? QStringLiteral("yes") : QStringLiteral("no"));
            else {
                *problem = QStringLiteral("\"%1\" of \"%2\" must be a text").arg(it.key(), field);
                return false;
            }
        }
    }
    *result = made;
    return true;
}

QJsonObject CheckRequest::toJson() const
{
    QJsonObject json{{QStringLiteral("request"), requestName(kind)}, {nameField, name}};
    // An empty Put still writes its object, because fromJson() demands one. For the other kinds an
    // empty map is left out.
    if (kind == Kind::Put || !settings.isEmpty())
        json.insert(kind == Kind::Test ? definitionField : settingsField,
                    QJsonObject::fromVariantMap(settings));
    return json;
}

QString CheckRequest::summary() const
{
    // Without a Kind among the keys, as in a bare check-remove, the line ends after the name.
    const QString kindText = settings.value(QStringLiteral("Kind")).toString();
    QString text = requestName(kind) + QLatin1Char(' ') + name;
    if (!kindText.isEmpty())
        text += QStringLiteral(" (%1)").arg(kindText);
    return text;
}
