#pragma once

#include <QJsonObject>
#include <QString>

// One thing the doctor found on the path to the board, and what to do about it.
struct DoctorFinding {
    // In the order of the monitoring-plugin exit codes: 0, 1, 2.
    enum class Level { Ok = 0, Warning = 1, Critical = 2 };

    // What was looked at: "port", "identity", "holder", "group", "policy",
    // "modemmanager", "brltty", "links", "owner", "board".
    QString topic;
    Level level = Level::Ok;
    QString text;
    // Empty when there is nothing to do.
    QString fix;

    static QString levelName(Level level);
    QJsonObject toJson() const;
    // "WARNING  modemmanager: ...", then "         fix: ..." on its own line.
    QString toText() const;
};
