#pragma once

#include "hostcheck.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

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

    // Lays a second INI file over the store: each key it holds wins over the
    // store's, and every change is written to it, never to the store. The
    // service keeps what front ends change in its state folder this way,
    // over its configuration file. Empty: no overlay.
    void setOverlay(const QString &iniFile);
    QSettings *overlay() const { return over; }
    // The overlay's keys that the store holds too: those it overrides.
    QStringList overriddenKeys() const;
    // Reads both files again (and writes what is pending).
    void sync();

    bool hasPort() const;
    QString port() const;
    void setPort(const QString &port);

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

    int pingTimeout() const;
    void setPingTimeout(int ms);

    // One line for each stored value that is not what its key expects, and
    // what is used instead.
    QStringList problems() const;

    static int clampPeriod(int minutes);
    static int clampPingTimeout(int ms);

private:
    int storedNumber(const QString &key, int fallback) const;
    bool has(const QString &key) const;
    QVariant stored(const QString &key) const;
    QSettings *writable() const;

    QSettings *settings = nullptr;
    QSettings *over = nullptr;
};
