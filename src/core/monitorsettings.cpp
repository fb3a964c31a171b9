#include "monitorsettings.h"

#include <QFileInfo>
#include <QSettings>

#include <algorithm>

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

// A value as the file holds it: "3,4" unquoted reads as a list of two, which
// is not a number either.
QString storedText(const QSettings *settings, const QString &key)
{
    const QVariant value = settings->value(key, QVariant());
    if (value.type() == QVariant::StringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

// A whole decimal number, or nothing: "5.5", "0x7" or an overflow is not a
// period that was meant, and must not read as the shortest one.
bool parseWhole(const QString &text, int *value)
{
    bool ok = false;
    *value = text.trimmed().toInt(&ok, 10);
    return ok;
}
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

bool MonitorSettings::hasPort() const
{
    return settings->contains(portKey);
}

QString MonitorSettings::port() const
{
    return settings->value(portKey, QVariant()).toString();
}

void MonitorSettings::setPort(const QString &port)
{
    settings->setValue(portKey, QVariant(port));
}

bool MonitorSettings::hasPeriod() const
{
    return settings->contains(timeKey);
}

int MonitorSettings::storedNumber(const QString &key, int fallback) const
{
    int value = 0;
    if (!settings->contains(key) || !parseWhole(storedText(settings, key), &value))
        return fallback;
    return value;
}

int MonitorSettings::period() const
{
    return clampPeriod(storedNumber(timeKey, defaultPeriodMinutes));
}

void MonitorSettings::setPeriod(int minutes)
{
    settings->setValue(timeKey, QVariant(minutes));
}

bool MonitorSettings::hidden() const
{
    return settings->contains(hiddenKey) && settings->value(hiddenKey, QVariant()).toBool();
}

void MonitorSettings::setHidden(bool hidden)
{
    settings->setValue(hiddenKey, QVariant(hidden ? 1 : 0));
}

bool MonitorSettings::pingMode() const
{
    return settings->contains(pingModeKey) && settings->value(pingModeKey, QVariant()).toBool();
}

void MonitorSettings::setPingMode(bool on)
{
    settings->setValue(pingModeKey, QVariant(on));
}

QString MonitorSettings::pingAddress() const
{
    // An INI file written by hand holds "a,b" unquoted, which QSettings
    // reads as a list of two.
    const QVariant value = settings->value(pingAddressKey, QVariant());
    if (value.type() == QVariant::StringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

void MonitorSettings::setPingAddress(const QString &address)
{
    settings->setValue(pingAddressKey, QVariant(address));
}

HostCheck::Rule MonitorSettings::pingRule() const
{
    const QString text = settings->value(pingRuleKey, QVariant()).toString().trimmed().toLower();
    return text == allRule ? HostCheck::Rule::AllAnswer : HostCheck::Rule::AnyAnswers;
}

void MonitorSettings::setPingRule(HostCheck::Rule rule)
{
    settings->setValue(pingRuleKey, rule == HostCheck::Rule::AllAnswer ? allRule : anyRule);
}

bool MonitorSettings::hasPingTimeout() const
{
    return settings->contains(pingTimeOutKey);
}

int MonitorSettings::pingTimeout() const
{
    return clampPingTimeout(storedNumber(pingTimeOutKey, defaultPingTimeoutMs));
}

void MonitorSettings::setPingTimeout(int ms)
{
    settings->setValue(pingTimeOutKey, QVariant(ms));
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
    const QString path = settings->fileName();
    if (QFileInfo(path).isDir())
        lines << tr("%1 is a folder, not a settings file; the defaults apply").arg(path);
    else if (settings->status() == QSettings::AccessError)
        lines << tr("Cannot read the settings in %1; the defaults apply").arg(path);
    else if (settings->status() == QSettings::FormatError)
        lines << tr("%1 is not in INI form; what could be read applies").arg(path);

    const auto checkNumber = [&](const QString &key, int used) {
        if (!settings->contains(key))
            return;
        const QString text = storedText(settings, key);
        int value = 0;
        if (!parseWhole(text, &value))
            lines << tr("%1=%2 is not a whole number; using the default, %3")
                         .arg(key, text)
                         .arg(used);
        else if (value != used)
            lines << tr("%1=%2 is not usable; using %3").arg(key, text).arg(used);
    };
    checkNumber(timeKey, period());
    checkNumber(pingTimeOutKey, pingTimeout());
    const auto checkBool = [&](const QString &key) {
        if (!settings->contains(key))
            return;
        const QString text = settings->value(key, QVariant()).toString().trimmed().toLower();
        static const QStringList known = {QStringLiteral("true"), QStringLiteral("false"),
                                          QStringLiteral("0"), QStringLiteral("1")};
        if (!known.contains(text))
            lines << tr("%1=%2 is not a yes/no value; using %3")
                         .arg(key, settings->value(key, QVariant()).toString(),
                              settings->value(key, QVariant()).toBool() ? QStringLiteral("true")
                                                                        : QStringLiteral("false"));
    };
    checkBool(pingModeKey);
    if (settings->contains(pingRuleKey)) {
        const QString text = settings->value(pingRuleKey, QVariant()).toString();
        const QString word = text.trimmed().toLower();
        if (word != anyRule && word != allRule)
            lines << tr("%1=%2 is not any or all; using any").arg(pingRuleKey, text);
    }

    const QStringList entries = pingAddress().split(QLatin1Char(','));
    if (entries.size() > HostCheck::maxTargets)
        lines << tr("%1 lists %2 targets; only the first %3 are checked")
                     .arg(pingAddressKey)
                     .arg(entries.size())
                     .arg(HostCheck::maxTargets);
    if (pingMode()) {
        const QStringList checked = HostCheck::checkedEntries(pingAddress());
        if (std::none_of(checked.cbegin(), checked.cend(), HostCheck::isUsableEntry))
            lines << tr("Ping mode is on, but %1=%2 names no usable target: no heartbeat is sent")
                         .arg(pingAddressKey, pingAddress());
    }
    return lines;
}
