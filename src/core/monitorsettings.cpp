#include "monitorsettings.h"

#include <QSettings>

namespace
{
const QString portKey = QStringLiteral("Port");
const QString timeKey = QStringLiteral("Time");
const QString hiddenKey = QStringLiteral("Hidden");
const QString pingModeKey = QStringLiteral("Ping_mode");
const QString pingAddressKey = QStringLiteral("Ping_mode_Addr");
const QString pingTimeOutKey = QStringLiteral("PingTimeOut");
const QString pingRuleKey = QStringLiteral("Ping_mode_Rule");
const QString anyRule = QStringLiteral("any");
const QString allRule = QStringLiteral("all");
} // namespace

MonitorSettings::MonitorSettings(QObject *parent)
    : QObject(parent),
      settings(new QSettings(QStringLiteral("Brumholt"), QStringLiteral("Tarvelle Monitor"), this))
{
}

MonitorSettings::MonitorSettings(const QString &iniFile, QObject *parent)
    : QObject(parent), settings(new QSettings(iniFile, QSettings::IniFormat, this))
{
}

void MonitorSettings::setOverlay(const QString &iniFile)
{
    delete over;
    over = iniFile.isEmpty() ? nullptr : new QSettings(iniFile, QSettings::IniFormat, this);
}

QStringList MonitorSettings::overriddenKeys() const
{
    QStringList keys;
    if (!over)
        return keys;
    const QStringList own = over->childKeys();
    for (const QString &key : own) {
        if (settings->contains(key))
            keys << key;
    }
    return keys;
}

void MonitorSettings::sync()
{
    settings->sync();
    if (over)
        over->sync();
}

bool MonitorSettings::has(const QString &key) const
{
    return (over && over->contains(key)) || settings->contains(key);
}

QVariant MonitorSettings::stored(const QString &key) const
{
    if (over && over->contains(key))
        return over->value(key, QVariant());
    return settings->value(key, QVariant());
}

QSettings *MonitorSettings::writable() const
{
    return over ? over : settings;
}

bool MonitorSettings::hasPort() const
{
    return has(portKey);
}

QString MonitorSettings::port() const
{
    return stored(portKey).toString();
}

void MonitorSettings::setPort(const QString &port)
{
    writable()->setValue(portKey, QVariant(port));
}

int MonitorSettings::storedNumber(const QString &key, int fallback) const
{
    if (!has(key))
        return fallback;
    return stored(key).toString().toInt(nullptr, 10);
}

int MonitorSettings::period() const
{
    return clampPeriod(storedNumber(timeKey, defaultPeriodMinutes));
}

void MonitorSettings::setPeriod(int minutes)
{
    writable()->setValue(timeKey, QVariant(minutes));
}

bool MonitorSettings::hidden() const
{
    return has(hiddenKey) && stored(hiddenKey).toBool();
}

void MonitorSettings::setHidden(bool hidden)
{
    writable()->setValue(hiddenKey, QVariant(hidden ? 1 : 0));
}

bool MonitorSettings::pingMode() const
{
    return has(pingModeKey) && stored(pingModeKey).toBool();
}

void MonitorSettings::setPingMode(bool on)
{
    writable()->setValue(pingModeKey, QVariant(on));
}

QString MonitorSettings::pingAddress() const
{
    // An INI file written by hand holds "a,b" unquoted, which QSettings
    // reads as a list of two.
    const QVariant value = stored(pingAddressKey);
    if (value.type() == QVariant::StringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

void MonitorSettings::setPingAddress(const QString &address)
{
    writable()->setValue(pingAddressKey, QVariant(address));
}

HostCheck::Rule MonitorSettings::pingRule() const
{
    const QString text = stored(pingRuleKey).toString().trimmed().toLower();
    return text == allRule ? HostCheck::Rule::AllAnswer : HostCheck::Rule::AnyAnswers;
}

void MonitorSettings::setPingRule(HostCheck::Rule rule)
{
    writable()->setValue(pingRuleKey, rule == HostCheck::Rule::AllAnswer ? allRule : anyRule);
}

int MonitorSettings::pingTimeout() const
{
    return clampPingTimeout(storedNumber(pingTimeOutKey, defaultPingTimeoutMs));
}

void MonitorSettings::setPingTimeout(int ms)
{
    writable()->setValue(pingTimeOutKey, QVariant(ms));
}

int MonitorSettings::clampPeriod(int minutes)
{
    return qBound(minPeriodMinutes, minutes, maxPeriodMinutes);
}

int MonitorSettings::clampPingTimeout(int ms)
{
    return qBound(minPingTimeoutMs, ms, maxPingTimeoutMs);
}

QStringList MonitorSettings::problems() const
{
    QStringList lines;
    const auto checkNumber = [&](const QString &key, int used) {
        if (!has(key))
            return;
        const QString text = stored(key).toString();
        bool ok = false;
        const int value = text.toInt(&ok, 10);
        if (!ok || value != used)
            lines << tr("%1=%2 is not usable; using %3").arg(key, text).arg(used);
    };
    checkNumber(timeKey, period());
    checkNumber(pingTimeOutKey, pingTimeout());
    const auto checkBool = [&](const QString &key) {
        if (!has(key))
            return;
        const QString text = stored(key).toString().trimmed().toLower();
        static const QStringList known = {QStringLiteral("true"), QStringLiteral("false"),
                                          QStringLiteral("0"), QStringLiteral("1")};
        if (!known.contains(text))
            lines << tr("%1=%2 is not a yes/no value; using %3")
                         .arg(key, stored(key).toString(),
                              stored(key).toBool() ? QStringLiteral("true")
                                                   : QStringLiteral("false"));
    };
    checkBool(pingModeKey);
    if (has(pingRuleKey)) {
        const QString text = stored(pingRuleKey).toString();
        const QString word = text.trimmed().toLower();
        if (word != anyRule && word != allRule)
            lines << tr("%1=%2 is not any or all; using any").arg(pingRuleKey, text);
    }
    return lines;
}
