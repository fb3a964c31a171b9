/*
 * Turns application requests between three shapes: the wire's JSON, the AppRequest struct and one
 * line of text. One table pairs each kind with its wire name and is searched in both directions,
 * so a new kind needs a row there as well as its case in fromJson(). Reading fills a local struct
 * and hands it over only after the last check, so a refused request leaves the caller's result as
 * it was.
 */
#include "control/apprequest.h"

#include "control/controlprotocol.h"

#include <QJsonValue>
#include <QRegularExpression>

namespace
{
const struct {
    AppRequest::Kind kind;
    const char *name;
} kinds[] = {
    {AppRequest::Kind::Register, "app-register"}, {AppRequest::Kind::Unregister, "app-unregister"},
    {AppRequest::Kind::Kick, "app-kick"},         {AppRequest::Kind::Extend, "app-extend"},
    {AppRequest::Kind::Fail, "app-fail"},         {AppRequest::Kind::List, "app-list"},
};

// An absent optional field passes and leaves *value untouched, so a note that was not given stays
// null. A JSON null does not count as absent: it is no string and is refused. A text of 200
// characters passes, one of 201 does not.
bool textField(const QJsonObject &json, const char *key, bool required, QString *value,
               QString *problem)
{
    const QJsonValue field = json.value(QLatin1String(key));
    if (field.isUndefined() && !required)
        return true;
    if (!field.isString() || field.toString().size() > AppRequest::maxTextChars) {
        *problem = QStringLiteral("\"%1\" must be a text of at most %2 characters")
                       .arg(QLatin1String(key))
                       .arg(AppRequest::maxTextChars);
        return false;
    }
    *value = field.toString();
    return true;
}
} // namespace

bool AppRequest::isAppRequest(const QString &request)
{
    for (const auto &known : kinds) {
        if (request == QLatin1String(known.name))
            return true;
    }
    return false;
}

QString AppRequest::requestName(Kind kind)
{
    for (const auto &known : kinds) {
        if (known.kind == kind)
            return QLatin1String(known.name);
    }
    return QString();
}

bool AppRequest::fromJson(const QString &request, const QJsonObject &json, AppRequest *result,
                          QString *problem)
{
    // A request name outside the table leaves the default kind, List, which asks for no name.
    // isAppRequest() has to be asked beforehand to tell such names apart.
    AppRequest parsed;
    for (const auto &known : kinds) {
        if (request == QLatin1String(known.name))
            parsed.kind = known.kind;
    }
    if (parsed.kind != Kind::List) {
        // Compiled on first use and kept for later requests. The 48 is written out here, so it
        // must change together with maxNameChars, which the message quotes.
        static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9._-]{1,48}$"));
        const QJsonValue name = json.value(QStringLiteral("name"));
        if (!name.isString() || !allowed.match(name.toString()).hasMatch()) {
            *problem =
                QStringLiteral("\"name\" must be 1 to %1 of A-Z a-z 0-9 . _ -").arg(maxNameChars);
            return false;
        }
        parsed.name = name.toString();
    }
    switch (parsed.kind) {
    case Kind::Register:
        // Without the field the struct's 60 seconds stand. A field that is there but unusable is
        // refused instead of falling back to that default.
        if (json.contains(QStringLiteral("timeout_s")) &&
            !ControlProtocol::intIn(json.value(QStringLiteral("timeout_s")), minTimeoutS,
                                    maxTimeoutS, &parsed.timeoutS)) {
            *problem = QStringLiteral("\"timeout_s\" must be a whole number from %1 to %2")
                           .arg(minTimeoutS)
                           .arg(maxTimeoutS);
            return false;
        }
        if (json.contains(QStringLiteral("action"))) {
            // toString() turns a value that is no string into an empty one, so the comparison
            // below refuses it too.
            parsed.action = json.value(QStringLiteral("action")).toString();
            if (parsed.action != QLatin1String("report") &&
                parsed.action != QLatin1String("withhold")) {
                *problem = QStringLiteral("\"action\" must be \"report\" or \"withhold\"");
                return false;
            }
        }
        break;
    case Kind::Kick:
        if (!textField(json, "note", false, &parsed.note, problem))
            return false;
        break;
    case Kind::Extend:
        // No default can stand in for this field: the struct's 0 lies below the least extension,
        // 1.
        if (!ControlProtocol::intIn(json.value(QStringLiteral("seconds")), 1, maxTimeoutS,
                                    &parsed.seconds)) {
            *problem =
                QStringLiteral("\"seconds\" must be a whole number from 1 to %1").arg(maxTimeoutS);
            return false;
        }
        break;
    case Kind::Fail:
        if (!textField(json, "reason", false, &parsed.reason, problem))
            return false;
        break;
    case Kind::Unregister:
    case Kind::List:
        break;
    }
    *result = parsed;
    return true;
}

QString AppRequest::summary() const
{
    QString text = requestName(kind);
    if (!name.isEmpty())
        text += QLatin1Char(' ') + name;
    // A registration reads "app-register player 60 s report", an extension "app-extend player 30
    // s".
    if (kind == Kind::Register)
        text += QStringLiteral(" %1 s %2").arg(timeoutS).arg(action);
    else if (kind == Kind::Extend)
        text += QStringLiteral(" %1 s").arg(seconds);
    return text;
}

QJsonObject AppRequest::toJson() const
{
    // Writes only what a client may say. The user fields, the administrator flag and the
    // connection stay out, since they come from the system.
    QJsonObject json{{QStringLiteral("request"), requestName(kind)}};
    if (kind != Kind::List)
        json.insert(QStringLiteral("name"), name);
    if (kind == Kind::Register) {
        json.insert(QStringLiteral("timeout_s"), timeoutS);
        json.insert(QStringLiteral("action"), action);
    } else if (kind == Kind::Kick && !note.isNull()) {
        json.insert(QStringLiteral("note"), note);
    } else if (kind == Kind::Extend) {
        json.insert(QStringLiteral("seconds"), seconds);
    } else if (kind == Kind::Fail) {
        // Written even when no reason was given: the reader then gets an empty text, which
        // fromJson() accepts.
        json.insert(QStringLiteral("reason"), reason);
    }
    return json;
}
