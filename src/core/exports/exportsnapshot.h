#pragma once

#include "core/state/linkstate.h"

#include <QDateTime>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QVector>

#include <optional>

// What the monitor shows to the outside (node_exporter's textfile collector,
// an MQTT broker): plain values, copied freely between threads. The counters
// count from the program's start, as Prometheus expects of counters.
struct ExportSnapshot {
    struct Target {
        QString name; // the check's entry as given, e.g. "192.0.2.1" or "tcp:nas:445"
        bool up = false;
        double durationSeconds = 0;
    };

    // A check besides ping mode's (CheckSet), as of its last run.
    struct CheckFigure {
        QString name;
        QString kind;
        bool up = false; // its verdict passes
        double durationSeconds = 0;
        QDateTime lastRun; // invalid: not run yet
        // Not judged again yet since a recovery step, or not run yet:
        // neither up nor failing.
        bool pending = false;
        QString verdict; // Check::verdictName()
    };

    LinkState::Kind state = LinkState::Kind::NoPort;
    QString text; // the status line's words
    bool boardAnswering = false;
    bool withheld = false;
    QDateTime lastAnswer;    // invalid: none yet
    QDateTime lastHeartbeat; // invalid: none yet
    int periodMinutes = 5;
    QVector<Target> targets; // the last check's, empty outside ping mode
    QVector<CheckFigure> checks;
    struct App {
        QString name;
        bool up = false;    // its deadline ahead (or a declared one in its grace)
        QDateTime lastKick; // invalid: none yet
        quint64 misses = 0;
        bool operator==(const App &other) const
        {
            return name == other.name && up == other.up && lastKick == other.lastKick &&
                   misses == other.misses;
        }
    };
    QVector<App> apps; // the applications that kick the watchdog

    quint64 heartbeats = 0;
    quint64 replies = 0;
    quint64 requestsUnanswered = 0;
    quint64 portOpenFailures = 0;

    // Known only where the board's resets are counted against a budget.
    std::optional<quint64> boardResets;
    std::optional<int> resetBudgetRemaining;

    // The recovery ladder's steps taken, by step key ("repair", ...: every
    // step has its series); how the last boot came ("board_reset",
    // "orderly_reboot", "other"; empty until the monitor started).
    QVector<QPair<QString, quint64>> recoverySteps = {{QStringLiteral("repair"), 0},
                                                      {QStringLiteral("network_reapply"), 0},
                                                      {QStringLiteral("power_cycle"), 0},
                                                      {QStringLiteral("orderly_reboot"), 0},
                                                      {QStringLiteral("withhold"), 0}};
    QString lastBootCause;
    QDateTime lastBootCauseAt; // invalid for "other"

    QString version = QStringLiteral(TARVELLE_VERSION);
};
Q_DECLARE_METATYPE(ExportSnapshot)
