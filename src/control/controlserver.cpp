/*
 * Serves the control endpoint: it admits clients, decodes their lines and replies, and leaves
 * carrying out a command to the handlers of its signals. A line passes from handleLine() to
 * handleRequest(), which answers queries itself and hands the rest to handleCommand(), handleApp()
 * or handleCheck(). These check the request, clear the shared answer members, emit a signal and
 * then read what its handler left through refuseCommand(), answerWith() or deferAnswer(). Such
 * handlers must therefore run directly, before the emit returns. Changes of status and new events
 * are pushed to subscribers as they come.
 */
#include "control/controlserver.h"

#include "control/controlconnection.h"
#include "control/controlendpointrights.h"
#include "control/controlpeer.h"

#include <QJsonArray>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
const int defaultEventCount = 10;
// Replies to a line that named no id carry none.
const QJsonValue noId(QJsonValue::Undefined);
// A journal line longer than this is cut: an "events" reply stays bounded.
const int maxEventLineChars = 1000;

// Gives an empty string on success, else the text for the client. With a range of 1 to 9, a
// "minutes" of 12, of 2.5 or left out all give the same text, and value keeps what it held.
QString intArgument(const QJsonObject &request, const char *key, int low, int high, int *value)
{
    if (ControlProtocol::intIn(request.value(QLatin1String(key)), low, high, value))
        return QString();
    return QStringLiteral("\"%1\" must be a whole number from %2 to %3")
        .arg(QLatin1String(key))
        .arg(low)
        .arg(high);
}

QString cutForJournal(const QString &text)
{
    if (text.size() <= ControlServer::maxRefusedCommandChars)
        return text;
    // One character less than the bound, since the ellipsis takes the last place.
    return text.left(ControlServer::maxRefusedCommandChars - 1) + QChar(0x2026);
}

QString channelArgument(const QJsonObject &request, int *channel)
{
    if (ControlProtocol::intIn(request.value(QStringLiteral("channel")),
                               ControlProtocol::firstChannel, ControlProtocol::lastChannel,
                               channel))
        return QString();
    return QStringLiteral("\"channel\" must be %1 or %2")
        .arg(ControlProtocol::firstChannel)
        .arg(ControlProtocol::lastChannel);
}
} // namespace

ControlServer::ControlServer(QObject *parent)
    : QObject(parent), server(new QLocalServer(this)), idleSweep(new QTimer(this)),
      refusalWindow(new QTimer(this)), classify([this](qintptr descriptor) {
          // Reads commandGroup at each call, so a group set after construction still counts for
          // later connections.
          return ControlPeer::standingOf(descriptor, commandGroup);
      })
{
    // Registered so that these types can also travel through queued signal connections.
    qRegisterMetaType<ControlStatus>();
    qRegisterMetaType<SettingsChange>();
    qRegisterMetaType<ControlProtocol::PulseWidth>();
    qRegisterMetaType<AppRequest>();
    qRegisterMetaType<CheckRequest>();
    server->setMaxPendingConnections(maxClients);
    connect(server, &QLocalServer::newConnection, this, &ControlServer::acceptConnections);
    // An idle connection is closed between one and one and a quarter bounds.
    idleSweep->setInterval(idleMs / 4);
    connect(idleSweep, &QTimer::timeout, this, &ControlServer::closeIdleConnections);
    // Started by the first refusal that finds no window running, in reportRefusal(), not by a
    // steady tick.
    refusalWindow->setSingleShot(true);
    refusalWindow->setInterval(refusalWindowMs);
    connect(refusalWindow, &QTimer::timeout, this, &ControlServer::tellFoldedRefusals);
}

ControlServer::~ControlServer()
{
    close();
}

void ControlServer::setOwner(const QString &programName, const QString &feederName)
{
    program = programName;
    feeder = feederName;
}

void ControlServer::setCommandGroup(const QString &group)
{
    // Reaches connections whose peer has not been looked up yet; one that already made its
    // ControlPeer keeps the answer it got.
    commandGroup = group;
}

void ControlServer::setAppGroup(const QString &group)
{
    appGroup = group;
}

void ControlServer::setLimits(const ControlAdmission::Limits &limits)
{
    admission.setLimits(limits);
}

void ControlServer::setPeerClassifier(
    const std::function<ControlAdmission::Peer(qintptr descriptor)> &classifier)
{
    classify = classifier;
}

void ControlServer::setIdleTimeout(int ms)
{
    idleMs = ms;
    // Below 4 ms the division gives 0, and a timer of 0 would fire on every pass of the event
    // loop.
    idleSweep->setInterval(qMax(1, ms / 4));
}

void ControlServer::setRefusalWindow(int ms)
{
    refusalWindow->setInterval(ms);
}

bool ControlServer::listen(const QString &endpoint, ControlEndpoint::Scope scope, QString *error)
{
    // Closed before the probe below, which would otherwise reach this very server and report it as
    // another owner.
    close();
    stopping = false;
    if (!ControlEndpoint::prepareFolder(endpoint, scope, error))
        return false;
    // A local connect is answered at once: either an owner listens, or the
    // socket is a leftover of one that is gone.
    QLocalSocket probe;
    probe.connectToServer(endpoint);
    if (probe.waitForConnected(500)) {
        *error = QStringLiteral("another owner answers at %1").arg(endpoint);
        return false;
    }
    // Done after the probe has found nobody answering: removing the name earlier could take a
    // running owner's socket away. A socket file left behind would make listen() fail on Unix.
    QLocalServer::removeServer(endpoint);
    const ControlEndpointRights rights(endpoint, scope);
    if (!rights.isValid()) {
        *error = QStringLiteral("cannot listen at %1: %2").arg(endpoint, rights.errorString());
        return false;
    }
    // The options take effect when listening starts, so they are set before it.
    server->setSocketOptions(rights.socketOptions());
    if (!server->listen(endpoint)) {
        *error = QStringLiteral("cannot listen at %1: %2").arg(endpoint, server->errorString());
        return false;
    }
    listeningAt = endpoint;
    idleSweep->start();
    return true;
}

void ControlServer::stopListening()
{
    // Clients already connected stay, and can still read the status and the events. From here on
    // stopping makes their commands refused, until listen() clears it.
    if (server->isListening())
        server->close();
    stopping = true;
}

void ControlServer::close()
{
    // Told first, since the window that would report them is stopped here.
    tellFoldedRefusals();
    if (server->isListening())
        server->close();
    idleSweep->stop();
    listeningAt.clear();
    const QList<ControlConnection *> open = connections;
    for (ControlConnection *client : open) {
        // Closed by the owner, not dropped for what the client did: what it
        // was sent last (the owner's stop) still reaches it.
        disconnect(client, nullptr, this, nullptr);
        client->finish();
    }
    connections.clear();
    // With their signals disconnected, the closed() handlers that give back each slot no longer
    // run. The list and the admission are therefore reset together, keeping the limits.
    admission = ControlAdmission(admission.limits());
}

bool ControlServer::isListening() const
{
    return server->isListening();
}

void ControlServer::refuseCommand(const QString &reason)
{
    refuseCommandAs(ControlProtocol::refusedError, reason);
}

void ControlServer::refuseCommandAs(const char *code, const QString &reason)
{
    // Only notes the refusal. The method that emitted the signal sends the error once the emit
    // returns, so a call made outside such a signal reaches no client and is cleared by the next
    // command.
    refusing = true;
    refusal = reason;
    refusalCode = code;
}

void ControlServer::answerWith(const QJsonObject &fields)
{
    // Adds to earlier calls, and a repeated key takes the later value. handleApp() and
    // handleCheck() put the fields into their ok reply; handleCommand() does not read them.
    for (auto field = fields.begin(); field != fields.end(); ++field)
        answerFields.insert(field.key(), field.value());
}

int ControlServer::deferAnswer()
{
    // Zero in deferring means that nothing was deferred, hence the increment before use. The
    // method that emitted the signal files the request under this token after the handler returns.
    deferring = ++lastToken;
    return deferring;
}

void ControlServer::answerDeferred(int token, const QString &refusalReason,
                                   const QJsonObject &fields)
{
    // The entry exists only once the emit that asked for the token has returned. An answer given
    // earlier, from inside the handler, finds nothing and is lost, and the client is left waiting.
    // A second answer to the same token is ignored as well.
    const auto found = deferred.find(token);
    if (found == deferred.end())
        return;
    const Deferred answer = found.value();
    // Removed whether or not the client is still there, so that an entry does not outlive its
    // answer.
    deferred.erase(found);
    if (!answer.client || !answer.client->isOpen())
        return;
    if (!refusalReason.isEmpty()) {
        sendError(answer.client, answer.id, answer.request, ControlProtocol::refusedError,
                  refusalReason);
        return;
    }
    sendOk(answer.client, answer.id, answer.request, fields);
}

void ControlServer::setStatus(const ControlStatus &status)
{
    current = status;
    const QJsonObject json = status.toJson();
    // Compared as JSON, so subscribers hear of a change only when it alters what they would be
    // sent. The new status itself is kept in either case.
    if (json == currentJson)
        return;
    currentJson = json;
    const QJsonObject message = statusMessage();
    // A copy, here and in the other loops that send: send() may drop a client, whose closed()
    // handler takes it out of connections. The pointers in the copy stay valid meanwhile, as a
    // connection deletes itself later.
    const QList<ControlConnection *> open = connections;
    for (ControlConnection *client : open) {
        if (client->subscribed)
            client->send(message);
    }
}

bool ControlServer::hasSubscribers() const
{
    return std::any_of(connections.cbegin(), connections.cend(),
                       [](const ControlConnection *client) { return client->subscribed; });
}

void ControlServer::addEvent(const QString &line)
{
    events.append(line.left(maxEventLineChars));
    // Cuts from the front, so the oldest lines go first.
    if (events.size() > keptEvents)
        events.erase(events.begin(), events.begin() + (events.size() - keptEvents));
    // Sends the line as it was stored, cut to its bound, so a subscriber sees the same text that
    // an "events" reply gives later.
    const QJsonObject message{{QStringLiteral("type"), QStringLiteral("event")},
                              {QStringLiteral("line"), events.constLast()}};
    const QList<ControlConnection *> open = connections;
    for (ControlConnection *client : open) {
        if (client->subscribed)
            client->send(message);
    }
}

void ControlServer::setRecentEvents(const QStringList &lines)
{
    events.clear();
    // Keeps the newest lines. With fewer than keptEvents the start would be negative, so it is
    // held at 0. Nothing is sent to subscribers, unlike addEvent().
    for (const QString &line : lines.mid(qMax(0, lines.size() - keptEvents)))
        events.append(line.left(maxEventLineChars));
}

void ControlServer::reportFirmware(const QString &version)
{
    const QJsonObject message{{QStringLiteral("type"), QStringLiteral("firmware")},
                              {QStringLiteral("version"), version}};
    const QList<ControlConnection *> open = connections;
    for (ControlConnection *client : open) {
        if (client->subscribed || client->firmwareAsked) {
            // One request earns one answer: a client that asked without subscribing gets this
            // version and no later one. Clearing the mark also ends its exemption in
            // closeIdleConnections().
            client->firmwareAsked = false;
            client->send(message);
        }
    }
}

void ControlServer::acceptConnections()
{
    while (server->hasPendingConnections()) {
        QLocalSocket *socket = server->nextPendingConnection();
        const ControlAdmission::Peer peer = classify(socket->socketDescriptor());
        auto *client = new ControlConnection(socket, this);
        QString refusal;
        // A refused client never enters connections and holds no slot, so there is none to
        // release. It gets the error in place of a greeting, and finish() lets that be written
        // before the connection deletes itself.
        if (!admission.admit(peer, &refusal)) {
            client->send(
                {{QStringLiteral("type"), QStringLiteral("error")},
                 {QStringLiteral("code"), QLatin1String(ControlProtocol::tooManyClientsError)},
                 {QStringLiteral("message"), refusal}});
            client->finish();
            continue;
        }
        client->admission = peer;
        connections.append(client);
        connect(client, &ControlConnection::closed, this, [this, client] {
            // The slot goes back only if the client was still listed, so it cannot be released
            // twice.
            if (connections.removeOne(client))
                admission.release(client->admission);
            // The same number that handleApp() puts into app.connection, so a handler can match
            // the two. It identifies the connection and is not meant to be turned back into a
            // pointer.
            emit appConnectionClosed(quintptr(client));
        });
        connect(client, &ControlConnection::dropped, this, &ControlServer::clientDropped);
        connect(client, &ControlConnection::lineReceived, this,
                [this, client](const QByteArray &line) { handleLine(client, line); });
        connect(client, &ControlConnection::lineTooLong, this, [this, client] {
            sendError(client, noId, QString(), ControlProtocol::tooLongError,
                      QStringLiteral("a request may be at most %1 bytes long")
                          .arg(ControlProtocol::maxRequestBytes));
        });
        // Sent after the signals are connected, so that a client dropped during this very send()
        // is still reported and taken off the list.
        client->send(greeting());
    }
}

void ControlServer::closeIdleConnections()
{
    const QList<ControlConnection *> open = connections;
    for (ControlConnection *client : open) {
        // A subscriber is idle only when it stops reading what it is sent;
        // a client waiting for an answer is not idle at all.
        const bool idle = client->subscribed ? client->outputStalledFor() > idleMs
                                             : client->sinceLastRequest() > idleMs;
        // Covers both kinds of late answer: a firmware version still to come from
        // reportFirmware(), and a command whose token has not been answered.
        const bool waiting =
            client->firmwareAsked ||
            std::any_of(deferred.cbegin(), deferred.cend(),
                        [client](const Deferred &answer) { return answer.client == client; });
        if (!idle || waiting)
            continue;
        // An idle subscriber always ends here, because its idle test above is this same one. Only
        // a client that reads but asks nothing gets the message below.
        if (client->outputStalledFor() > idleMs) {
            // Nothing more can be said to a client that does not read.
            client->drop(QStringLiteral("it read nothing of what it was sent for %1 s")
                             .arg(idleMs / 1000.0));
            continue;
        }
        sendError(client, noId, QString(), ControlProtocol::idleError,
                  QStringLiteral("closed after %1 s without a request").arg(idleMs / 1000.0));
        client->finish();
    }
}

void ControlServer::reportRefusal(ControlConnection *client, const QString &command,
                                  const QString &peer, const QString &reason)
{
    // Counted under the user and not the connection, so connecting again does not start a new
    // count. If three were reported in full, five refusals within a window would give three
    // signals here and a later one that tells of two.
    Refusals &counted = refusals[client->admission.user];
    counted.who = client->admission.who;
    if (counted.reported < reportedRefusals) {
        ++counted.reported;
        emit commandRefused(cutForJournal(command), peer, reason);
    } else {
        ++counted.folded;
    }
    // A running window is not restarted, so a steady stream of refusals cannot put off the folded
    // count.
    if (!refusalWindow->isActive())
        refusalWindow->start();
}

void ControlServer::tellFoldedRefusals()
{
    refusalWindow->stop();
    // Copied and cleared before the signals go out, so that a refusal noted by one of their
    // handlers counts toward a new window.
    const QHash<QString, Refusals> told = refusals;
    refusals.clear();
    for (const Refusals &counted : told) {
        if (counted.folded > 0)
            emit refusalsFolded(counted.folded, counted.who);
    }
}

void ControlServer::handleLine(ControlConnection *client, const QByteArray &line)
{
    // Blank lines get no reply, a lone "\r" included. They still restart the connection's idle
    // clock, which readAvailable() does before the line comes here.
    if (line.trimmed().isEmpty())
        return;
    QJsonObject request;
    QString error;
    if (!ControlProtocol::decode(line, &request, &error)) {
        // An undecodable line yields no id to return, so the error carries neither an id nor a
        // request name.
        sendError(client, noId, QString(), ControlProtocol::malformedError, error);
        return;
    }
    handleRequest(client, request);
}

void ControlServer::handleRequest(ControlConnection *client, const QJsonObject &request)
{
    // Returned in the reply as it came, of whatever JSON type, and left out when the request had
    // none.
    const QJsonValue id = request.value(QStringLiteral("id"));
    const QJsonValue nameValue = request.value(QStringLiteral("request"));
    if (!nameValue.isString()) {
        sendError(client, id, QString(), ControlProtocol::malformedError,
                  QStringLiteral("a request names itself in \"request\""));
        return;
    }
    const QString name = nameValue.toString();
    if (name == QLatin1String("hello")) {
        const QJsonValue version = request.value(QStringLiteral("protocol"));
        // A missing or non-numeric version becomes -1, which isSpoken() refuses; 2.5 fails the
        // comparison with its floor. The accepted version is not stored, so later requests are
        // handled alike whichever was named, and also without a hello.
        const double asked = version.toDouble(-1);
        if (asked != std::floor(asked) || !ControlProtocol::isSpoken(int(asked))) {
            sendError(client, id, name, ControlProtocol::protocolVersionError,
                      QStringLiteral("this owner speaks control protocol versions %1 to %2, not %3")
                          .arg(ControlProtocol::version)
                          .arg(ControlProtocol::latestVersion)
                          .arg(version.isDouble() ? QString::number(version.toDouble())
                                                  : QStringLiteral("(none given)")));
            client->finish();
            return;
        }
        sendOk(client, id, name,
               {{QStringLiteral("mayCommand"), client->peer(commandGroup, appGroup).mayCommand()}});
    } else if (name == QLatin1String("status")) {
        // Emitted before the message is built, so that a handler that calls setStatus() directly
        // gets its fresh values into this reply.
        emit statusWanted();
        QJsonObject message = statusMessage();
        if (!id.isUndefined())
            message.insert(QStringLiteral("id"), id);
        client->send(message);
    } else if (name == QLatin1String("subscribe")) {
        // Without "events", or with 0, a subscriber gets no past lines, only those that come
        // later.
        int count = 0;
        if (request.contains(QStringLiteral("events"))) {
            const QString problem = intArgument(request, "events", 0, keptEvents, &count);
            if (!problem.isEmpty()) {
                sendError(client, id, name, ControlProtocol::invalidArgumentError, problem);
                return;
            }
        }
        // Set before the status is asked for, so no change falls between the two. If the handler
        // of statusWanted() changes the status, the client may see a status message ahead of the
        // ok.
        client->subscribed = true;
        emit statusWanted();
        sendOk(client, id, name);
        // Sent without the id, which the ok above has already answered.
        if (count > 0)
            sendEvents(client, noId, count);
        // Sent in any case, since setStatus() stays silent when nothing changed and the subscriber
        // needs a state to start from.
        client->send(statusMessage());
    } else if (name == QLatin1String("unsubscribe")) {
        client->subscribed = false;
        sendOk(client, id, name);
    } else if (name == QLatin1String("events")) {
        // Holds when "count" is left out; a "count" that is present but wrong is an error and does
        // not fall back to this.
        int count = defaultEventCount;
        if (request.contains(QStringLiteral("count"))) {
            const QString problem = intArgument(request, "count", 1, keptEvents, &count);
            if (!problem.isEmpty()) {
                sendError(client, id, name, ControlProtocol::invalidArgumentError, problem);
                return;
            }
        }
        sendEvents(client, id, count);
    } else if (AppRequest::isAppRequest(name)) {
        handleApp(client, name, request, id);
    } else if (CheckRequest::isCheckRequest(name)) {
        // These two families are sorted out by name first, so handleCommand() sees only what
        // neither claims, and its false means that the name is unknown.
        handleCheck(client, name, request, id);
    } else if (!handleCommand(client, name, request, id)) {
        sendError(client, id, name, ControlProtocol::unknownRequestError,
                  QStringLiteral("no request is called \"%1\"").arg(name));
    }
}

bool ControlServer::handleCommand(ControlConnection *client, const QString &name,
                                  const QJsonObject &request, const QJsonValue &id)
{
    // Each command: its arguments checked first, then what carries it out.
    QString problem;
    QString command = name;
    // Filled in by the branch for the name and run only after every check below has passed, so no
    // branch may emit its signal itself.
    std::function<void()> fire;
    int number = 0;
    if (name == QLatin1String("period")) {
        problem = intArgument(request, "minutes", ControlProtocol::minPeriodMinutes,
                              ControlProtocol::maxPeriodMinutes, &number);
        // The text for the journal. After a bad argument it holds a number of no meaning, but the
        // method returns before using it.
        command += QStringLiteral(" %1").arg(number);
        fire = [this, number] { emit periodRequested(number); };
    } else if (name == QLatin1String("set") || name == QLatin1String("release")) {
        problem = channelArgument(request, &number);
        command += QStringLiteral(" %1").arg(number);
        const bool set = name == QLatin1String("set");
        fire = [this, number, set] { emit channelRequested(number, set); };
    } else if (name == QLatin1String("pulse")) {
        problem = channelArgument(request, &number);
        ControlProtocol::PulseWidth width = ControlProtocol::PulseWidth::Reset;
        // The width is looked at only when the channel was right, so that the first problem is the
        // one reported. A missing width reads as an empty string and is refused.
        if (problem.isEmpty() && !ControlProtocol::pulseWidthFromName(
                                     request.value(QStringLiteral("width")).toString(), &width))
            problem = QStringLiteral("\"width\" must be \"reset\" or \"power\"");
        command += QStringLiteral(" %1 %2").arg(number).arg(ControlProtocol::pulseWidthName(width));
        fire = [this, number, width] { emit pulseRequested(number, width); };
    } else if (name == QLatin1String("test")) {
        problem = intArgument(request, "number", ControlProtocol::firstSelfTest,
                              ControlProtocol::lastSelfTest, &number);
        command += QStringLiteral(" %1").arg(number);
        fire = [this, number] { emit selfTestRequested(number); };
    } else if (name == QLatin1String("pause") || name == QLatin1String("resume")) {
        const bool pause = name == QLatin1String("pause");
        fire = [this, pause] { emit pauseRequested(pause); };
    } else if (name == QLatin1String("firmware")) {
        fire = [this, client] {
            // Set before the signal, so that a handler that calls reportFirmware() directly
            // already finds this client waiting.
            client->firmwareAsked = true;
            emit firmwareRequested();
        };
    } else if (name == QLatin1String("reload")) {
        fire = [this] { emit reloadRequested(); };
    } else if (name == QLatin1String("settings")) {
        SettingsChange change;
        if (SettingsChange::fromJson(request, &change, &problem))
            command += QLatin1Char(' ') + change.summary();
        fire = [this, change] { emit settingsChangeRequested(change); };
    } else {
        // Nothing has been sent at this point and the caller replies. Every later return gives
        // true, with a reply sent or an answer deferred.
        return false;
    }

    // Comes before the check of rights, so a malformed command is answered as such to anyone and
    // is not counted as a refusal.
    if (!problem.isEmpty()) {
        sendError(client, id, name, ControlProtocol::invalidArgumentError, problem);
        return true;
    }
    if (stopping) {
        sendError(client, id, name, ControlProtocol::refusedError,
                  QStringLiteral("the owner is stopping"));
        return true;
    }
    const ControlPeer &peer = client->peer(commandGroup, appGroup);
    if (!peer.mayCommand()) {
        reportRefusal(client, command, peer.description(), peer.refusal());
        sendError(client, id, name, ControlProtocol::notPermittedError,
                  QStringLiteral("%1 refused: %2").arg(cutForJournal(command), peer.refusal()));
        return true;
    }
    // These members are shared by all requests, so each one clears them before its signal; a
    // leftover refusal would otherwise be sent for this command.
    refusing = false;
    refusal.clear();
    deferring = 0;
    // Set only while the signal runs. It points at the ControlPeer the connection owns, so it must
    // not be kept beyond that.
    firingPeer = &peer;
    fire();
    firingPeer = nullptr;
    // A refusal outweighs a deferral: a handler that did both gets the error sent now, and its
    // token is never filed.
    if (deferring && !refusing) {
        deferred.insert(deferring, {client, id, name, command, peer.description()});
        deferring = 0;
        // Journaled as accepted now, although the client hears nothing until answerDeferred()
        // sends the outcome.
        emit commandAccepted(command, peer.description());
        return true;
    }
    deferring = 0;
    if (refusing) {
        refusing = false;
        // Taken back, or the client would count as waiting for a version that this request will
        // not bring, and the idle sweep would pass it over.
        if (name == QLatin1String("firmware"))
            client->firmwareAsked = false;
        sendError(client, id, name, ControlProtocol::refusedError, refusal);
        return true;
    }
    emit commandAccepted(command, peer.description());
    sendOk(client, id, name);
    return true;
}

// An application's request: its identity is the system's, and whether it may
// touch an application is the owner's to say; a refusal for the peer's rights
// is journaled like a command's, and never does more than that.
void ControlServer::handleApp(ControlConnection *client, const QString &name,
                              const QJsonObject &request, const QJsonValue &id)
{
    AppRequest app;
    QString problem;
    if (!AppRequest::fromJson(name, request, &app, &problem)) {
        sendError(client, id, name, ControlProtocol::invalidArgumentError, problem);
        return;
    }
    // Taken before the peer lookup and the signal, so a kick over the share costs neither. Other
    // requests do not use the share up, as take() runs only for a kick.
    if (app.isKick() && !client->kicks.take()) {
        sendError(client, id, name, ControlProtocol::rateLimitedError,
                  QStringLiteral("at most %1 kicks a second on one connection")
                      .arg(KickRateLimit::perSecond));
        return;
    }
    // Listing changes nothing, so it is still answered while the owner stops.
    if (stopping && app.kind != AppRequest::Kind::List) {
        sendError(client, id, name, ControlProtocol::refusedError,
                  QStringLiteral("the owner is stopping"));
        return;
    }
    const ControlPeer &peer = client->peer(commandGroup, appGroup);
    // Filled in after fromJson() from the connection and the system's answer, so nothing the
    // request says can stand in their place.
    app.user = client->admission.user;
    app.userText = client->admission.who;
    app.userName = peer.user();
    app.administrator = peer.isAdministrator();
    app.connection = quintptr(client);
    // Registering is the one kind whose rights are decided here. For the others the handler of
    // appRequested() decides, and refuses through refuseCommandAs().
    if (app.kind == AppRequest::Kind::Register && !peer.mayRegister()) {
        const QString why =
            appGroup.isEmpty()
                ? peer.refusal()
                : QStringLiteral("%1, and the members of group %2").arg(peer.refusal(), appGroup);
        reportRefusal(client, app.summary(), peer.description(), why);
        sendError(client, id, name, ControlProtocol::notPermittedError,
                  QStringLiteral("%1 refused: %2").arg(app.summary(), why));
        return;
    }
    refusing = false;
    refusal.clear();
    refusalCode = ControlProtocol::refusedError;
    answerFields = QJsonObject();
    firingPeer = &peer;
    // The handler must answer before it returns: a deferral is not looked at here, and without a
    // refusal the ok goes out below.
    emit appRequested(app);
    firingPeer = nullptr;
    const QJsonObject fields = answerFields;
    answerFields = QJsonObject();
    if (refusing) {
        refusing = false;
        // Compares the text of the codes. Only a refusal for lack of rights is journaled; one for
        // the state of the application goes to the client alone.
        if (qstrcmp(refusalCode, ControlProtocol::notPermittedError) == 0)
            reportRefusal(client, app.summary(), peer.description(), refusal);
        sendError(client, id, name, refusalCode, refusal);
        return;
    }
    // Kicks are not journaled: an application may kick every second.
    if (!app.isKick() && app.kind != AppRequest::Kind::List)
        emit commandAccepted(app.summary(), peer.description());
    sendOk(client, id, name, fields);
}

// A change to the checks, or a run of one: for those who could edit the
// owner's settings themselves, since a check of kind command runs a program
// as the owner's user. Journaled like a command, refused ones too.
void ControlServer::handleCheck(ControlConnection *client, const QString &name,
                                const QJsonObject &request, const QJsonValue &id)
{
    CheckRequest check;
    QString problem;
    if (!CheckRequest::fromJson(name, request, &check, &problem)) {
        sendError(client, id, name, ControlProtocol::invalidArgumentError, problem);
        return;
    }
    if (stopping) {
        sendError(client, id, name, ControlProtocol::refusedError,
                  QStringLiteral("the owner is stopping"));
        return;
    }
    // Cut once here, because the same text goes into the journal, the error reply and the deferred
    // entry.
    const QString command = cutForJournal(check.summary());
    const ControlPeer &peer = client->peer(commandGroup, appGroup);
    // Narrower than mayCommand(): a member of the command group who may switch channels is still
    // refused here, unless also an administrator.
    if (!peer.mayConfigure()) {
        reportRefusal(client, command, peer.description(), peer.configurationRefusal());
        sendError(client, id, name, ControlProtocol::notPermittedError,
                  QStringLiteral("%1 refused: %2").arg(command, peer.configurationRefusal()));
        return;
    }
    refusing = false;
    refusal.clear();
    refusalCode = ControlProtocol::refusedError;
    answerFields = QJsonObject();
    deferring = 0;
    firingPeer = &peer;
    emit checkRequested(check);
    firingPeer = nullptr;
    const QJsonObject fields = answerFields;
    answerFields = QJsonObject();
    // Taken out and reset before any further signal, so that the deferral stays tied to this
    // request.
    const int token = deferring;
    deferring = 0;
    // The refusal wins over a token here too, and goes out under the code the handler chose.
    if (refusing) {
        refusing = false;
        sendError(client, id, name, refusalCode, refusal);
        return;
    }
    emit commandAccepted(command, peer.description());
    // Fields set through answerWith() are not kept with the token; answerDeferred() brings its
    // own.
    if (token) {
        deferred.insert(token, {client, id, name, command, peer.description()});
        return;
    }
    sendOk(client, id, name, fields);
}

void ControlServer::sendError(ControlConnection *client, const QJsonValue &id,
                              const QString &request, const char *code, const QString &message)
{
    QJsonObject reply{{QStringLiteral("type"), QStringLiteral("error")},
                      {QStringLiteral("code"), QLatin1String(code)},
                      {QStringLiteral("message"), message}};
    // Left out when the line could not be read far enough to name its request.
    if (!request.isEmpty())
        reply.insert(QStringLiteral("request"), request);
    if (!id.isUndefined())
        reply.insert(QStringLiteral("id"), id);
    client->send(reply);
}

void ControlServer::sendOk(ControlConnection *client, const QJsonValue &id, const QString &request,
                           const QJsonObject &fields)
{
    QJsonObject reply = fields;
    // Put in after the handler's fields, so that a field called "type", "request" or "id" cannot
    // replace the reply's own.
    reply.insert(QStringLiteral("type"), QStringLiteral("ok"));
    reply.insert(QStringLiteral("request"), request);
    if (!id.isUndefined())
        reply.insert(QStringLiteral("id"), id);
    client->send(reply);
}

void ControlServer::sendEvents(ControlConnection *client, const QJsonValue &id, int count)
{
    // The newest lines that fit the bound, oldest first.
    QStringList lines;
    int bytes = 0;
    // Walks back from the newest line and prepends, which gives the oldest first without a second
    // pass. With fewer lines kept than asked for, the reply holds what there is, perhaps an empty
    // list.
    for (int i = events.size() - 1; i >= 0 && lines.size() < count; --i) {
        // Each line counts its characters and 4 more. Under a bound of 131072, 130 lines of 1000
        // characters come to 130520 and fit, while one more would make 131524 and end the loop.
        bytes += events.at(i).size() + 4;
        // Stops at the first line that does not fit and does not try shorter, older ones, so the
        // reply has no gaps.
        if (bytes > maxEventsBytes)
            break;
        lines.prepend(events.at(i));
    }
    QJsonObject reply{{QStringLiteral("type"), QStringLiteral("events")},
                      {QStringLiteral("lines"), QJsonArray::fromStringList(lines)}};
    if (!id.isUndefined())
        reply.insert(QStringLiteral("id"), id);
    client->send(reply);
}

QJsonObject ControlServer::statusMessage() const
{
    // Until the first setStatus() there is no stored JSON, so the default status is converted
    // instead.
    QJsonObject status = currentJson.isEmpty() ? current.toJson() : currentJson;
    // Added to the message and not to currentJson, so these names play no part in the comparison
    // in setStatus().
    status.insert(QStringLiteral("feeder"), feeder);
    status.insert(QStringLiteral("program"), program);
    return {{QStringLiteral("type"), QStringLiteral("status")}, {QStringLiteral("status"), status}};
}

QJsonArray ControlServer::spokenVersions()
{
    QJsonArray versions;
    // Built from the two bounds, so raising latestVersion extends the greeting by itself; bounds
    // of 1 and 3 give 1, 2, 3.
    for (int number = ControlProtocol::version; number <= ControlProtocol::latestVersion; ++number)
        versions.append(number);
    return versions;
}

QJsonObject ControlServer::greeting() const
{
    return {{QStringLiteral("type"), QStringLiteral("hello")},
            {QStringLiteral("protocol"), ControlProtocol::version},
            {QStringLiteral("protocols"), spokenVersions()},
            {QStringLiteral("program"), program},
            {QStringLiteral("version"), QStringLiteral(TARVELLE_VERSION)},
            {QStringLiteral("feeder"), feeder}};
}
