#pragma once

#include "hostcheck.h"

#include <QObject>
#include <QString>
#include <QStringList>

class QSettings;

// The stored settings: their keys, defaults and conversions. The tray program
// and the service read the same keys, so a value means the same to both.
class MonitorSettings : public QObject
{
    Q_OBJECT

public:
    static constexpr int defaultPeriodMinutes = 5;
    static constexpr int minPeriodMinutes = 1;
    static constexpr int maxPeriodMinutes = 9;
    static constexpr int defaultPingTimeoutMs = 200;
    static constexpr int minPingTimeoutMs = 50;
    static constexpr int maxPingTimeoutMs = 1500;

    // The user's own store (the registry on Windows, an INI file elsewhere).
    explicit MonitorSettings(QObject *parent = nullptr);
    // An INI file of the same keys, as the service's --config names.
    explicit MonitorSettings(const QString &iniFile, QObject *parent = nullptr);

    QSettings *store() const { return settings; }

    bool hasPort() const;
    QString port() const;
    void setPort(const QString &port);

    bool hasPeriod() const;
    // The stored period clamped to 1..9; a text that is not a number reads
    // as 0 and so as the lowest period, as the period slider shows it.
    int period() const;
    void setPeriod(int minutes);

    bool hidden() const;
    void setHidden(bool hidden);

    bool pingMode() const;
    void setPingMode(bool on);

    // Comma-separated targets; a single address is a list of one.
    QString pingAddress() const;
    void setPingAddress(const QString &address);

    // Whether any target or every target must answer ("any" or "all").
    HostCheck::Rule pingRule() const;
    void setPingRule(HostCheck::Rule rule);

    bool hasPingTimeout() const;
    int pingTimeout() const;
    void setPingTimeout(int ms);

    // Metrics_dir: the folder node_exporter's textfile collector reads, where
    // tarvelle_monitor.prom is kept; empty: no metrics file.
    QString metricsFolder() const;
    void setMetricsFolder(const QString &folder);

    // One line for each stored value that is not what its key expects, and
    // what is used instead.
    QStringList problems() const;

    static int clampPeriod(int minutes);
    static int clampPingTimeout(int ms);

private:
    int storedNumber(const QString &key, int fallback) const;

    QSettings *settings = nullptr;
};
