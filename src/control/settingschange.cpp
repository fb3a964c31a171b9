/*
 * Carries a partial change of the settings between its JSON form and a struct of optional fields.
 * A field without a value means "leave as it is", and that is kept apart from values such as an
 * empty port or ping mode off. fromJson() checks types and ranges and refuses a change that names
 * nothing, toJson() writes the same keys back, and summary() puts the change into words. A new
 * setting has to be added to all four methods.
 */
#include "control/settingschange.h"

#include "control/controlprotocol.h"

#include <QJsonValue>
#include <QStringList>

// fromJson() relies on this: a field left out here would make a change that names only that field
// be refused as empty.
bool SettingsChange::isEmpty() const
{
    return !port && !periodMinutes && !pingMode && !pingTargets && !pingRule && !pingReplyWaitMs;
}

QJsonObject SettingsChange::toJson() const
{
    QJsonObject object;
    // The tests here ask whether a value is present, not what it is: an empty port and a pingMode
    // of false are both written.
    if (port)
        object.insert(QStringLiteral("port"), *port);
    if (periodMinutes)
        object.insert(QStringLiteral("period"), *periodMinutes);
    if (pingMode)
        object.insert(QStringLiteral("pingMode"), *pingMode);
    if (pingTargets)
        object.insert(QStringLiteral("pingTargets"), *pingTargets);
    if (pingRule)
        object.insert(QStringLiteral("pingRule"), *pingRule);
    if (pingReplyWaitMs)
        object.insert(QStringLiteral("pingReplyWaitMs"), *pingReplyWaitMs);
    return object;
}

bool SettingsChange::fromJson(const QJsonObject &object, SettingsChange *settings, QString *error)
{
    // Fields are gathered in a local copy and handed over at the end, so a refusal halfway leaves
    // *settings untouched.
    SettingsChange read;
    // Stores the reason and returns false, so that each refusal below is a single return.
    const auto fail = [error](const QString &text) {
        *error = text;
        return false;
    };
    if (object.contains(QStringLiteral("port"))) {
        const QJsonValue value = object.value(QStringLiteral("port"));
        // A key with a JSON null is present but no string, so it is refused rather than taken as
        // "no port". An empty string passes and does mean no port.
        if (!value.isString())
            return fail(QStringLiteral("port must be a text"));
        read.port = value.toString();
    }
    if (object.contains(QStringLiteral("period"))) {
        int minutes = 0;
        if (!ControlProtocol::intIn(object.value(QStringLiteral("period")),
                                    ControlProtocol::minPeriodMinutes,
                                    ControlProtocol::maxPeriodMinutes, &minutes))
            return fail(QStringLiteral("period must be a whole number of minutes, %1 to %2")
                            .arg(ControlProtocol::minPeriodMinutes)
                            .arg(ControlProtocol::maxPeriodMinutes));
        read.periodMinutes = minutes;
    }
    if (object.contains(QStringLiteral("pingMode"))) {
        const QJsonValue value = object.value(QStringLiteral("pingMode"));
        if (!value.isBool())
            return fail(QStringLiteral("pingMode must be true or false"));
        read.pingMode = value.toBool();
    }
    if (object.contains(QStringLiteral("pingTargets"))) {
        const QJsonValue value = object.value(QStringLiteral("pingTargets"));
        // Only the type is checked here; the list itself is taken as it comes.
        if (!value.isString())
            return fail(QStringLiteral("pingTargets must be a text"));
        read.pingTargets = value.toString();
    }
    if (object.contains(QStringLiteral("pingRule"))) {
        // toString() turns a value that is not a string into an empty one, so the name check below
        // is the only test. all just receives its result: what is stored is the name.
        const QString rule = object.value(QStringLiteral("pingRule")).toString();
        bool all = false;
        if (!ControlProtocol::pingRuleFromName(rule, &all))
            return fail(QStringLiteral("pingRule must be \"%1\" or \"%2\"")
                            .arg(ControlProtocol::pingRuleName(false),
                                 ControlProtocol::pingRuleName(true)));
        read.pingRule = rule;
    }
    if (object.contains(QStringLiteral("pingReplyWaitMs"))) {
        int ms = 0;
        if (!ControlProtocol::intIn(object.value(QStringLiteral("pingReplyWaitMs")),
                                    ControlProtocol::minPingReplyWaitMs,
                                    ControlProtocol::maxPingReplyWaitMs, &ms))
            return fail(QStringLiteral("pingReplyWaitMs must be %1 to %2")
                            .arg(ControlProtocol::minPingReplyWaitMs)
                            .arg(ControlProtocol::maxPingReplyWaitMs));
        read.pingReplyWaitMs = ms;
    }
    // Unknown keys are passed over, so an object with only such keys ends here, while one with a
    // valid period beside them is accepted for the period alone.
    if (read.isEmpty())
        return fail(QStringLiteral("no setting to change"));
    *settings = read;
    return true;
}

// Names only the fields that are set, in a fixed order: a period of 4 with ping mode off gives
// "period 4, ping mode off".
QString SettingsChange::summary() const
{
    QStringList parts;
    if (port)
        parts << QStringLiteral("port %1").arg(port->isEmpty() ? QStringLiteral("none") : *port);
    if (periodMinutes)
        parts << QStringLiteral("period %1").arg(*periodMinutes);
    if (pingMode)
        parts << QStringLiteral("ping mode %1").arg(*pingMode ? "on" : "off");
    if (pingTargets)
        parts << QStringLiteral("ping targets %1").arg(*pingTargets);
    if (pingRule)
        parts << QStringLiteral("ping rule %1").arg(*pingRule);
    if (pingReplyWaitMs)
        parts << QStringLiteral("ping reply wait %1 ms").arg(*pingReplyWaitMs);
    return parts.join(QStringLiteral(", "));
}
