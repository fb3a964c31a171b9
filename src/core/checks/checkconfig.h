#pragma once

#include "core/checks/check.h"

#include <QStringList>
#include <QVariantMap>
#include <QVector>

class CheckKeys;
class Platform;

// The checks a settings group describes: one group per named check,
// "check.<name>" (in an INI file "[check.web]"), with its Kind= and the
// keys of that kind. A group with a bad value is a problem naming the check
// and the key, and that check alone stays off.
//
// Common keys: Kind, Action (withhold or report), Interval_s, Failures and
// Runs ("Failures of the last Runs runs fail the check"), Time_limit_s.
class CheckConfig
{
public:
    // One check as configured; built into a Check by create().
    struct Spec {
        QString kind;
        Check::Common common;
        QVariantMap keys; // the group's own, as read
        bool operator==(const Spec &other) const
        {
            return kind == other.kind && common == other.common && keys == other.keys;
        }
    };

    static constexpr auto groupPrefix = "check.";
    // The heartbeat's own ping and TCP check (the Ping_mode keys).
    static constexpr auto pingName = "ping";

    // Every kind a group may name.
    static QStringList kinds();
    // Only a fault a reset can cure may withhold: these kinds only report.
    static bool isReportOnly(const QString &kind);

    // The keys every kind has, and a kind's own (those its class reads), in
    // the order a form shows them.
    static QStringList commonKeys();
    static QStringList keysOf(const QString &kind);
    // A group's keys as texts, as a form and the control endpoint carry
    // them: a list (the INI file's "a, b") joined with ", ", an empty key
    // (one not set) left out.
    static QVariantMap asTexts(const QVariantMap &keys);

    // One group's keys (without the prefix): a usable Spec, or false with
    // the problems, each "check web: Url= is required".
    static bool parse(const QString &name, const QVariantMap &keys, const Platform *platform,
                      Spec *spec, QStringList *problems);
    // The check a parsed Spec describes, made fresh.
    static Check *create(const Spec &spec, QObject *parent = nullptr);

private:
    static Check *create(const Spec &spec, CheckKeys &keys, QObject *parent);
};
