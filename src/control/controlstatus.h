#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>

// What the owner of the board tells its clients about the link: the fields
// the status line and the tray show, and any further ones the owner adds.
struct ControlStatus {
    enum class Level { Protected, Warning, Unprotected };

    // The link state's one-word key: "answering", "awaiting", "no-port",
    // "unavailable", "not-answering", "withheld", "paused".
    QString state;
    Level level = Level::Unprotected;
    // What the status line shows.
    QString text;
    QString port;
    // Invalid: none yet.
    QDateTime lastAnswer;
    QDateTime lastHeartbeat;
    int periodMinutes = 0;
    // Further fields (toolTip, ping setup, ...), sent beside the ones above;
    // a field above wins over one of the same name here.
    QJsonObject extra;

    QJsonObject toJson() const;
    // False, with the reason, when a field above is missing or of the wrong
    // type; unknown fields land in extra.
    static bool fromJson(const QJsonObject &object, ControlStatus *status, QString *error);

    static QString levelName(Level level);
    static bool levelFromName(const QString &name, Level *level);
    // ISO 8601 with milliseconds and the UTC offset; null for an invalid time.
    static QJsonValue timeValue(const QDateTime &at);

    bool operator==(const ControlStatus &other) const { return toJson() == other.toJson(); }
    bool operator!=(const ControlStatus &other) const { return !(*this == other); }
};

Q_DECLARE_METATYPE(ControlStatus)
