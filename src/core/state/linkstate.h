#pragma once

#include "core/state/localoffset.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

class Platform;

// The one link state the window, the tray and the service show: derived from
// the serial worker's outcomes and the heartbeat's decisions, fed in through
// the plain input methods below. changed() fires only when the meaning
// changes; a fresh answer while the board is already answering only moves the
// last-answer time and fires lastAnswerChanged().
class LinkState : public QObject
{
    Q_OBJECT

public:
    enum class Kind {
        NoPort,             // no port chosen
        AwaitingAnswer,     // port chosen, nothing heard from it yet
        Answering,          // the board answers: it is being fed
        NotAnswering,       // two requests in a row written without an answer
        PortUnavailable,    // the port cannot be opened
        HeartbeatsWithheld, // ping mode: the targets do not answer
        TimerPaused,        // the board's timer is paused
    };
    Q_ENUM(Kind)

    enum class Level { Protected, Warning, Unprotected };
    Q_ENUM(Level)

    enum class PauseCause { Menu, Sleep };
    Q_ENUM(PauseCause)

    using Clock = std::function<QDateTime()>;

    // The platform advises on ports that do not open; it outlives the state.
    explicit LinkState(const Platform &platform, QObject *parent = nullptr);

    // Inputs, one per outcome or decision.
    void portSelected(const QString &port); // an empty name means noPortChosen()
    void noPortChosen();
    // Outcomes name the port they came from; one for a port no longer
    // chosen is stale (a reply still in flight when the port changed) and is
    // ignored.
    // ageMs: how long ago the reply came, for one relayed late.
    void replyReceived(const QString &port, qint64 ageMs = 0);
    void noReply(const QString &port); // written, but nothing came back in time
    // reason: the system's text ("Permission denied", "Device or resource
    // busy"); holder: who holds the port, from its lock file ("held by minicom
    // (pid 1234)"), empty when unknown. Outcomes for another port are stale
    // and ignored.
    void openFailed(const QString &port, const QString &reason, const QString &holder = QString());
    // The node exists, but the device policy of the unit the program runs in
    // refuses it (EPERM). reason: the system's text.
    void openRefused(const QString &port, const QString &reason);
    void heartbeatWithheld(const QString &why); // why: which targets failed
    void heartbeatSubmitted();
    // The heartbeat's bytes have left for the board, ageMs ago.
    void heartbeatWritten(qint64 ageMs = 0);
    // The board's timer paused, and resumed, for one cause: by the user from
    // a menu or a front end, or around the computer's sleep. It stays paused
    // while either cause holds; a timer the user paused stays paused after
    // the computer wakes.
    void timerPaused(PauseCause cause = PauseCause::Menu);
    void timerResumed(PauseCause cause = PauseCause::Menu);
    // What the reset guard says while checks fail but heartbeats continue
    // ("Reset budget spent: ..."), at the warning level when warning; and the
    // resets counted and budget left, for the tooltip. Empty texts: nothing.
    void guardNotice(const QString &text, bool warning, const QString &budget = QString());
    // Ping mode is on with no target: heartbeats go on unchecked.
    void setUnchecked(bool unchecked);

    Kind kind() const { return current; }
    Level level() const;
    QString port() const { return chosenPort; }
    // In UTC unless a test's clock says otherwise.
    QDateTime lastAnswer() const { return lastAnswerAt; }
    // When the last heartbeat was written to the port: for the journal's
    // "last heartbeat written at" line before a loss. In UTC, like lastAnswer().
    QDateTime lastHeartbeat() const { return lastHeartbeatAt; }
    bool isLossOfProtection() const { return isLossOfProtection(current); }
    // The user paused the board's timer and has not resumed it: what the
    // pause around sleep asks before it resumes the board on waking.
    bool isPausedByUser() const { return pausedByUser; }
    // The resets counted and budget left, from guardNotice(); empty while
    // there is nothing to count.
    QString budget() const { return budgetText; }

    // Full words for the status line, e.g. "Board answering on ttyACM0, last
    // answer 12:00:03"; with a hint where the user can act on it.
    QString text() const;
    // One or two short lines for the tray icon.
    QString toolTip(int periodMinutes) const;
    // The text without the hint: what the journal keeps.
    QString summary() const;

    static Level levelOf(Kind kind);
    // Unavailable, not answering and withheld: the states worth a notification.
    static bool isLossOfProtection(Kind kind);
    // A stable one-word name for the journal, and back.
    static QString keyOf(Kind kind);
    static bool kindFromKey(const QString &key, Kind *kind);

    // Tests replace the wall clock.
    void setClock(Clock clock);

signals:
    void changed();
    // Every answer, also while the meaning stays the same.
    void lastAnswerChanged(const QDateTime &at);

private:
    struct Meaning {
        Kind kind = Kind::NoPort;
        QString port;
        QString detail;
        QString notice;
        bool warning = false;
        bool operator==(const Meaning &other) const
        {
            return kind == other.kind && port == other.port && detail == other.detail &&
                   notice == other.notice && warning == other.warning;
        }
    };

    void markUnavailable(const QString &port, const QString &reason, const QString &holder,
                         bool refused);
    void update();
    Kind derivedKind() const;
    PauseCause shownPauseCause() const;
    Meaning meaning() const;
    QString headline() const;
    QString hint() const;
    QString timeText(const QDateTime &at) const;
    void forgetLink();

    const Platform &platform;
    Clock clock;
    // Texts are made at every answer; the zone is not asked each time.
    mutable LocalOffset localOffset;
    QString chosenPort;
    Kind current = Kind::NoPort;
    Meaning shown;

    // The facts the state is derived from.
    bool answered = false;
    int missedInARow = 0;
    bool unavailable = false;
    QString openReason;
    QString openHolder;
    bool refusedByPolicy = false;
    bool withheld = false;
    QString withheldWhy;
    bool pausedByUser = false;
    bool pausedForSleep = false;
    QDateTime lastAnswerAt;
    QDateTime lastHeartbeatAt;
    QString guardText;
    bool guardWarning = false;
    bool pingUnchecked = false;
    QString budgetText;
};
