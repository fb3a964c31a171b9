#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>

// One of the requests by which an application tells the owner it is alive
// (app-register, app-unregister, app-kick, app-extend, app-fail, app-list):
// what the client asked, checked against the wire's ranges, and who it is,
// filled in by the server from what the system says about the peer.
struct AppRequest {
    enum class Kind { Register, Unregister, Kick, Extend, Fail, List };

    static constexpr int maxNameChars = 48;
    static constexpr int minTimeoutS = 5;
    static constexpr int maxTimeoutS = 24 * 3600;
    // Longer notes and reasons are refused: a kick stays a short line.
    static constexpr int maxTextChars = 200;

    Kind kind = Kind::List;
    QString name;
    int timeoutS = 60;
    QString action = QStringLiteral("report");
    QString note; // null: none given
    int seconds = 0;
    QString reason;

    // From the system, never from the client.
    QString user;     // the uid, or the SID
    QString userText; // "uid 1000 (alice)"
    QString userName; // "alice"
    bool administrator = false;
    quintptr connection = 0;

    // Whether this request name is one of these.
    static bool isAppRequest(const QString &request);
    // False, with the problem, when a field is missing, of the wrong type or
    // out of range.
    static bool fromJson(const QString &request, const QJsonObject &json, AppRequest *result,
                         QString *problem);
    // "app-kick signage-player": for the journal.
    QString summary() const;
    QJsonObject toJson() const;
    // The request's name on the wire.
    static QString requestName(Kind kind);
    // Kicks, extends and fails: what the per-connection limit counts.
    bool isKick() const { return kind == Kind::Kick || kind == Kind::Extend || kind == Kind::Fail; }
};

Q_DECLARE_METATYPE(AppRequest)
