/*
 * Converts between JSON objects and the lines on the wire, and checks the words and numbers that
 * requests carry. The parsing methods return false on bad input and leave their result untouched,
 * so a caller's preset default survives.
 */
#include "control/controlprotocol.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

#include <cmath>

const char *const ControlProtocol::protocolVersionError = "protocol-version";
const char *const ControlProtocol::malformedError = "malformed";
const char *const ControlProtocol::tooLongError = "too-long";
const char *const ControlProtocol::unknownRequestError = "unknown-request";
const char *const ControlProtocol::invalidArgumentError = "invalid-argument";
const char *const ControlProtocol::notPermittedError = "not-permitted";
const char *const ControlProtocol::notSupportedError = "not-supported";
const char *const ControlProtocol::refusedError = "refused";
const char *const ControlProtocol::tooManyClientsError = "too-many-clients";
const char *const ControlProtocol::idleError = "idle";
const char *const ControlProtocol::rateLimitedError = "rate-limited";

QByteArray ControlProtocol::encode(const QJsonObject &message)
{
    // Compact output has no line breaks and JSON escapes those inside strings, so the appended one
    // is the only one in the message and marks its end.
    return QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';
}

bool ControlProtocol::decode(const QByteArray &line, QJsonObject *message, QString *error)
{
    QByteArray text = line;
    if (text.endsWith('\r'))
        text.chop(1);
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
    // An empty line fails here too, as it holds no JSON value.
    if (parseError.error != QJsonParseError::NoError) {
        *error = QStringLiteral("not JSON: %1 at offset %2")
                     .arg(parseError.errorString())
                     .arg(parseError.offset);
        return false;
    }
    if (!document.isObject()) {
        *error = QStringLiteral("not a JSON object");
        return false;
    }
    *message = document.object();
    return true;
}

QString ControlProtocol::pulseWidthName(PulseWidth width)
{
    return width == PulseWidth::Reset ? QStringLiteral("reset") : QStringLiteral("power");
}

QString ControlProtocol::pingRuleName(bool all)
{
    return all ? QStringLiteral("all") : QStringLiteral("any");
}

bool ControlProtocol::pingRuleFromName(const QString &name, bool *all)
{
    // The match is exact, case included: "All" is refused.
    if (name != pingRuleName(false) && name != pingRuleName(true))
        return false;
    *all = name == pingRuleName(true);
    return true;
}

bool ControlProtocol::pulseWidthFromName(const QString &name, PulseWidth *width)
{
    if (name == QLatin1String("reset"))
        *width = PulseWidth::Reset;
    else if (name == QLatin1String("power"))
        *width = PulseWidth::Power;
    else
        return false;
    return true;
}

bool ControlProtocol::pulseWidthFromMs(int ms, PulseWidth *width)
{
    // 200 gives Reset and 5000 gives Power; 300 matches neither and gives false.
    for (const PulseWidth candidate : {PulseWidth::Reset, PulseWidth::Power}) {
        if (pulseMs(candidate) == ms) {
            *width = candidate;
            return true;
        }
    }
    return false;
}

bool ControlProtocol::intIn(const QJsonValue &value, int low, int high, int *result)
{
    // A number written as a string, such as "3", is refused, and so is a missing value.
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    // 3.5 fails as its floor is 3, while 3.0 passes as 3. The range is checked before the cast,
    // because converting a double that an int cannot hold is undefined.
    if (std::floor(number) != number || number < low || number > high)
        return false;
    *result = int(number);
    return true;
}
