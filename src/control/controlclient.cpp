/*
 * Finds an owner among several endpoints and holds a conversation of JSON lines with it. Each
 * attempt goes through tryNext(), checkOwner(), the owner's greeting, our hello and its "ok"; only
 * then is ready set and connected() emitted. A socket that fails before that moves on to the next
 * endpoint, whereas a refusal or a malformed line ends the whole search in fail(). Requests made
 * before the hello wait in pending. Handling a message can drop the socket, so the code tests it
 * again after reading.
 */
#include "control/controlclient.h"

#include "control/controlowneridentity.h"

#include <QJsonArray>
#include <QLocalSocket>

namespace
{
// Far above the longest reply (an "events" reply is bounded by the owner).
const int maxReplyBytes = 4 * 1024 * 1024;

QString failureText(const QLocalSocket &socket)
{
    switch (socket.error()) {
    case QLocalSocket::ServerNotFoundError:
        return QStringLiteral("no such endpoint");
    case QLocalSocket::ConnectionRefusedError:
        return QStringLiteral("nothing listens there");
    case QLocalSocket::SocketAccessError:
        return QStringLiteral("permission denied");
    case QLocalSocket::PeerClosedError:
        return QStringLiteral("closed before it greeted");
    default:
        return socket.errorString();
    }
}
} // namespace

ControlClient::ControlClient(QObject *parent) : QObject(parent)
{
    // Lets statusReceived() carry its argument through a queued connection, which needs the type
    // registered.
    qRegisterMetaType<ControlStatus>();
}

// Drops a standing connection without a signal, then starts on the first candidate. Requests
// already waiting in pending are kept and go to whichever owner answers.
void ControlClient::connectToOwner(const QStringList &candidates)
{
    disconnectFromOwner();
    endpoints = candidates;
    failures.clear();
    tryNext();
}

void ControlClient::disconnectFromOwner()
{
    if (socket) {
        // Our slots are cut off first, since abort() can emit disconnected() and would lead back
        // into socketClosed(). deleteLater() is needed because this may run inside one of the
        // socket's own signals. The endpoints left to try and pending are not touched; fail()
        // clears those itself.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
        socket = nullptr;
    }
    at.clear();
    input.clear();
    greeted = helloAnswered = helloSent = ready = commandsAllowed = false;
}

void ControlClient::tryNext()
{
    if (socket) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
        socket = nullptr;
    }
    // Half a line from the endpoint just given up must not be joined to the next one's greeting.
    input.clear();
    greeted = helloAnswered = helloSent = false;
    if (endpoints.isEmpty()) {
        // The waiting requests are dropped with the search, so no answered() follows for their
        // ids.
        pending.clear();
        emit noOwner(failures.isEmpty() ? QStringLiteral("no endpoint to try")
                                        : failures.join(QStringLiteral("; ")));
        return;
    }
    at = endpoints.takeFirst();
    socket = new QLocalSocket(this);
    // Connected before connectToServer(), because a local socket may succeed or fail within that
    // very call.
    connect(socket, &QLocalSocket::errorOccurred, this, &ControlClient::socketFailed);
    connect(socket, &QLocalSocket::disconnected, this, &ControlClient::socketClosed);
    connect(socket, &QLocalSocket::readyRead, this, &ControlClient::readAvailable);
    connect(socket, &QLocalSocket::connected, this, &ControlClient::checkOwner);
    socket->connectToServer(at);
}

// Before a word is read from it: a program holding the endpoint's name is
// not yet the owner of the board.
void ControlClient::checkOwner()
{
    // An empty answer means no objection. Nothing is sent even then: the client goes on waiting
    // for the greeting. The second argument is true only when this is the system-wide endpoint.
    const QString why = ControlOwnerIdentity::distrust(socket->socketDescriptor(),
                                                       at == ControlEndpoint::systemPath());
    if (why.isEmpty())
        return;
    failures << QStringLiteral("%1: %2").arg(at, why);
    tryNext();
}

// The hello waits for the owner's greeting: an owner that refuses (too many
// clients) says why and closes at once, and a hello written into the closed
// connection would lose its reason.
void ControlClient::sendHello()
{
    helloSent = true;
    // Ids come from one counter, so the hello need not have the first: after two requests made
    // early, with ids 1 and 2, it gets 3.
    helloId = nextId++;
    const QJsonObject hello{{QStringLiteral("request"), QStringLiteral("hello")},
                            {QStringLiteral("protocol"), spoken},
                            {QStringLiteral("id"), helloId}};
    // The hello goes out ahead of the waiting requests in the same write, which keeps it the first
    // line the owner reads.
    socket->write(ControlProtocol::encode(hello) + pending);
    pending.clear();
}

void ControlClient::socketFailed()
{
    // Once the handshake is done, an error counts as the end only if the socket is really
    // unconnected; otherwise the connection goes on.
    if (ready) {
        if (socket->state() == QLocalSocket::UnconnectedState)
            socketClosed();
        return;
    }
    // An owner that refuses (too many clients) says why and closes at once:
    // its reason may be waiting behind the error of our own hello's write.
    readAvailable();
    // Reading may have found the owner's refusal, in which case fail() has dropped the socket and
    // reported it. Going on would blame the endpoint a second time.
    if (!socket || ready)
        return;
    failures << QStringLiteral("%1: %2").arg(at, failureText(*socket));
    tryNext();
}

void ControlClient::socketClosed()
{
    // A close before the handshake is finished is a failed attempt, not a lost owner, so it leads
    // to the next endpoint and disconnected() is not emitted.
    if (!ready) {
        readAvailable();
        if (socket && !ready) {
            failures << QStringLiteral("%1: closed before it greeted").arg(at);
            tryNext();
        }
        return;
    }
    // The owner's last lines come before its end.
    readAvailable();
    if (!socket)
        return;
    disconnectFromOwner();
    emit disconnected();
}

void ControlClient::readAvailable()
{
    // Takes whole lines out of input and keeps an unfinished one for the next read. With "{a}\n{b"
    // the first line ends at 3, start becomes 4, and removing 4 bytes leaves "{b".
    while (socket && socket->bytesAvailable() > 0) {
        input += socket->readAll();
        int start = 0;
        for (int end = input.indexOf('\n'); socket && end >= 0; end = input.indexOf('\n', start)) {
            const QByteArray line = input.mid(start, end - start);
            start = end + 1;
            QJsonObject message;
            QString error;
            if (!ControlProtocol::decode(line, &message, &error)) {
                fail(QStringLiteral("the owner sent a line that is %1").arg(error));
                return;
            }
            handleMessage(message);
        }
        // The message just handled ended the connection, and input was cleared with it, so start
        // no longer fits.
        if (!socket)
            return;
        input.remove(0, start);
        // Measured on what is left after the whole lines are gone, so many short replies arriving
        // together do not count against the limit.
        if (input.size() > maxReplyBytes) {
            fail(QStringLiteral("the owner sent a line longer than %1 bytes").arg(maxReplyBytes));
            return;
        }
    }
}

void ControlClient::handleMessage(const QJsonObject &message)
{
    const QString type = message.value(QStringLiteral("type")).toString();
    const QJsonValue idValue = message.value(QStringLiteral("id"));
    // A missing id becomes -1, which matches no request, as ids start at 1.
    const int id = idValue.isDouble() ? idValue.toInt() : -1;
    if (type == QLatin1String("hello")) {
        const int version = message.value(QStringLiteral("protocol")).toInt(-1);
        if (version != ControlProtocol::version) {
            fail(QStringLiteral("the owner speaks control protocol version %1; this program "
                                "speaks version %2")
                     .arg(version)
                     .arg(ControlProtocol::version));
            return;
        }
        // An owner of version 1 lists no later ones.
        spoken = ControlProtocol::version;
        // Picks the highest version both sides know. If the owner lists 1, 2 and 9 and this
        // program speaks 1 and 2, spoken becomes 2.
        for (const QJsonValue &listed : message.value(QStringLiteral("protocols")).toArray()) {
            if (ControlProtocol::isSpoken(listed.toInt()))
                spoken = qMax(spoken, listed.toInt());
        }
        ownerProgram = message.value(QStringLiteral("program")).toString();
        ownerFeeder = message.value(QStringLiteral("feeder")).toString();
        greeted = true;
        sendHello();
        finishHandshake();
    } else if (type == QLatin1String("ok")) {
        // The answer to our hello is kept inside: it brings the permission and completes the
        // handshake, and no answered() is emitted for an id the caller never got.
        if (!ready && id == helloId) {
            commandsAllowed = message.value(QStringLiteral("mayCommand")).toBool();
            helloAnswered = true;
            finishHandshake();
            return;
        }
        emit okReceived(id, message);
        emit answered(id, true, QString(), QString());
    } else if (type == QLatin1String("error")) {
        const QString code = message.value(QStringLiteral("code")).toString();
        const QString text = message.value(QStringLiteral("message")).toString();
        // Before the handshake is done an error is the owner turning this client away, so it ends
        // the search instead of being matched to a request. The code stands in when there is no
        // message.
        if (!ready) {
            fail(text.isEmpty() ? code : text);
            return;
        }
        emit answered(id, false, code, text);
    } else if (type == QLatin1String("status")) {
        ControlStatus status;
        QString error;
        // A status that cannot be read ends the connection, as a malformed line does.
        if (!ControlStatus::fromJson(message.value(QStringLiteral("status")).toObject(), &status,
                                     &error)) {
            fail(QStringLiteral("the owner sent a %1").arg(error));
            return;
        }
        emit statusReceived(status);
    } else if (type == QLatin1String("event")) {
        emit eventReceived(message.value(QStringLiteral("line")).toString());
    } else if (type == QLatin1String("events")) {
        QStringList lines;
        for (const QJsonValue &line : message.value(QStringLiteral("lines")).toArray())
            lines << line.toString();
        emit eventsReceived(id, lines);
    } else if (type == QLatin1String("firmware")) {
        emit firmwareReceived(message.value(QStringLiteral("version")).toString());
    }
    // Other types are a later version's additions: a client of this one
    // leaves them aside.
}

void ControlClient::finishHandshake()
{
    // Needs both the greeting and the answer to the hello, and the test of ready keeps connected()
    // to one emission per connection.
    if (ready || !greeted || !helloAnswered)
        return;
    ready = true;
    endpoints.clear();
    emit connected();
}

void ControlClient::fail(const QString &message)
{
    // Saved before disconnectFromOwner() resets it: disconnected() may follow only where
    // connected() went before. With the endpoints cleared as well, no other candidate is tried
    // after a protocol error.
    const bool wasReady = ready;
    disconnectFromOwner();
    endpoints.clear();
    pending.clear();
    emit protocolError(message);
    if (wasReady)
        emit disconnected();
}

int ControlClient::requestStatus()
{
    return send({{QStringLiteral("request"), QStringLiteral("status")}});
}

int ControlClient::subscribe(int recentEvents)
{
    QJsonObject request{{QStringLiteral("request"), QStringLiteral("subscribe")}};
    // Zero or a negative number leaves the field out, which asks for no earlier lines.
    if (recentEvents > 0)
        request.insert(QStringLiteral("events"), recentEvents);
    return send(request);
}

int ControlClient::requestEvents(int count)
{
    return send(
        {{QStringLiteral("request"), QStringLiteral("events")}, {QStringLiteral("count"), count}});
}

int ControlClient::setPeriod(int minutes)
{
    return send({{QStringLiteral("request"), QStringLiteral("period")},
                 {QStringLiteral("minutes"), minutes}});
}

int ControlClient::setChannel(int channel, bool set)
{
    return send(
        {{QStringLiteral("request"), set ? QStringLiteral("set") : QStringLiteral("release")},
         {QStringLiteral("channel"), channel}});
}

int ControlClient::pulse(int channel, ControlProtocol::PulseWidth width)
{
    return send({{QStringLiteral("request"), QStringLiteral("pulse")},
                 {QStringLiteral("channel"), channel},
                 {QStringLiteral("width"), ControlProtocol::pulseWidthName(width)}});
}

int ControlClient::selfTest(int number)
{
    return send(
        {{QStringLiteral("request"), QStringLiteral("test")}, {QStringLiteral("number"), number}});
}

int ControlClient::pause(bool pause)
{
    return send(
        {{QStringLiteral("request"), pause ? QStringLiteral("pause") : QStringLiteral("resume")}});
}

int ControlClient::askFirmware()
{
    return send({{QStringLiteral("request"), QStringLiteral("firmware")}});
}

int ControlClient::reload()
{
    return send({{QStringLiteral("request"), QStringLiteral("reload")}});
}

int ControlClient::changeSettings(const SettingsChange &change)
{
    QJsonObject request = change.toJson();
    // Inserted after toJson(), so this name stands even if the change brought a "request" key of
    // its own.
    request.insert(QStringLiteral("request"), QStringLiteral("settings"));
    return send(request);
}

// Takes the request by value, since the id is added to it and replaces one the caller may have
// set. Until the hello is out the line waits in pending; after that it is written at once, even
// before the hello is answered. Without a connection it stays queued for the next
// connectToOwner().
int ControlClient::send(QJsonObject request)
{
    const int id = nextId++;
    request.insert(QStringLiteral("id"), id);
    const QByteArray line = ControlProtocol::encode(request);
    if (socket && helloSent && socket->state() == QLocalSocket::ConnectedState)
        socket->write(line);
    else
        pending += line;
    return id;
}
