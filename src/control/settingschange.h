#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>

#include <optional>

// A change of the stored settings asked by a front end: only the fields it
// names change. The owner stores them, so that they outlive its restart.
struct SettingsChange {
    std::optional<QString> port; // empty: no port
    std::optional<int> periodMinutes;
    std::optional<bool> pingMode;
    std::optional<QString> pingTargets; // comma-separated
    std::optional<QString> pingRule;    // "any" or "all"
    std::optional<int> pingReplyWaitMs;

    bool isEmpty() const;
    QJsonObject toJson() const;
    // False, with the reason, for a field of the wrong type or out of range,
    // or for no field at all.
    static bool fromJson(const QJsonObject &object, SettingsChange *settings, QString *error);
    // "port /dev/ttyACM0, period 4": for the journal.
    QString summary() const;
};

Q_DECLARE_METATYPE(SettingsChange)
