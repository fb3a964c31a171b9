/*
 * Keeps a list of watched applications, each with a deadline that its kicks push forward, and
 * marks those that let it pass. Entries come from the configuration (setDeclarations) or from a
 * caller (registerApp); the other requests need a registered entry and must pass mayTouch(). One
 * single-shot timer serves the whole list: rearm() sets it to the nearest deadline and expire()
 * records what is due, so code that brings a deadline nearer must call rearm() afterwards. Entries
 * with the withhold action also feed withholdingWhy(), which restartWindow() empties by giving
 * them a new deadline to prove themselves.
 */
#include "core/checks/appregistry.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace
{
// Makes a caller's note or reason fit for the one-line journal texts: simplified() turns line
// breaks and runs of spaces into single spaces before the length is judged.
QString cut(const QString &text)
{
    QString plain = text.simplified();
    // The ellipsis counts towards the limit: a text one character too long loses its last two and
    // gains the ellipsis, which makes exactly maxNoteChars.
    if (plain.size() > AppRegistry::maxNoteChars)
        plain = plain.left(AppRegistry::maxNoteChars - 1) + QChar(0x2026);
    return plain;
}
} // namespace

AppRegistry::AppRegistry(QObject *parent) : QObject(parent), deadlineTimer(new QTimer(this))
{
    clock.start();
    deadlineTimer->setSingleShot(true);
    connect(deadlineTimer, &QTimer::timeout, this, &AppRegistry::expire);
}

// The wall clock supplies only the times people read (clockText() and lastKick); deadlines are
// reckoned with nowMs(). An empty function brings back the system's clock.
void AppRegistry::setClock(std::function<QDateTime()> now)
{
    wallClock = std::move(now);
}

QString AppRegistry::clockText() const
{
    const QDateTime now = wallClock ? wallClock() : QDateTime::currentDateTime();
    return now.toString(QStringLiteral("HH:mm"));
}

// The allowed characters leave out the comma and the colon that parseDeclarations() splits on, so
// a valid name can always be written in a declaration. The length limit in the pattern is separate
// from maxNameChars, which registerApp() quotes in its message, so change both together.
bool AppRegistry::isValidName(const QString &name)
{
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9._-]{1,48}$"));
    return allowed.match(name).hasMatch();
}

// Reads a comma-separated list, taking each entry by position, so a field left empty keeps its
// default: "backup:60::withhold:120" has a 60 s timeout, no user, the withhold action and 120 s of
// grace, while "backup" alone gets defaultGraceS. A bad entry is left out whole and described in
// problems, which may be null; the entries around it still count.
QVector<AppRegistry::Declaration>
AppRegistry::parseDeclarations(const QString &text, int defaultGraceS, QStringList *problems)
{
    QVector<Declaration> declared;
    const QStringList entries = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &entry : entries) {
        const QStringList parts = entry.trimmed().split(QLatin1Char(':'));
        // An entry of nothing but spaces and colons is passed over without a problem being noted.
        if (parts.join(QString()).trimmed().isEmpty())
            continue;
        Declaration app;
        app.name = parts.value(0).trimmed();
        app.graceS = defaultGraceS;
        bool ok = isValidName(app.name) && parts.size() <= 5;
        const QString timeout = parts.value(1).trimmed();
        // Once ok is false the later fields are not parsed, since toInt() would set it anew and
        // hide the earlier mistake.
        if (ok && !timeout.isEmpty()) {
            app.timeoutS = timeout.toInt(&ok);
            ok = ok && app.timeoutS >= minTimeoutS && app.timeoutS <= maxTimeoutS;
        }
        app.user = parts.value(2).trimmed();
        const QString action = parts.value(3).trimmed();
        if (ok && !action.isEmpty())
            ok = actionFromName(action, &app.action);
        const QString grace = parts.value(4).trimmed();
        if (ok && !grace.isEmpty()) {
            app.graceS = grace.toInt(&ok);
            ok = ok && app.graceS >= 0 && app.graceS <= maxTimeoutS;
        }
        // Of two entries with one name the first holds. Only accepted entries are compared, so a
        // correct entry may follow a faulty one of the same name.
        const bool twice =
            std::any_of(declared.cbegin(), declared.cend(),
                        [&app](const Declaration &other) { return other.name == app.name; });
        if (!ok || twice || declared.size() >= maxApps) {
            if (problems)
                *problems << QStringLiteral("\"%1\" is not name:timeout[:user[:action[:grace]]] "
                                            "with a name of A-Z a-z 0-9 . _ -, a timeout of %2 "
                                            "to %3 s and report or withhold, once, and at most "
                                            "%4 of them; left out")
                                 .arg(entry.trimmed())
                                 .arg(minTimeoutS)
                                 .arg(maxTimeoutS)
                                 .arg(maxApps);
            continue;
        }
        declared.append(app);
    }
    return declared;
}

QString AppRegistry::actionName(Action action)
{
    return action == Action::Withhold ? QStringLiteral("withhold") : QStringLiteral("report");
}

// Matches the exact lower-case words actionName() gives; for another text *action keeps its value.
bool AppRegistry::actionFromName(const QString &name, Action *action)
{
    if (name == QLatin1String("report"))
        *action = Action::Report;
    else if (name == QLatin1String("withhold"))
        *action = Action::Withhold;
    else
        return false;
    return true;
}

QString AppRegistry::stateName(State state)
{
    switch (state) {
    case State::Waiting:
        return QStringLiteral("waiting");
    case State::Up:
        return QStringLiteral("up");
    case State::Missed:
        return QStringLiteral("missed");
    case State::Pending:
        return QStringLiteral("pending");
    case State::Failed:
        break;
    }
    return QStringLiteral("failed");
}

// Brings the list in line with a new configuration without disturbing what runs: entries no longer
// declared are released first, which frees their places under maxApps, then each declaration is
// added or updated. Applying the same configuration again does not restart a grace period or a
// deadline.
void AppRegistry::setDeclarations(const QVector<Declaration> &declarations)
{
    // A declaration gone from the configuration leaves its application to
    // whoever registered it; one gone unregistered is forgotten.
    for (int i = watches.size() - 1; i >= 0; --i) {
        // The loop runs from the end because remove() shifts the later entries down; going forward
        // it would skip the one after each removal.
        AppWatch &app = watches[i];
        const bool still =
            std::any_of(declarations.cbegin(), declarations.cend(),
                        [&app](const Declaration &declared) { return declared.name == app.name; });
        if (app.declared && !still) {
            // The entry keeps the timeout and action it was declared with until its next
            // registerApp(), which may then set its own.
            app.declared = false;
            if (!app.registered)
                watches.remove(i);
        }
    }
    for (const Declaration &declared : declarations) {
        if (!isValidName(declared.name))
            continue;
        int index = indexOf(declared.name);
        if (index < 0) {
            if (watches.size() >= maxApps)
                continue;
            AppWatch app;
            app.name = declared.name;
            app.deadlineMs = nowMs() + qint64(declared.graceS) * 1000;
            watches.append(app);
            index = watches.size() - 1;
        }
        AppWatch &app = watches[index];
        // Read before the flag is set: the grace period starts only for an entry that was not
        // declared before, and an application already registered keeps its running deadline.
        const bool fresh = !app.declared;
        app.declared = true;
        // A timeout out of range is brought to the nearest limit here, whereas parseDeclarations()
        // rejects the entry.
        app.timeoutS = qBound(minTimeoutS, declared.timeoutS, maxTimeoutS);
        app.action = declared.action;
        app.graceS = declared.graceS;
        app.declaredUser = declared.user;
        if (fresh && !app.registered)
            app.deadlineMs = nowMs() + qint64(declared.graceS) * 1000;
    }
    rearm();
    emit changed();
}

int AppRegistry::indexOf(const QString &name) const
{
    for (int i = 0; i < watches.size(); ++i) {
        if (watches.at(i).name == name)
            return i;
    }
    return -1;
}

// Decides who may change an entry, and writes *message only when it refuses. An administrator
// always may. Before registration the user named in the declaration counts, compared with the
// caller's userName; with none named, anyone may claim the entry. After registration it is the
// registering caller's user that counts, compared with the caller's user.
bool AppRegistry::mayTouch(const Caller &caller, const AppWatch &app, QString *message) const
{
    if (caller.administrator)
        return true;
    if (!app.registered && !app.declaredUser.isEmpty()) {
        if (app.declaredUser == caller.userName)
            return true;
        *message = QStringLiteral("%1 is declared for user %2").arg(app.name, app.declaredUser);
        return false;
    }
    if (!app.registered || app.user == caller.user)
        return true;
    *message = QStringLiteral("%1 belongs to %2; only that user or an administrator may change it")
                   .arg(app.name, app.userText.isEmpty() ? app.user : app.userText);
    return false;
}

// Registers an application or renews its registration. All checks come before the first change, so
// a refused call leaves the list as it was; message must not be null. Outcome::Invalid is for bad
// arguments, NotPermitted for another user's entry and Refused for a full list.
AppRegistry::Outcome AppRegistry::registerApp(const Caller &caller, const QString &name,
                                              int timeoutS, Action action, QString *message)
{
    if (!isValidName(name)) {
        *message = QStringLiteral("an application's name is 1 to %1 of A-Z a-z 0-9 . _ -")
                       .arg(maxNameChars);
        return Outcome::Invalid;
    }
    if (timeoutS < minTimeoutS || timeoutS > maxTimeoutS) {
        *message =
            QStringLiteral("a timeout runs from %1 to %2 s").arg(minTimeoutS).arg(maxTimeoutS);
        return Outcome::Invalid;
    }
    int index = indexOf(name);
    if (index >= 0 && !mayTouch(caller, watches.at(index), message))
        return Outcome::NotPermitted;
    if (index < 0) {
        if (watches.size() >= maxApps) {
            *message = QStringLiteral("%1 applications are registered already").arg(maxApps);
            return Outcome::Refused;
        }
        AppWatch app;
        app.name = name;
        watches.append(app);
        index = watches.size() - 1;
    }
    AppWatch &app = watches[index];
    // Must be read before registered is set. An application that registers again while up only
    // gets a new deadline, with no second journal entry.
    const bool wasUp = app.registered && app.state == State::Up;
    app.registered = true;
    // What the configuration declares holds: its user cannot make a miss
    // cost less by registering with other words.
    if (!app.declared) {
        app.timeoutS = timeoutS;
        app.action = action;
    }
    // Ownership follows the latest registration: when an administrator registers another user's
    // application, mayTouch() turns that user away from then on.
    app.user = caller.user;
    app.userText = caller.userText;
    noteConnection(app, caller.connection);
    // Set outright, not as the later of two as in kick(): registering again with a 30 s timeout
    // cuts a deadline extended to 600 s back to 30 s.
    app.deadlineMs = nowMs() + qint64(app.timeoutS) * 1000;
    if (!wasUp) {
        app.state = State::Up;
        app.why.clear();
        emit journalEvent(QStringLiteral("Application %1 registered by %2: timeout %3 s, action %4")
                              .arg(name, caller.userText)
                              .arg(app.timeoutS)
                              .arg(actionName(app.action)));
    }
    rearm();
    emit changed();
    return Outcome::Done;
}

AppRegistry::Outcome AppRegistry::unregisterApp(const Caller &caller, const QString &name,
                                                QString *message)
{
    // The entry is looked up before permission is checked, so an unknown or merely declared name
    // gives Refused to any caller.
    const int index = registeredIndex(name, message);
    if (index < 0)
        return Outcome::Refused;
    AppWatch &app = watches[index];
    if (!mayTouch(caller, app, message))
        return Outcome::NotPermitted;
    if (app.declared) {
        // The configuration wants it alive: it waits for its next
        // registration for one timeout.
        app.registered = false;
        // With registered false, mayTouch() goes by the declared user again, and a deadline that
        // passes in this state counts as a miss like any other.
        app.state = State::Waiting;
        app.deadlineMs = nowMs() + qint64(app.timeoutS) * 1000;
    } else {
        watches.remove(index);
    }
    emit journalEvent(
        QStringLiteral("Application %1 unregistered by %2").arg(name, caller.userText));
    rearm();
    emit changed();
    return Outcome::Done;
}

// Unlike indexOf(), this treats an entry that is declared but not yet registered as absent, so
// kick(), extend(), fail() and unregisterApp() cannot act on it.
int AppRegistry::registeredIndex(const QString &name, QString *message) const
{
    const int index = indexOf(name);
    if (index >= 0 && watches.at(index).registered)
        return index;
    *message = QStringLiteral("no application %1 is registered").arg(name);
    return -1;
}

// Proves the application alive: moves its deadline, records the time and the note, and brings it
// back up from a miss, a failure or the pending state.
AppRegistry::Outcome AppRegistry::kick(const Caller &caller, const QString &name,
                                       const QString &note, QString *message)
{
    const int index = registeredIndex(name, message);
    if (index < 0)
        return Outcome::Refused;
    AppWatch &app = watches[index];
    if (!mayTouch(caller, app, message))
        return Outcome::NotPermitted;
    // A kick never shortens an extension: with a 30 s timeout and a deadline still 500 s off, it
    // stays at 500 s. After a miss the deadline is -1, so the full timeout applies.
    app.deadlineMs = qMax(app.deadlineMs, nowMs() + qint64(app.timeoutS) * 1000);
    app.lastKick = wallClock ? wallClock() : QDateTime::currentDateTime();
    // A null note means none was given and keeps the last one; an empty but non-null note clears
    // it.
    if (!note.isNull())
        app.note = cut(note);
    noteConnection(app, caller.connection);
    if (app.state != State::Up)
        cameBack(app, QStringLiteral("kicked"));
    rearm();
    // For the last kick's time; cheap, and kicks are limited per connection.
    emit changed();
    return Outcome::Done;
}

// Asks for more time without changing the timeout, so later kicks count with the usual one. With
// 20 s left, extending by 10 changes nothing and extending by 120 gives 120, not 140. Like a kick
// it brings a missed or failed application back up, but lastKick and the note stay.
AppRegistry::Outcome AppRegistry::extend(const Caller &caller, const QString &name, int seconds,
                                         QString *message)
{
    const int index = registeredIndex(name, message);
    if (index < 0)
        return Outcome::Refused;
    if (seconds < 1 || seconds > maxTimeoutS) {
        *message = QStringLiteral("an extension runs from 1 to %1 s").arg(maxTimeoutS);
        return Outcome::Invalid;
    }
    AppWatch &app = watches[index];
    if (!mayTouch(caller, app, message))
        return Outcome::NotPermitted;
    // Bounded: a deadline never lies more than the longest timeout ahead.
    app.deadlineMs = qMin(qMax(app.deadlineMs, nowMs() + qint64(seconds) * 1000),
                          nowMs() + qint64(maxTimeoutS) * 1000);
    noteConnection(app, caller.connection);
    if (app.state != State::Up)
        cameBack(app, QStringLiteral("extended"));
    rearm();
    emit changed();
    return Outcome::Done;
}

// Lets an application report its own failure without waiting for a deadline. The deadline is left
// as it is; expire() discards it when it comes due.
AppRegistry::Outcome AppRegistry::fail(const Caller &caller, const QString &name,
                                       const QString &reason, QString *message)
{
    const int index = registeredIndex(name, message);
    if (index < 0)
        return Outcome::Refused;
    AppWatch &app = watches[index];
    if (!mayTouch(caller, app, message))
        return Outcome::NotPermitted;
    const QString said = cut(reason);
    app.why = said.isEmpty() ? QStringLiteral("%1 failed at %2").arg(name, clockText())
                             : QStringLiteral("%1 failed at %2: %3").arg(name, clockText(), said);
    // Repeated reports count as one failure until the application is up again or restartWindow()
    // makes it pending.
    if (app.state != State::Failed) {
        app.state = State::Failed;
        ++app.misses;
        emit journalEvent(QStringLiteral("Application %1").arg(app.why));
        emit changed();
    }
    return Outcome::Done;
}

// Notes that a client's connection has gone. This is no miss: the state stays up and the deadline
// runs on, so the application may reconnect in time and kick.
void AppRegistry::connectionClosed(quintptr connection)
{
    bool any = false;
    for (AppWatch &app : watches) {
        // Zero stands for no connection, so it must not match the entries that have none.
        if (connection == 0 || app.connection != connection)
            continue;
        app.connection = 0;
        // More than one request on a connection shows that the application meant to hold it open.
        // Registering and kicking over one connection makes 2, and its closing is noted; a client
        // that connects anew for each kick stays at 1 and may close without a word.
        if (app.registered && app.state == State::Up && app.requestsOnConnection > 1) {
            app.connectionLost = true;
            any = true;
            // The flag has to be set before this, since stateText() reads it to say "connection
            // lost".
            emit journalEvent(QStringLiteral("Application %1: %2").arg(app.name, stateText(app)));
        }
    }
    if (any)
        emit changed();
}

// Counts the requests in a row over one connection, for connectionClosed(): the same connection
// adds one, another starts again at 1. A request also shows that contact is back, which clears the
// lost mark.
void AppRegistry::noteConnection(AppWatch &app, quintptr connection)
{
    app.requestsOnConnection = app.connection == connection ? app.requestsOnConnection + 1 : 1;
    app.connection = connection;
    app.connectionLost = false;
}

void AppRegistry::cameBack(AppWatch &app, const QString &how)
{
    // Taken before the state is overwritten, since it decides whether the return goes into the
    // journal.
    const bool after =
        app.state == State::Missed || app.state == State::Failed || app.state == State::Pending;
    app.state = State::Up;
    app.why.clear();
    if (after)
        emit journalEvent(QStringLiteral("Application %1 %2 again").arg(app.name, how));
    emit changed();
}

// Records a deadline that passed. It neither sets the timer nor emits changed(); expire() does
// both once for all the entries due together.
void AppRegistry::miss(AppWatch &app)
{
    ++app.misses;
    if (app.state == State::Waiting) {
        app.why = QStringLiteral("%1 did not register within its %2 s grace, by %3")
                      .arg(app.name)
                      .arg(app.registered ? app.timeoutS : app.graceS)
                      .arg(clockText());
    } else {
        app.why = QStringLiteral("%1 missed its %2 s deadline at %3")
                      .arg(app.name)
                      .arg(app.timeoutS)
                      .arg(clockText());
        app.why += app.note.isEmpty() ? QStringLiteral("; no note")
                                      : QStringLiteral("; last note '%1'").arg(app.note);
    }
    // Comes after the text is built, because the wording depends on whether the application was
    // still waiting.
    app.state = State::Missed;
    // No deadline runs while missed, so one silence counts once, however long it lasts.
    app.deadlineMs = -1;
    emit journalEvent(
        QStringLiteral("Application %1 (action %2)").arg(app.why, actionName(app.action)));
}

// Handles every deadline due at one reading of the clock. A timer that fires early does no harm:
// nothing is due and rearm() sets it again.
void AppRegistry::expire()
{
    const qint64 now = nowMs();
    bool any = false;
    for (AppWatch &app : watches) {
        if (app.deadlineMs < 0 || app.deadlineMs > now)
            continue;
        if (app.state == State::Up || app.state == State::Waiting || app.state == State::Pending) {
            miss(app);
            any = true;
        } else {
            // A failed application still carries the deadline it had when it failed; dropping it
            // here avoids counting a miss on top of the failure.
            app.deadlineMs = -1;
        }
    }
    rearm();
    if (any)
        emit changed();
}

// Sets the timer to the earliest deadline of an entry that can still miss one, or stops it when
// there is none. Missed and failed entries are left out, as no deadline can change them.
void AppRegistry::rearm()
{
    qint64 next = std::numeric_limits<qint64>::max();
    for (const AppWatch &app : watches) {
        if (app.deadlineMs >= 0 &&
            (app.state == State::Up || app.state == State::Waiting || app.state == State::Pending))
            next = qMin(next, app.deadlineMs);
    }
    if (next == std::numeric_limits<qint64>::max()) {
        deadlineTimer->stop();
        return;
    }
    // A deadline already past gives 0 and fires at the next turn of the event loop. The upper
    // bound keeps the milliseconds within the timer's int.
    deadlineTimer->start(int(qBound<qint64>(0, next - nowMs(), std::numeric_limits<int>::max())));
}

// Describes an entry for the JSON list and the journal; a missed or failed one is described by the
// reason stored in why.
QString AppRegistry::stateText(const AppWatch &app) const
{
    const qint64 left = app.deadlineMs < 0 ? -1 : qMax<qint64>(0, app.deadlineMs - nowMs());
    // Rounded up so that time left never shows as 0: 1 ms gives 1 s and 1500 ms gives 2 s. The -1
    // of no deadline comes to 0.
    const QString in = QStringLiteral("deadline in %1 s").arg((left + 999) / 1000);
    switch (app.state) {
    case State::Waiting:
        return QStringLiteral("not registered yet, %1").arg(in);
    case State::Up:
        return app.connectionLost ? QStringLiteral("connection lost, %1").arg(in)
                                  : QStringLiteral("up, %1").arg(in);
    case State::Pending:
        return QStringLiteral("pending after a recovery step, %1").arg(in);
    case State::Missed:
    case State::Failed:
        break;
    }
    return app.why;
}

// The seconds in each text are reckoned at the time of the call. lastKick is null until the first
// kick, and registering alone does not set it.
QJsonArray AppRegistry::toJson() const
{
    QJsonArray list;
    for (const AppWatch &app : watches) {
        QJsonObject entry{
            {QStringLiteral("name"), app.name},
            {QStringLiteral("state"), stateName(app.state)},
            {QStringLiteral("text"), stateText(app)},
            {QStringLiteral("timeout"), app.timeoutS},
            {QStringLiteral("action"), actionName(app.action)},
            {QStringLiteral("user"), app.userText.isEmpty() ? app.user : app.userText},
            {QStringLiteral("declared"), app.declared},
            {QStringLiteral("connected"), app.connection != 0},
            {QStringLiteral("misses"), double(app.misses)},
            {QStringLiteral("note"), app.note},
            {QStringLiteral("lastKick"), app.lastKick.isValid()
                                             ? QJsonValue(app.lastKick.toString(Qt::ISODateWithMs))
                                             : QJsonValue(QJsonValue::Null)},
        };
        list.append(entry);
    }
    return list;
}

// Gives withholding applications that missed or failed one full timeout to show themselves after a
// recovery step. As pending they drop out of withholdingWhy() and appear in withholdingPending();
// a new miss puts them back. Those that only report keep their state.
void AppRegistry::restartWindow()
{
    bool any = false;
    for (AppWatch &app : watches) {
        if (app.action != Action::Withhold ||
            (app.state != State::Missed && app.state != State::Failed))
            continue;
        app.state = State::Pending;
        app.deadlineMs = nowMs() + qint64(app.timeoutS) * 1000;
        any = true;
        emit journalEvent(QStringLiteral("Application %1 is judged afresh after the recovery "
                                         "step: a kick within %2 s passes, a miss fails")
                              .arg(app.name)
                              .arg(app.timeoutS));
    }
    if (!any)
        return;
    rearm();
    emit changed();
}

QStringList AppRegistry::withholdingPending() const
{
    QStringList pending;
    for (const AppWatch &app : watches) {
        if (app.action == Action::Withhold && app.state == State::Pending)
            pending << app.name;
    }
    return pending;
}

// Goes by the action alone, whatever the state: one withholding application that is up is enough.
bool AppRegistry::judgesHeartbeat() const
{
    return std::any_of(watches.cbegin(), watches.cend(),
                       [](const AppWatch &app) { return app.action == Action::Withhold; });
}

// Joins the reasons of the withholding applications now missed or failed, in list order; empty
// when there are none. Pending ones are left out until their new deadline passes.
QString AppRegistry::withholdingWhy() const
{
    QStringList whys;
    for (const AppWatch &app : watches) {
        if (app.action == Action::Withhold &&
            (app.state == State::Missed || app.state == State::Failed))
            whys << app.why;
    }
    return whys.join(QStringLiteral("; "));
}
