#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

// A request that changes or tries the owner's checks (check-put, check-remove,
// check-test), as the wire carries it: the check's name and its settings
// group's keys as texts. Whether the keys make a usable check is the owner's
// to say (CheckConfig), never the wire's.
struct CheckRequest {
    enum class Kind { Put, Remove, Test };

    // The longest name the wire takes; the owner keeps to its own rule.
    static constexpr int maxNameChars = 64;
    static constexpr int maxKeys = 40;

    Kind kind = Kind::Test;
    QString name;
    // Put: the group's keys. Test: a definition to try (empty: the
    // configured check of that name).
    QVariantMap settings;

    static bool isCheckRequest(const QString &request);
    static QString requestName(Kind kind);
    // False, with the problem, when a field is missing or of the wrong type.
    static bool fromJson(const QString &request, const QJsonObject &json, CheckRequest *result,
                         QString *problem);
    QJsonObject toJson() const;
    // "check-put web (http)": for the journal.
    QString summary() const;
};

Q_DECLARE_METATYPE(CheckRequest)
