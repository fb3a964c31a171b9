#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QObject>
#include <QString>
#include <QVector>

#include <functional>

class QTimer;

// The applications that tell the watchdog they are alive (docs/applications.md):
// each one registered over the control endpoint, or declared in the
// configuration, has a deadline that a kick moves on. One whose deadline
// passes, or that says it is broken, is a failing check; what the miss does is
// its action's: reported only, or the heartbeat withheld through the reset
// guard. Who may touch an entry is decided here from the identity the caller
// was given by the system (never from what a client says): the user that
// registered it, or an administrator.
//
// A lost connection changes nothing but the state's words: a program that is
// restarted within its timeout and kicks again costs nothing.
class AppRegistry : public QObject
{
    Q_OBJECT

public:
    static constexpr int maxApps = 32;
    static constexpr int maxNameChars = 48;
    static constexpr int minTimeoutS = 5;
    static constexpr int maxTimeoutS = 24 * 3600;
    // A note or a reason is cut to this: the state stays small however much a
    // client sends.
    static constexpr int maxNoteChars = 120;

    enum class Action { Report, Withhold };
    enum class State {
        Waiting, // declared, not registered, within its grace
        Up,      // its deadline is ahead
        Missed,  // its deadline passed
        Failed,  // it said it is broken
        Pending, // missed or failed before a recovery step, judged afresh since
    };

    struct AppWatch {
        QString name;
        int timeoutS = 60;
        Action action = Action::Report;
        // Whose it is: the system's key for the user (a uid, a SID) and
        // words for people.
        QString user;
        QString userText;
        bool declared = false;
        // Declared for this user's name alone; empty: any user who may
        // register.
        QString declaredUser;
        bool registered = false;
        int graceS = 0;
        State state = State::Waiting;
        qint64 deadlineMs = -1; // on the registry's monotonic clock
        QDateTime lastKick;
        QString note;
        QString why; // why it is missed or failed
        quint64 misses = 0;
        // The connection that last registered or kicked it, 0: none open;
        // held: it asked more than once over it (a one-shot command line
        // that closes after its answer loses nothing).
        quintptr connection = 0;
        int requestsOnConnection = 0;
        bool connectionLost = false;
    };

    // Who asks, as the system says.
    struct Caller {
        QString user;     // the system's key for the user
        QString userText; // "uid 1000 (alice)"
        QString userName; // "alice"
        bool administrator = false;
        quintptr connection = 0;
    };

    // A declared application: registered by its user at each start.
    struct Declaration {
        QString name;
        int timeoutS = 60;
        Action action = Action::Report;
        QString user; // the user's name; empty: any user who may register
        int graceS = 0;
    };

    enum class Outcome { Done, Invalid, NotPermitted, Refused };

    explicit AppRegistry(QObject *parent = nullptr);

    // The wall clock for people's texts; empty: the system's.
    void setClock(std::function<QDateTime()> clock);

    // The declared applications, from now: each one's grace starts now
    // (the program's start, or a reload for a new one).
    void setDeclarations(const QVector<Declaration> &declarations);

    Outcome registerApp(const Caller &caller, const QString &name, int timeoutS, Action action,
                        QString *message);
    Outcome unregisterApp(const Caller &caller, const QString &name, QString *message);
    Outcome kick(const Caller &caller, const QString &name, const QString &note, QString *message);
    Outcome extend(const Caller &caller, const QString &name, int seconds, QString *message);
    Outcome fail(const Caller &caller, const QString &name, const QString &reason,
                 QString *message);
    // The connection closed: its applications keep their deadlines.
    void connectionClosed(quintptr connection);

    QVector<AppWatch> apps() const { return watches; }
    // The applications for a client: name, state, its words, deadline...
    QJsonArray toJson() const;
    // "signage-player: up, deadline in 42 s"
    QString stateText(const AppWatch &app) const;

    // Whether any application's miss would withhold the heartbeat: the
    // heartbeat is judged at each tick then.
    bool judgesHeartbeat() const;
    // Why the withholding applications fail, joined; empty while none does.
    QString withholdingWhy() const;
    // A recovery step was taken: each withholding application that missed
    // or failed is pending, with a deadline one timeout from now. A kick (or
    // a registration) passes it, a deadline missed again fails it; until
    // then it neither passes nor fails.
    void restartWindow();
    // The withholding applications pending, by name.
    QStringList withholdingPending() const;

    // Entries separated by commas, each "name:timeout[:user[:action[:grace]]]"
    // (seconds; an empty part takes its default: 60 s, any user, report,
    // defaultGraceS). Entries that cannot be read are left out, each with a
    // line in problems.
    static QVector<Declaration> parseDeclarations(const QString &text, int defaultGraceS,
                                                  QStringList *problems);

    static bool isValidName(const QString &name);
    static QString actionName(Action action);
    static bool actionFromName(const QString &name, Action *action);
    static QString stateName(State state);

signals:
    // An application's state changed, or one came or went.
    void changed();
    // One line for the journal.
    void journalEvent(const QString &text);

private:
    int indexOf(const QString &name) const;
    // A registered application's index; -1, with the refusal's text, where none is.
    int registeredIndex(const QString &name, QString *message) const;
    bool mayTouch(const Caller &caller, const AppWatch &app, QString *message) const;
    qint64 nowMs() const { return clock.elapsed(); }
    QString clockText() const;
    void miss(AppWatch &app);
    void noteConnection(AppWatch &app, quintptr connection);
    void cameBack(AppWatch &app, const QString &how);
    void rearm();
    void expire();

    QVector<AppWatch> watches;
    QElapsedTimer clock;
    std::function<QDateTime()> wallClock;
    QTimer *deadlineTimer;
};
