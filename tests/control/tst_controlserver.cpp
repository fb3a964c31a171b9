// The control endpoint's server and client in one process: the status and the
// events they carry, each command turned into its signal, the errors, and a
// client that stops reading or a hundred that connect at once never holding
// up the owner's thread.

#include "commandrecorder.h"
#include "control/controlclient.h"
#include "control/controlserver.h"
#include "control/kickratelimit.h"
#include "coretestmain.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <grp.h>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// The status that init() publishes, so a test can compare what arrives with a second call, or
// change one field to make a status that differs. Nothing sets lastHeartbeat, which is what
// statusEventsAndSubscription() relies on when it expects an invalid time at the client.
ControlStatus answeringStatus()
{
    ControlStatus status;
    status.state = QStringLiteral("answering");
    status.level = ControlStatus::Level::Protected;
    status.text = QStringLiteral("Board answering on ttyACM0, last answer 12:00:03");
    status.port = QStringLiteral("/dev/ttyACM0");
    // The quarter second is there for the comparison at the other end: QDateTime compares
    // instants, so a wire format that cut 12:00:03.250 to whole seconds would make the two times
    // differ by 250 ms.
    status.lastAnswer =
        QDateTime(QDate(2026, 12, 16), QTime(12, 0, 3, 250), Qt::OffsetFromUTC, 3600);
    status.periodMinutes = 4;
    status.extra.insert(QStringLiteral("toolTip"), QStringLiteral("Protected"));
    return status;
}

// Builds what the peer classifier hands the server in place of a real lookup. The label made here,
// such as "user 65534", is the text that the refusal for a full share is expected to quote.
ControlAdmission::Peer peerOf(const char *user, ControlAdmission::Standing standing)
{
    return {QLatin1String(user), QStringLiteral("user %1").arg(QLatin1String(user)), standing};
}

// A client speaking the protocol by hand: raw lines in and out.
class RawClient
{
public:
    // Blocking here is harmless although the server runs on the same thread: the kernel completes
    // a Unix socket connection from the listen queue before the server accepts it. A failure only
    // leaves connectedOk false, so a test has to check it before it goes on.
    explicit RawClient(const QString &endpoint)
    {
        socket.connectToServer(endpoint);
        connectedOk = socket.waitForConnected(5000);
    }
    // Adds no line end, so a caller can send half a line, or several lines at once. The bytes may
    // stay in the socket's buffer until the event loop next runs, for example in next() or
    // quietFor().
    void write(const QByteArray &bytes) { socket.write(bytes); }
    // The next line as a JSON object; waits for it while the event loop runs.
    QJsonObject next(int timeoutMs = 5000)
    {
        // Polls with qWait() and not with a blocking read, because the server answers from this
        // same thread and needs the event loop. The loop also ends when the connection does, so
        // that a refused client need not sit out the timeout.
        QElapsedTimer clock;
        clock.start();
        while (!socket.canReadLine() && clock.elapsed() < timeoutMs &&
               socket.state() == QLocalSocket::ConnectedState)
            QTest::qWait(10);
        // Asked again after the loop, so that a line which came just before the server closed the
        // connection is still returned. A timeout, a closed connection or a line that is not a
        // JSON object gives an empty object, whose fields read as empty text in the caller's
        // comparisons.
        if (!socket.canReadLine())
            return QJsonObject();
        return QJsonDocument::fromJson(socket.readLine()).object();
    }
    // Whether another line comes within this time.
    bool quietFor(int ms)
    {
        // Waits the full time even if a line comes early, and leaves that line unread, so a
        // following next() would return it.
        QTest::qWait(ms);
        return !socket.canReadLine();
    }
    QLocalSocket socket;
    bool connectedOk = false;
};
} // namespace

// Server and clients share one thread, so a test may wait only in ways that run the event loop:
// QSignalSpy::wait(), the QTRY macros, qWait() or RawClient::next(). Qt Test calls init() and
// cleanup() around each test function, and around each row of those with a _data() function, so no
// test sees another's clients or limits.
class ControlServerTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void statusEventsAndSubscription();
    void commandsBecomeSignals_data();
    void commandsBecomeSignals();
    void ownerMayRefuseACommand();
    void deferredAnswerWaitsForTheOwner();
    void firmwareAnswerReachesWhoAsked();
    void badLinesGetOneErrorEach();
    void otherProtocolVersionIsRefused();
    void bothVersionsAreSpoken();
    void appRequestsAreCheckedAndCarryTheSystemsIdentity_data();
    void appRequestsAreCheckedAndCarryTheSystemsIdentity();
    void kicksAreLimitedPerConnection();
    void checkRequestsAreCheckedAndAnswered_data();
    void checkRequestsAreCheckedAndAnswered();
    void clientRefusesOwnerOfAnotherVersion();
    void clientThatStopsReadingIsDroppedWhileTicksKeepTime();
    void hundredClientsAreServed();
    void requestsSentAtOnceAreAllAnswered();
    void eachUserHasAShareAndTheLastSlotsAreKept();
    void idleClientsAreClosed();
    void refusalsAreFoldedAndCut();
    void ownerOfAnotherUserIsRefused();
    void ownerGoneIsSeenAtOnce();
    void listenKeepsALiveOwnerAndReplacesALeftover();
    void endpointFolders();
    void frontEndSearchesItsOwnEndpointOnly_data();
    void frontEndSearchesItsOwnEndpointOnly();

private:
    // A connected client, or nullptr.
    ControlClient *connectedClient();

    // Holds the socket file and whatever other paths a test needs. It has to outlive the server,
    // which cleanup() sees to.
    std::unique_ptr<QTemporaryDir> folder;
    QString endpoint;
    // Made by init() and deleted by cleanup(). A test may delete it earlier, but must then set it
    // to nullptr, or cleanup() would delete it twice.
    ControlServer *server = nullptr;
    CommandRecorder *recorder = nullptr;
};

// The owner's names are set before listen(), so that they are known before a client can be
// greeted. The recorder watches the server's command signals and keeps them as text, which the
// tests compare with its commands list.
void ControlServerTest::init()
{
    folder = std::make_unique<QTemporaryDir>();
    endpoint = folder->filePath(QStringLiteral("control"));
    server = new ControlServer(this);
    server->setOwner(QStringLiteral("tarvelle-monitord"), QStringLiteral("system service"));
    recorder = new CommandRecorder(server);
    QString error;
    QVERIFY2(server->listen(endpoint, ControlEndpoint::Scope::System, &error), qPrintable(error));
    server->setStatus(answeringStatus());
}

// Deleting the server first closes the endpoint while its folder still exists. It also ends the
// connections that tests made from the server's signals to lambdas capturing their local
// variables, so such a lambda cannot run once its test has returned. After ownerGoneIsSeenAtOnce()
// the pointer is already null, and deleting null does nothing.
void ControlServerTest::cleanup()
{
    delete server;
    server = nullptr;
    folder.reset();
}

// Connects and waits up to five seconds for the connected signal, not just for an open socket.
// Tests read feeder(), mayCommand() and protocol() straight afterwards, so the handshake has to be
// over by then. Callers must check for nullptr before they use the result.
ControlClient *ControlServerTest::connectedClient()
{
    auto *client = new ControlClient(server);
    // The spy exists before the connection is started, so the signal cannot slip past it.
    QSignalSpy connected(client, &ControlClient::connected);
    client->connectToOwner({endpoint});
    if (!connected.wait(5000))
        return nullptr;
    return client;
}

void ControlServerTest::statusEventsAndSubscription()
{
    // Given oldest first. A request for two of these three lines must bring the newest two, still
    // in that order: "two", "three".
    server->setRecentEvents(
        {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    ControlClient *client = connectedClient();
    QVERIFY(client);
    QCOMPARE(client->feeder(), QStringLiteral("system service"));
    QCOMPARE(client->program(), QStringLiteral("tarvelle-monitord"));
    QVERIFY(client->mayCommand()); // the test runs as root or owns the server's process

    QSignalSpy statuses(client, &ControlClient::statusReceived);
    client->requestStatus();
    QVERIFY(statuses.wait(5000));
    // Taking the record out leaves the spy empty, so later counts on it start from the
    // subscription's status.
    const ControlStatus got = statuses.takeFirst().at(0).value<ControlStatus>();
    const ControlStatus sent = answeringStatus();
    QCOMPARE(got.state, sent.state);
    QCOMPARE(got.level, sent.level);
    QCOMPARE(got.text, sent.text);
    QCOMPARE(got.port, sent.port);
    QCOMPARE(got.lastAnswer, sent.lastAnswer);
    QVERIFY(!got.lastHeartbeat.isValid());
    QCOMPARE(got.periodMinutes, 4);
    QCOMPARE(got.extra.value(QStringLiteral("toolTip")).toString(), QStringLiteral("Protected"));
    // answeringStatus() puts no feeder into the status. The value is the second name given to
    // setOwner() in init(), which reaches the client along with the fields the owner did set.
    QCOMPARE(got.extra.value(QStringLiteral("feeder")).toString(),
             QStringLiteral("system service"));

    QSignalSpy lines(client, &ControlClient::eventsReceived);
    // The request returns its id at once, and the reply repeats that id as its first argument,
    // which is how a caller pairs the two.
    const int asked = client->requestEvents(2);
    QVERIFY(lines.wait(5000));
    QCOMPARE(lines.at(0).at(0).toInt(), asked);
    QCOMPARE(lines.at(0).at(1).toStringList(), QStringList({"two", "three"}));

    // A subscription starts with the newest lines and the status, then
    // carries each change once, and nothing when nothing changed.
    QSignalSpy events(client, &ControlClient::eventReceived);
    // Only the status is waited for. The line asked for must have arrived by then, so checking the
    // count of line lists right after the wait also checks that the lines come before the status.
    client->subscribe(1);
    QVERIFY(statuses.wait(5000));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(1).at(1).toStringList(), QStringList({"three"}));
    statuses.clear();
    // Publishes the same status again, which must send nothing. The changed status and then the
    // event follow on the same connection, and a stream keeps its order: once the event is in, an
    // unwanted status would be in too, and the count below would be 2 instead of 1.
    server->setStatus(answeringStatus());
    ControlStatus lost = answeringStatus();
    lost.state = QStringLiteral("not-answering");
    lost.level = ControlStatus::Level::Unprotected;
    server->setStatus(lost);
    server->addEvent(QStringLiteral("2026-12-16T12:00:09+01:00 Board not answering"));
    QVERIFY(events.wait(5000));
    QCOMPARE(statuses.size(), 1);
    QCOMPARE(statuses.at(0).at(0).value<ControlStatus>().state, QStringLiteral("not-answering"));
    QCOMPARE(events.at(0).at(0).toString(),
             QStringLiteral("2026-12-16T12:00:09+01:00 Board not answering"));
}

// Each row is one request without id or line end, both of which commandsBecomeSignals() adds where
// they apply. A row names either the recorder's text for the command or the error code, and leaves
// the other empty.
void ControlServerTest::commandsBecomeSignals_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QString>("signal"); // empty: none
    QTest::addColumn<QString>("error");  // empty: ok

    QTest::newRow("period") << QByteArray(R"({"request":"period","minutes":4})") << "period 4"
                            << "";
    QTest::newRow("set") << QByteArray(R"({"request":"set","channel":3})") << "set 3"
                         << "";
    QTest::newRow("release") << QByteArray(R"({"request":"release","channel":4})") << "release 4"
                             << "";
    QTest::newRow("pulse reset") << QByteArray(R"({"request":"pulse","channel":3,"width":"reset"})")
                                 << "pulse 3 reset"
                                 << "";
    QTest::newRow("pulse power") << QByteArray(R"({"request":"pulse","channel":4,"width":"power"})")
                                 << "pulse 4 power"
                                 << "";
    QTest::newRow("test 1") << QByteArray(R"({"request":"test","number":1})") << "test 1"
                            << "";
    QTest::newRow("test 2") << QByteArray(R"({"request":"test","number":2})") << "test 2"
                            << "";
    QTest::newRow("pause") << QByteArray(R"({"request":"pause"})") << "pause"
                           << "";
    QTest::newRow("resume") << QByteArray(R"({"request":"resume"})") << "resume"
                            << "";
    QTest::newRow("firmware") << QByteArray(R"({"request":"firmware"})") << "firmware"
                              << "";
    QTest::newRow("reload") << QByteArray(R"({"request":"reload"})") << "reload"
                            << "";
    // Sets six fields in one request and expects a single command that names them together. The
    // request is two raw strings that the compiler joins, so the first one has to end with its
    // comma.
    QTest::newRow("settings")
        << QByteArray(
               R"({"request":"settings","port":"/dev/ttyUSB0","period":6,"pingMode":true,)"
               R"("pingTargets":"192.0.2.1,192.0.2.2","pingRule":"all","pingReplyWaitMs":300})")
        << "settings port /dev/ttyUSB0, period 6, ping mode on, ping targets 192.0.2.1,192.0.2.2, "
           "ping rule all, ping reply wait 300 ms"
        << "";

    QTest::newRow("period 0") << QByteArray(R"({"request":"period","minutes":0})") << ""
                              << "invalid-argument";
    QTest::newRow("period 10") << QByteArray(R"({"request":"period","minutes":10})") << ""
                               << "invalid-argument";
    // A fraction has to be refused, not rounded: a conversion to int would turn 4.5 into 4, which
    // the first row shows to be a valid period.
    QTest::newRow("period 4.5") << QByteArray(R"({"request":"period","minutes":4.5})") << ""
                                << "invalid-argument";
    // The right digits in the wrong JSON type. Text is not converted to a number here, so "4"
    // fails where 4 passes.
    QTest::newRow("period text") << QByteArray(R"({"request":"period","minutes":"4"})") << ""
                                 << "invalid-argument";
    QTest::newRow("channel 2") << QByteArray(R"({"request":"set","channel":2})") << ""
                               << "invalid-argument";
    QTest::newRow("pulse width") << QByteArray(R"({"request":"pulse","channel":3,"width":"long"})")
                                 << ""
                                 << "invalid-argument";
    QTest::newRow("test 3") << QByteArray(R"({"request":"test","number":3})") << ""
                            << "invalid-argument";
    // A settings request that names no setting is an error, not a change that succeeds without
    // doing anything.
    QTest::newRow("settings empty") << QByteArray(R"({"request":"settings"})") << ""
                                    << "invalid-argument";
    QTest::newRow("settings rule")
        << QByteArray(R"({"request":"settings","pingRule":"most"})") << ""
        << "invalid-argument";
    QTest::newRow("settings wait")
        << QByteArray(R"({"request":"settings","pingReplyWaitMs":20})") << ""
        << "invalid-argument";
    QTest::newRow("unknown") << QByteArray(R"({"request":"reboot"})") << ""
                             << "unknown-request";
    // Without a request name the line counts as malformed, whereas the row before it has a
    // well-formed name that is not known. The two cases have different codes so that a client can
    // tell them apart.
    QTest::newRow("unnamed") << QByteArray(R"({"minutes":4})") << ""
                             << "malformed";
}

void ControlServerTest::commandsBecomeSignals()
{
    QFETCH(QByteArray, request);
    QFETCH(QString, signal);
    QFETCH(QString, error);

    RawClient client(endpoint);
    QVERIFY(client.connectedOk);
    QCOMPARE(client.next().value("type").toString(), QStringLiteral("hello"));
    QSignalSpy accepted(server, &ControlServer::commandAccepted);
    // Takes off the closing brace and puts the id and a new end in its place: {"request":"pause"}
    // goes out as {"request":"pause","id":7} and a line end. The "unnamed" row has no word
    // "request" in it, so it gets only its brace back and is sent without an id.
    client.write(request.chopped(1) + (request.contains("request") ? ",\"id\":7}\n" : "}\n"));
    const QJsonObject reply = client.next();
    if (error.isEmpty()) {
        QCOMPARE(reply.value("type").toString(), QStringLiteral("ok"));
        QCOMPARE(reply.value("id").toInt(), 7);
        // Compares the whole list, so a command that raised a second signal, or the same one
        // twice, fails here as well.
        QCOMPARE(recorder->commands, QStringList({signal}));
        QCOMPARE(accepted.size(), 1);
        // The second argument of commandAccepted tells who gave the command, by the user id of the
        // connected process.
        QVERIFY(accepted.at(0).at(1).toString().startsWith(QStringLiteral("uid ")));
    } else {
        QCOMPARE(reply.value("type").toString(), QStringLiteral("error"));
        QCOMPARE(reply.value("code").toString(), error);
        QVERIFY(!reply.value("message").toString().isEmpty());
        // A request with an error must not have reached the owner at all. Answering with the error
        // after raising the signal would not be enough.
        QVERIFY(recorder->commands.isEmpty());
        QCOMPARE(accepted.size(), 0);
    }
}

// The owner refuses from inside its slot. Signal and slot run on one thread, so refuseCommand() is
// called while the server is still handling that command, and the reason goes into the answer to
// it.
void ControlServerTest::ownerMayRefuseACommand()
{
    connect(server, &ControlServer::pulseRequested, this,
            [this] { server->refuseCommand(QStringLiteral("no port is chosen")); });
    ControlClient *client = connectedClient();
    QVERIFY(client);
    QSignalSpy answers(client, &ControlClient::answered);
    QSignalSpy accepted(server, &ControlServer::commandAccepted);
    const int id = client->pulse(4, ControlProtocol::PulseWidth::Power);
    // Sent without waiting for the first answer, so the two commands may be handled back to back.
    // If the refusal were not cleared after the pulse, this one would be refused with it.
    const int next = client->setPeriod(3);
    QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 2, 5000);
    QCOMPARE(answers.at(0).at(0).toInt(), id);
    QCOMPARE(answers.at(0).at(1).toBool(), false);
    QCOMPARE(answers.at(0).at(2).toString(), QStringLiteral("refused"));
    QCOMPARE(answers.at(0).at(3).toString(), QStringLiteral("no port is chosen"));
    // The refusal holds for that command only.
    QCOMPARE(answers.at(1).at(0).toInt(), next);
    QCOMPARE(answers.at(1).at(1).toBool(), true);
    // Only the period change counts as accepted: a command that the owner refused is not reported
    // by commandAccepted.
    QCOMPARE(accepted.size(), 1);
}

// A reload is answered once the owner has applied it, so that a caller such
// as systemctl reload returns after the board has the new settings.
void ControlServerTest::deferredAnswerWaitsForTheOwner()
{
    // Filled in the order in which the reloads reach the owner. The first client sends first, so
    // the test takes the first token for its reload and the second for the other client's.
    QList<int> tokens;
    connect(server, &ControlServer::reloadRequested, this,
            [this, &tokens] { tokens << server->deferAnswer(); });
    ControlClient *first = connectedClient();
    ControlClient *second = connectedClient();
    QVERIFY(first && second);
    QSignalSpy firstAnswers(first, &ControlClient::answered);
    QSignalSpy secondAnswers(second, &ControlClient::answered);
    const int firstId = first->reload();
    second->reload();
    QTRY_COMPARE_WITH_TIMEOUT(tokens.size(), 2, 5000);
    // Other requests go on meanwhile.
    const int period = first->setPeriod(4);
    // The reload was sent earlier but is still open, so the only answer so far must be the one to
    // the period. Answers to one client therefore need not come in the order of its requests, and
    // have to be matched by id.
    QTRY_COMPARE_WITH_TIMEOUT(firstAnswers.size(), 1, 5000);
    QCOMPARE(firstAnswers.at(0).at(0).toInt(), period);

    // A token alone means success. It must lead back to the one connection that asked, which is
    // why the second client's spy has to stay empty.
    server->answerDeferred(tokens.at(0));
    QTRY_COMPARE_WITH_TIMEOUT(firstAnswers.size(), 2, 5000);
    QCOMPARE(firstAnswers.at(1).at(0).toInt(), firstId);
    QCOMPARE(firstAnswers.at(1).at(1).toBool(), true);
    QVERIFY(secondAnswers.isEmpty());

    // A reason that is not empty turns the late answer into an error with the code "refused", the
    // same code that refuseCommand() gives at once.
    server->answerDeferred(tokens.at(1), QStringLiteral("the board did not take the period"));
    QTRY_COMPARE_WITH_TIMEOUT(secondAnswers.size(), 1, 5000);
    QCOMPARE(secondAnswers.at(0).at(1).toBool(), false);
    QCOMPARE(secondAnswers.at(0).at(2).toString(), QStringLiteral("refused"));
    // A token answered already, or unknown, is ignored.
    server->answerDeferred(tokens.at(1));
    server->answerDeferred(12345);
    // Gives a wrong extra answer 200 ms to arrive. wait() returns false when nothing came, which
    // is the result wanted here.
    QVERIFY(!secondAnswers.wait(200));
}

// Asking for the firmware has two steps: the request is answered as taken, and the text follows
// when the owner reports it. The report names no client, so the server has to remember who asked.
void ControlServerTest::firmwareAnswerReachesWhoAsked()
{
    ControlClient *asker = connectedClient();
    ControlClient *bystander = connectedClient();
    QVERIFY(asker && bystander);
    QSignalSpy heard(asker, &ControlClient::firmwareReceived);
    QSignalSpy overheard(bystander, &ControlClient::firmwareReceived);
    QSignalSpy answers(asker, &ControlClient::answered);
    asker->askFirmware();
    // The owner may report only after the server has noted the question. Without this wait
    // reportFirmware() would run before the request had been read, when nobody was waiting for the
    // text.
    QVERIFY(answers.wait(5000));
    server->reportFirmware(QStringLiteral("TV2 1.07 2026"));
    QVERIFY(heard.wait(5000));
    QCOMPARE(heard.at(0).at(0).toString(), QStringLiteral("TV2 1.07 2026"));
    // Time for a message that should not come. Without it the count would be 0 simply because the
    // event loop had not run again.
    QTest::qWait(100);
    QCOMPARE(overheard.size(), 0);
}

void ControlServerTest::badLinesGetOneErrorEach()
{
    RawClient client(endpoint);
    QVERIFY(client.connectedOk);
    client.next(); // the greeting

    // This line lacks its closing brace, so it is not JSON. The next one is valid JSON but an
    // array, and a request has to be an object.
    client.write("{\"request\": \"status\"\n");
    QCOMPARE(client.next().value("code").toString(), QStringLiteral("malformed"));
    client.write("[\"status\"]\n");
    QCOMPARE(client.next().value("code").toString(), QStringLiteral("malformed"));
    // Longer than allowed, sent in pieces and ended late: one error for it.
    const QByteArray filler(3000, 'x');
    for (int i = 0; i < 10; ++i) {
        // Each piece begins like a request, but none of them contains a line end, so together they
        // are one line of more than 30000 bytes. The short wait after each lets the server meet
        // the line in parts, and it has to remember that it is skipping until the line end
        // arrives.
        client.write("{\"request\":\"status\",\"pad\":\"" + filler);
        QTest::qWait(5);
    }
    client.write("\"}\n");
    const QJsonObject tooLong = client.next();
    QCOMPARE(tooLong.value("code").toString(), QStringLiteral("too-long"));
    // The rest of the long line must not be read as a new request, which would bring a second
    // error.
    QVERIFY(client.quietFor(200));
    // The connection goes on: the next good line is answered.
    client.write("{\"request\":\"status\",\"id\":\"after\"}\n");
    const QJsonObject status = client.next();
    QCOMPARE(status.value("type").toString(), QStringLiteral("status"));
    // An id may be text as well as a number, and comes back as it was sent.
    QCOMPARE(status.value("id").toString(), QStringLiteral("after"));
    QVERIFY(recorder->commands.isEmpty());
}

void ControlServerTest::otherProtocolVersionIsRefused()
{
    RawClient client(endpoint);
    QVERIFY(client.connectedOk);
    const QJsonObject greeting = client.next();
    QCOMPARE(greeting.value("protocol").toInt(), ControlProtocol::version);
    // Both lines go out in one write, so the reload may already be in the server's buffer when the
    // hello is refused. It must be dropped with the connection, which the empty recorder confirms
    // at the end.
    client.write("{\"request\":\"hello\",\"protocol\":4}\n{\"request\":\"reload\"}\n");
    const QJsonObject reply = client.next();
    QCOMPARE(reply.value("code").toString(), QStringLiteral("protocol-version"));
    QVERIFY(reply.value("message").toString().contains(QStringLiteral("versions 1 to 3, not 4")));
    QTRY_COMPARE_WITH_TIMEOUT(client.socket.state(), QLocalSocket::UnconnectedState, 5000);
    QVERIFY(recorder->commands.isEmpty());
}

// A client of version 1 or 2 is served as before; one of version 3 is told so.
void ControlServerTest::bothVersionsAreSpoken()
{
    // The greeting goes out before the server knows the client's version, so it is the same in the
    // three rounds: "protocol" stays 1, and "protocols" lists what may be chosen. The client's
    // hello then makes the choice.
    for (const int version : {1, 2, 3}) {
        RawClient client(endpoint);
        QVERIFY(client.connectedOk);
        const QJsonObject greeting = client.next();
        QCOMPARE(greeting.value("protocol").toInt(), 1);
        QCOMPARE(greeting.value("protocols").toArray(), (QJsonArray{1, 2, 3}));
        client.write(QByteArray("{\"request\":\"hello\",\"protocol\":") +
                     QByteArray::number(version) + ",\"id\":1}\n");
        const QJsonObject reply = client.next();
        QCOMPARE(reply.value("type").toString(), QStringLiteral("ok"));
        QCOMPARE(reply.value("mayCommand").toBool(), true);
    }
    ControlClient *client = connectedClient();
    QVERIFY(client);
    // Given the choice of 1, 2 and 3, ControlClient settles on the highest.
    QCOMPARE(client->protocol(), 3);
}

void ControlServerTest::appRequestsAreCheckedAndCarryTheSystemsIdentity_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QString>("code"); // empty: it reaches the owner
    // The payload names a user, "forged", which must not get through: the test function compares
    // the user that reaches the owner with the effective user id of this process.
    QTest::newRow("register")
        << QByteArray(
               R"({"request":"app-register","name":"signage-player","timeout_s":60,"action":"withhold","user":"forged"})")
        << QString();
    // Dots, underscores, hyphens and digits are allowed in a name. Timeout and action are left out
    // and must not be missed.
    QTest::newRow("register, defaults")
        << QByteArray(R"({"request":"app-register","name":"a.b_c-9"})") << QString();
    QTest::newRow("kick with a note")
        << QByteArray(R"({"request":"app-kick","name":"x","note":"rendered item 42"})")
        << QString();
    QTest::newRow("extend") << QByteArray(R"({"request":"app-extend","name":"x","seconds":600})")
                            << QString();
    QTest::newRow("fail") << QByteArray(R"({"request":"app-fail","name":"x","reason":"no frames"})")
                          << QString();
    QTest::newRow("unregister") << QByteArray(R"({"request":"app-unregister","name":"x"})")
                                << QString();
    QTest::newRow("list") << QByteArray(R"({"request":"app-list"})") << QString();
    QTest::newRow("name with a slash") << QByteArray(R"({"request":"app-kick","name":"../x"})")
                                       << QStringLiteral("invalid-argument");
    QTest::newRow("name too long")
        << QByteArray(R"({"request":"app-kick","name":")" + QByteArray(49, 'a') + R"("})")
        << QStringLiteral("invalid-argument");
    QTest::newRow("no name") << QByteArray(R"({"request":"app-unregister"})")
                             << QStringLiteral("invalid-argument");
    // With the next row, this brackets the timeout: 4 s is too short, and 86401 s is one second
    // more than a day. The 60 s of the first row pass.
    QTest::newRow("timeout too short")
        << QByteArray(R"({"request":"app-register","name":"x","timeout_s":4})")
        << QStringLiteral("invalid-argument");
    QTest::newRow("timeout too long")
        << QByteArray(R"({"request":"app-register","name":"x","timeout_s":86401})")
        << QStringLiteral("invalid-argument");
    QTest::newRow("other action")
        << QByteArray(R"({"request":"app-register","name":"x","action":"reset"})")
        << QStringLiteral("invalid-argument");
    QTest::newRow("note too long") << QByteArray(R"({"request":"app-kick","name":"x","note":")" +
                                                 QByteArray(201, 'n') + R"("})")
                                   << QStringLiteral("invalid-argument");
    QTest::newRow("extend by nothing")
        << QByteArray(R"({"request":"app-extend","name":"x","seconds":0})")
        << QStringLiteral("invalid-argument");
}

// Each app request is checked against the wire's ranges; one that passes
// reaches the owner with the peer's identity as the system tells it, never
// as the payload says.
void ControlServerTest::appRequestsAreCheckedAndCarryTheSystemsIdentity()
{
    QFETCH(QByteArray, request);
    QFETCH(QString, code);
    // Filled by reference from the lambda below, which plays the owner. The lambda calls
    // answerWith() inside the slot, while the list request is being handled, so that its fields
    // become part of that request's ok reply.
    QList<AppRequest> reached;
    connect(server, &ControlServer::appRequested, this, [&](const AppRequest &app) {
        reached << app;
        if (app.kind == AppRequest::Kind::List)
            server->answerWith({{QStringLiteral("apps"), QJsonArray{QStringLiteral("listed")}}});
    });
    RawClient client(endpoint);
    QVERIFY(client.connectedOk);
    client.next();
    client.write(request + '\n');
    const QJsonObject reply = client.next();
    if (!code.isEmpty()) {
        QCOMPARE(reply.value("code").toString(), code);
        // A request outside the ranges must stop at the server. The owner may therefore count on
        // the ranges holding for whatever reaches it.
        QVERIFY(reached.isEmpty());
        return;
    }
    QCOMPARE(reply.value("type").toString(), QStringLiteral("ok"));
    QCOMPARE(reached.size(), 1);
    QCOMPARE(reached.first().user, QString::number(::geteuid()));
    QVERIFY(reached.first().administrator);
    QVERIFY(reached.first().connection != 0);
    if (reached.first().kind == AppRequest::Kind::List)
        QCOMPARE(reply.value("apps").toArray(), QJsonArray{QStringLiteral("listed")});
    // Only the row that spells out timeout and action can be compared field by field. The row that
    // relies on defaults is checked just for arriving.
    if (reached.first().kind == AppRequest::Kind::Register &&
        reached.first().name == QLatin1String("signage-player")) {
        QCOMPARE(reached.first().timeoutS, 60);
        QCOMPARE(reached.first().action, QStringLiteral("withhold"));
    }
}

// A burst of kicks on one connection: the first ones reach the owner, the
// rest are told so; another connection has its own share.
// What the wire takes of a change to the checks, or a trial: the owner
// judges the keys; a trial is answered once its run is over, with its result.
void ControlServerTest::checkRequestsAreCheckedAndAnswered_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QString>("code"); // empty: ok
    QTest::newRow("put") << QByteArray(R"({"request":"check-put","name":"web",)"
                                       R"("settings":{"Kind":"http","Url":"http://x/","Runs":4}})")
                         << "";
    QTest::newRow("put without settings")
        << QByteArray(R"({"request":"check-put","name":"web"})") << "invalid-argument";
    // A setting's value may be text or a number, as in the first row, but a list is refused before
    // the owner sees it.
    QTest::newRow("put with a list")
        << QByteArray(R"({"request":"check-put","name":"web","settings":{"Kind":["http"]}})")
        << "invalid-argument";
    QTest::newRow("remove without a name")
        << QByteArray(R"({"request":"check-remove"})") << "invalid-argument";
    QTest::newRow("remove") << QByteArray(R"({"request":"check-remove","name":"web"})") << "";
    QTest::newRow("test of the configured")
        << QByteArray(R"({"request":"check-test","name":"web"})") << "";
    // Passes the server's own checks. The refusal comes from the test's owner, which turns down
    // the name "ping".
    QTest::newRow("refused by the owner")
        << QByteArray(R"({"request":"check-put","name":"ping","settings":{"Kind":"dns"}})")
        << "invalid-argument";
}

void ControlServerTest::checkRequestsAreCheckedAndAnswered()
{
    QFETCH(QByteArray, request);
    QFETCH(QString, code);
    QList<CheckRequest> reached;
    // Plays the owner for the three kinds of row: it refuses the name "ping" with a code of its
    // own choice, answers a test later, and leaves the rest to be answered with a plain ok.
    connect(server, &ControlServer::checkRequested, this, [&](const CheckRequest &check) {
        reached << check;
        if (check.name == QLatin1String("ping"))
            server->refuseCommandAs(ControlProtocol::invalidArgumentError,
                                    QStringLiteral("check ping: taken"));
        if (check.kind == CheckRequest::Kind::Test) {
            // The token has to be taken here, while the request is being handled. The timer
            // answers 50 ms later and adds the outcome to the ok reply. It copies the token, since
            // this local variable is gone by then, and has the server as its context, so it does
            // not fire once the server is deleted.
            const int token = server->deferAnswer();
            QTimer::singleShot(50, server, [this, token] {
                server->answerDeferred(token, QString(),
                                       {{QStringLiteral("outcome"), QStringLiteral("pass")}});
            });
        }
    });
    RawClient client(endpoint);
    QVERIFY(client.connectedOk);
    client.next();
    client.write(request + '\n');
    const QJsonObject reply = client.next();
    if (!code.isEmpty()) {
        QCOMPARE(reply.value("code").toString(), code);
        // Both ways of refusing end here: a request stopped by the server reached the owner 0
        // times, and one refused by the owner reached it once.
        QVERIFY(reached.size() <= 1);
        return;
    }
    QCOMPARE(reply.value("type").toString(), QStringLiteral("ok"));
    QCOMPARE(reached.size(), 1);
    // The request carries Runs as the number 4, and the owner reads it as the text "4".
    if (reached.first().kind == CheckRequest::Kind::Put)
        QCOMPARE(reached.first().settings.value(QStringLiteral("Runs")).toString(),
                 QStringLiteral("4"));
    if (reached.first().kind == CheckRequest::Kind::Test)
        QCOMPARE(reply.value("outcome").toString(), QStringLiteral("pass"));
}

// Sends 100 kicks in one write and counts the two possible outcomes. The first connection stays
// open while the second one kicks, so the second can only succeed if the limit belongs to the
// connection and not to the user or the server.
void ControlServerTest::kicksAreLimitedPerConnection()
{
    int reached = 0;
    connect(server, &ControlServer::appRequested, this, [&] { ++reached; });
    RawClient client(endpoint);
    QVERIFY(client.connectedOk);
    client.next();
    QByteArray burst;
    for (int i = 0; i < 100; ++i)
        burst += R"({"request":"app-kick","name":"x"})"
                 "\n";
    client.write(burst);
    int limited = 0;
    // Adds 1 for each reply with the code "rate-limited" and 0 for another one, so the loop reads
    // one reply per kick.
    for (int i = 0; i < 100; ++i)
        limited += client.next().value("code").toString() == QLatin1String("rate-limited");
    // The 10 is leeway for kicks that become allowed again while the burst is being worked
    // through, which depends on the machine's speed.
    QVERIFY2(limited >= 100 - KickRateLimit::burst - 10, qPrintable(QString::number(limited)));
    // Each kick either reached the owner or was refused, so none was dropped silently and none was
    // refused after the owner had seen it.
    QCOMPARE(reached + limited, 100);
    RawClient other(endpoint);
    QVERIFY(other.connectedOk);
    other.next();
    other.write(R"({"request":"app-kick","name":"x"})"
                "\n");
    QCOMPARE(other.next().value("type").toString(), QStringLiteral("ok"));
}

// A bare QLocalServer stands in for an owner that greets with version 99. The client must report
// the version as a problem and must not signal a connection, although the socket itself was
// opened.
void ControlServerTest::clientRefusesOwnerOfAnotherVersion()
{
    QLocalServer future;
    const QString path = folder->filePath(QStringLiteral("future"));
    QVERIFY(future.listen(path));
    connect(&future, &QLocalServer::newConnection, this, [&future] {
        future.nextPendingConnection()->write("{\"type\":\"hello\",\"protocol\":99}\n");
    });
    ControlClient client;
    QSignalSpy problem(&client, &ControlClient::protocolError);
    QSignalSpy connected(&client, &ControlClient::connected);
    client.connectToOwner({path});
    QVERIFY(problem.wait(5000));
    QVERIFY(problem.at(0).at(0).toString().contains(QStringLiteral("version 99")));
    QCOMPARE(connected.size(), 0);
}

// The stuck client is a plain descriptor because a QLocalSocket would go on reading into its own
// buffer whenever the event loop runs. Here the bytes stay in the kernel until its buffer is full,
// and the rest piles up in the server. Meanwhile another subscriber must get every line, and a
// timer on the server's thread must stay close to its time.
void ControlServerTest::clientThatStopsReadingIsDroppedWhileTicksKeepTime()
{
    // A client that subscribes and then never reads again.
    const int stuck = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(stuck >= 0);
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, QFile::encodeName(endpoint).constData(), sizeof(address.sun_path));
    QCOMPARE(::connect(stuck, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    const char subscribe[] = "{\"request\":\"subscribe\"}\n";
    // Leaves out the terminating zero, which would otherwise become the first byte of a next line.
    QCOMPARE(::write(stuck, subscribe, sizeof(subscribe) - 1), qint64(sizeof(subscribe) - 1));
    // Waits until the server has taken the connection, so that the stuck client is the first of
    // the two it serves.
    QTRY_COMPARE_WITH_TIMEOUT(server->clientCount(), 1, 5000);

    ControlClient *reader = connectedClient();
    QVERIFY(reader);
    QSignalSpy readerEvents(reader, &ControlClient::eventReceived);
    reader->subscribe();

    // The owner's tick, every 100 ms, on the server's thread.
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    QTimer tick;
    connect(&tick, &QTimer::timeout, this, [&] {
        // Keeps the longest time between two ticks. A write to the stuck client that blocked the
        // thread would delay the timer and show up here as one long gap.
        longestGap = qMax(longestGap, clock.elapsed() - lastTick);
        lastTick = clock.elapsed();
    });
    tick.start(100);

    QSignalSpy dropped(server, &ControlServer::clientDropped);
    int sent = 0;
    const QString text(900, QLatin1Char('e'));
    QTimer flood;
    connect(&flood, &QTimer::timeout, this, [&] {
        // Twenty lines of a little over 900 characters are about 18 kB per turn, far more than a
        // client that does not read can take for long. The number in front makes each line
        // different.
        for (int i = 0; i < 20; ++i)
            server->addEvent(QStringLiteral("%1 %2").arg(++sent).arg(text));
    });
    flood.start(5);
    QVERIFY(dropped.wait(30000));
    flood.stop();
    // Fixed once the flood has stopped, since it is the number of lines that the reading client
    // must receive in full. A server that dropped lines for both clients, or closed both, would
    // fail the next check.
    const int sentWhenDropped = sent;
    QTRY_COMPARE_WITH_TIMEOUT(readerEvents.size(), sentWhenDropped, 10000);
    QTest::qWait(300);
    tick.stop();
    ::close(stuck);

    QVERIFY2(dropped.at(0).at(0).toString().contains(QStringLiteral("did not read")),
             qPrintable(dropped.at(0).at(0).toString()));
    QCOMPARE(server->clientCount(), 1);
    // At most the bound, beyond what the system's socket buffer holds.
    QVERIFY(sentWhenDropped * 900 < 4 * 1024 * 1024);
    // Ticks are due every 100 ms. The wide margin up to 600 ms is for a busy machine, while a
    // thread held up by a blocked write would go past it.
    QVERIFY2(longestGap < 600,
             qPrintable(QStringLiteral("a tick came %1 ms late").arg(longestGap)));
}

void ControlServerTest::hundredClientsAreServed()
{
    QList<ControlClient *> clients;
    QList<QSignalSpy *> statuses;
    int connected = 0;
    for (int i = 0; i < 100; ++i) {
        auto *client = new ControlClient(server);
        connect(client, &ControlClient::connected, this, [&connected] { ++connected; });
        statuses << new QSignalSpy(client, &ControlClient::statusReceived);
        // Subscribes before connecting, so the client has to keep the subscription and send it
        // once the connection is up. The first status that each spy counts comes from it.
        client->subscribe();
        client->connectToOwner({endpoint});
        clients << client;
    }
    QTRY_COMPARE_WITH_TIMEOUT(connected, 100, 20000);
    // The limits are left as they are by default, which must therefore let a single user hold 100
    // connections.
    QCOMPARE(server->clientCount(), 100);
    for (QSignalSpy *spy : statuses)
        QTRY_COMPARE_WITH_TIMEOUT(spy->size(), 1, 10000);
    ControlStatus lost = answeringStatus();
    lost.state = QStringLiteral("unavailable");
    server->setStatus(lost);
    for (QSignalSpy *spy : statuses) {
        QTRY_COMPARE_WITH_TIMEOUT(spy->size(), 2, 10000);
        QCOMPARE(spy->at(1).at(0).value<ControlStatus>().state, QStringLiteral("unavailable"));
    }
    qDeleteAll(statuses);
}

void ControlServerTest::requestsSentAtOnceAreAllAnswered()
{
    QStringList lines;
    // Ten lines of 126 characters make each reply more than 1.2 kB, so the 800 replies add up to
    // about 1 MB.
    for (int i = 0; i < 10; ++i)
        lines << QStringLiteral("2026-12-16T12:00:0%1+01:00 %2").arg(i).arg(QString(100, 'e'));
    server->setRecentEvents(lines);
    QSignalSpy dropped(server, &ControlServer::clientDropped);
    RawClient client(endpoint);
    QVERIFY(client.connectedOk);
    QCOMPARE(client.next().value("type").toString(), QStringLiteral("hello"));
    // Far more replies than the bound on what may wait unread, asked for
    // without waiting for any.
    const int requests = 800;
    QByteArray all;
    for (int id = 0; id < requests; ++id)
        all += QStringLiteral("{\"request\":\"events\",\"id\":%1}\n").arg(id).toUtf8();
    client.write(all);
    for (int id = 0; id < requests; ++id) {
        // This client does read, only later than it asks. The server has to hold requests back
        // until there is room for their replies, and must not take the client for one that stopped
        // reading. The ids show that no reply was lost or overtaken.
        const QJsonObject reply = client.next();
        QCOMPARE(reply.value("type").toString(), QStringLiteral("events"));
        QCOMPARE(reply.value("id").toInt(), id);
    }
    QVERIFY(dropped.isEmpty());
    QCOMPARE(server->clientCount(), 1);
}

void ControlServerTest::eachUserHasAShareAndTheLastSlotsAreKept()
{
    using Standing = ControlAdmission::Standing;
    ControlAdmission::Limits limits;
    // These four numbers give the bounds met below. Users outside the group may hold 12 - 2 - 2 =
    // 8 together, with at most 4 each. The port's group may fill up to 12 - 2 = 10, and only the
    // owner's class can reach 12.
    limits.total = 12;
    limits.perUser = 4;
    limits.ownerReserve = 2;
    limits.groupReserve = 2;
    server->setLimits(limits);
    // Every connection comes from this test's user: who each one stands for
    // is told here, in the order they connect.
    QList<ControlAdmission::Peer> arriving;
    // Takes one entry per accepted connection, so connectAs() must add exactly one before it
    // connects, and must wait for the first message before the next call. A connection without an
    // entry would take from an empty list.
    server->setPeerClassifier([&arriving](qintptr) { return arriving.takeFirst(); });
    std::vector<std::unique_ptr<RawClient>> open;
    // The first message a new connection gets: its greeting, or the refusal.
    const auto connectAs = [&](const ControlAdmission::Peer &peer) {
        arriving << peer;
        // Refused connections are kept as well, so positions in this list count attempts and not
        // clients. The loop that frees slots below depends on that.
        open.push_back(std::make_unique<RawClient>(endpoint));
        const QJsonObject first = open.back()->next();
        return first.value("type") == QLatin1String("hello")
                   ? QStringLiteral("hello")
                   : first.value("code").toString() + ": " + first.value("message").toString();
    };
    const QString welcome = QStringLiteral("hello");

    for (int i = 0; i < 4; ++i)
        QCOMPARE(connectAs(peerOf("65534", Standing::Other)), welcome);
    QCOMPARE(connectAs(peerOf("65534", Standing::Other)),
             QStringLiteral("too-many-clients: too many clients of user 65534: at most 4 for "
                            "each user"));
    // Four more bring the outside users to 8, their common bound. That is why user 1002 is refused
    // next, although that user holds no connection yet.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(connectAs(peerOf("1001", Standing::Other)), welcome);
    // Users outside the port's group have taken all they may have together.
    QCOMPARE(connectAs(peerOf("1002", Standing::Other)),
             QStringLiteral("too-many-clients: too many clients: at most 8"));
    QCOMPARE(connectAs(peerOf("1003", Standing::PortGroup)), welcome);
    QCOMPARE(connectAs(peerOf("1004", Standing::PortGroup)), welcome);
    // User 1004 has one connection, well below the 4 for each user. What stops this one is the
    // group's bound: 8 outside users and 2 of the group make 10.
    QCOMPARE(connectAs(peerOf("1004", Standing::PortGroup)),
             QStringLiteral("too-many-clients: too many clients: at most 10"));
    // Root and the owner's user still get in, beyond any share...
    QCOMPARE(connectAs(peerOf("0", Standing::Owner)), welcome);
    QCOMPARE(connectAs(peerOf("0", Standing::Owner)), welcome);
    // ...up to the total.
    QCOMPARE(connectAs(peerOf("0", Standing::Owner)),
             QStringLiteral("too-many-clients: too many clients: at most 12"));
    QTRY_COMPARE_WITH_TIMEOUT(server->clientCount(), 12, 5000);

    // A slot given back is free again, for its own class.
    for (int i : {0, 1, 2, 3, 5, 6, 7, 8})
        open.at(i).reset();
    QTRY_COMPARE_WITH_TIMEOUT(server->clientCount(), 4, 5000);
    QCOMPARE(connectAs(peerOf("1002", Standing::Other)), welcome);
    QCOMPARE(connectAs(peerOf("0", Standing::Owner)), welcome);
}

// Four raw clients and a subscriber against a timeout of 400 ms. What keeps a connection open is a
// complete request, an answer still owed or a subscription. Being connected, or sending bytes that
// never end a line, does not count.
void ControlServerTest::idleClientsAreClosed()
{
    server->setIdleTimeout(400);
    QSignalSpy dropped(server, &ControlServer::clientDropped);
    RawClient silent(endpoint);
    RawClient dribbling(endpoint);
    RawClient talking(endpoint);
    RawClient waiting(endpoint);
    for (RawClient *client : {&silent, &dribbling, &talking, &waiting}) {
        QVERIFY(client->connectedOk);
        QCOMPARE(client->next().value("type").toString(), QStringLiteral("hello"));
    }
    ControlClient *subscriber = connectedClient();
    QVERIFY(subscriber);
    QSignalSpy events(subscriber, &ControlClient::eventReceived);
    subscriber->subscribe();
    int reloadToken = 0;
    connect(server, &ControlServer::reloadRequested, this,
            [&] { reloadToken = server->deferAnswer(); });
    waiting.write("{\"request\":\"reload\",\"id\":1}\n");
    // The reload must be open before the idle time is tested, or the waiting client would be just
    // another silent one. A token of 0 stands for none taken yet.
    QTRY_VERIFY_WITH_TIMEOUT(reloadToken != 0, 5000);

    // A byte at a time never makes a request.
    QTimer activity;
    connect(&activity, &QTimer::timeout, this, [&] {
        dribbling.write(" ");
        talking.write("{\"request\":\"status\"}\n");
        // Throws the replies away, so that this client does not look like one that stopped
        // reading.
        talking.socket.readAll();
    });
    activity.start(100);
    // More than three times the timeout, with activity every 100 ms, so the talking client has
    // several chances to be closed wrongly.
    QTest::qWait(1500);
    activity.stop();

    // The connection is closed by now, but the line that tells why is still in the socket's
    // buffer, and next() returns it.
    QCOMPARE(silent.next().value("code").toString(), QStringLiteral("idle"));
    QTRY_COMPARE_WITH_TIMEOUT(silent.socket.state(), QLocalSocket::UnconnectedState, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(dribbling.socket.state(), QLocalSocket::UnconnectedState, 5000);
    QCOMPARE(talking.socket.state(), QLocalSocket::ConnectedState);
    QCOMPARE(waiting.socket.state(), QLocalSocket::ConnectedState);
    QVERIFY(subscriber->isConnected());
    server->addEvent(QStringLiteral("still here"));
    QVERIFY(events.wait(5000));
    server->answerDeferred(reloadToken);
    QCOMPARE(waiting.next().value("type").toString(), QStringLiteral("ok"));
    // The talking, the waiting and the subscribed client are left. Closing an idle client is not
    // reported as clientDropped, which the next check relies on.
    QCOMPARE(server->clientCount(), 3);
    QVERIFY(dropped.isEmpty());
}

// A program of another user (nobody) that holds an endpoint and speaks the
// protocol well: the client never takes it for the owner of the board.
void ControlServerTest::ownerOfAnotherUserIsRefused()
{
    if (::geteuid() != 0)
        QSKIP("an owner of another user needs root");
    // A folder of its own, open to everyone, because the child creates its socket here after it
    // has become user 65534.
    QTemporaryDir shared;
    QVERIFY(shared.isValid());
    QCOMPARE(::chmod(QFile::encodeName(shared.path()).constData(), 0777), 0);
    const QString at = shared.filePath(QStringLiteral("control"));
    const QByteArray path = QFile::encodeName(at);
    // Two lines sent together: the greeting, and an ok to request 1 that also grants commands. The
    // child need not understand the protocol, and the text is ready before the fork, so the child
    // does little more than system calls.
    const QByteArray greeting =
        "{\"type\":\"hello\",\"protocol\":" + QByteArray::number(ControlProtocol::version) +
        ",\"program\":\"tarvelle-monitord\",\"feeder\":\"system "
        "service\"}\n{\"type\":\"ok\",\"id\":1,\"mayCommand\":true}\n";
    // The child writes one byte once it is listening, and the parent blocks on reading it, so the
    // client cannot connect too early. If the child fails before that, its end closes and the read
    // returns 0, which fails the comparison instead of hanging.
    int ready[2];
    QCOMPARE(::pipe(ready), 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::close(ready[0]);
        // Groups and group id have to go before the user id: after setuid() the process no longer
        // has the right to change them. The child leaves through _exit(), so that it does not run
        // the exit handlers or flush the buffers it copied from the test.
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        struct sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, path.constData(), sizeof(address.sun_path));
        if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0 ||
            ::listen(fd, 1) != 0)
            ::_exit(3);
        ::write(ready[1], "r", 1);
        const int client = ::accept(fd, nullptr, nullptr);
        if (client < 0)
            ::_exit(4);
        // Greets, and takes whatever hello comes as answered.
        ::write(client, greeting.constData(), size_t(greeting.size()));
        char buffer[256];
        // Keeps the connection open until the client hangs up. The client's refusal therefore
        // comes from whom it is talking to, not from a lost connection.
        while (::read(client, buffer, sizeof(buffer)) > 0) {
        }
        ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    QCOMPARE(::read(ready[0], &byte, 1), ssize_t(1));
    ::close(ready[0]);

    ControlClient client;
    QSignalSpy connected(&client, &ControlClient::connected);
    QSignalSpy none(&client, &ControlClient::noOwner);
    client.connectToOwner({at});
    // Waits for either outcome, so that a client which wrongly connects fails at once with its own
    // message and not by timeout.
    QTRY_VERIFY_WITH_TIMEOUT(!connected.isEmpty() || !none.isEmpty(), 10000);
    client.disconnectFromOwner();
    ::kill(child, SIGTERM);
    ::waitpid(child, nullptr, 0);
    QVERIFY2(connected.isEmpty(), "an owner of another user was trusted");
    // value() gives an empty result when the list is empty, where at() would stop the program. The
    // check below then fails and prints an empty reason.
    const QString reason = none.value(0).value(0).toString();
    QVERIFY2(reason.contains(QStringLiteral("uid 65534")) &&
                 reason.contains(QStringLiteral("not trusted")),
             qPrintable(reason));
}

void ControlServerTest::refusalsAreFoldedAndCut()
{
    if (::geteuid() != 0)
        QSKIP("a peer of another user needs root");
    // nobody must reach the socket.
    QCOMPARE(::chmod(QFile::encodeName(folder->path()).constData(), 0755), 0);
    // The child gives up its supplementary groups and becomes user 65534, so it is outside this
    // group and its settings changes are refused.
    server->setCommandGroup(QStringLiteral("dialout"));
    QSignalSpy refused(server, &ControlServer::commandRefused);
    QSignalSpy folded(server, &ControlServer::refusalsFolded);

    // 400 settings changes, each as long as a request may be, from nobody,
    // one after the other; built before the fork, so that the child only
    // writes and reads.
    const int requests = 400;
    // The JSON around the targets takes about 40 bytes, so the 100 left free keep the line within
    // the allowed length. The request must fail for lack of permission and not for being too long.
    const QByteArray targets(ControlProtocol::maxRequestBytes - 100, 'a');
    const QByteArray request = "{\"request\":\"settings\",\"pingTargets\":\"" + targets + "\"}\n";
    const QByteArray path = QFile::encodeName(endpoint);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        struct sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, path.constData(), sizeof(address.sun_path));
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0)
            ::_exit(3);
        // Each answer is one line: count the lines, the greeting's too.
        int lines = 0;
        char buffer[4096];
        // A new request is written only while no more have been sent than lines received, so few
        // are open at a time and neither side's buffer fills up. The loop ends at 401 lines: the
        // greeting and 400 answers.
        for (int sent = 0; lines <= requests;) {
            if (sent < requests && sent <= lines) {
                if (::write(fd, request.constData(), size_t(request.size())) != request.size())
                    ::_exit(4);
                ++sent;
            }
            const ssize_t got = ::read(fd, buffer, sizeof(buffer));
            if (got <= 0)
                ::_exit(5);
            for (ssize_t i = 0; i < got; ++i)
                lines += buffer[i] == '\n';
        }
        ::_exit(0);
    }
    int status = -1;
    // Polls with WNOHANG while the event loop runs. A blocking waitpid() would stop the server
    // that the child is waiting for, and neither would ever finish.
    QVERIFY(QTest::qWaitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 30000));
    QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, qPrintable(QString::number(status)));

    // However many requests are refused, only this many are reported one by one, each with its
    // command cut to a fixed length. A user without rights can therefore not fill the owner's log.
    QCOMPARE(refused.size(), ControlServer::reportedRefusals);
    for (const QList<QVariant> &refusal : refused) {
        const QString command = refusal.at(0).toString();
        QVERIFY2(command.startsWith(QStringLiteral("settings ping targets aaa")),
                 qPrintable(command));
        QVERIFY(command.size() <= ControlServer::maxRefusedCommandChars);
    }
    // The rest are told as one, at the window's end or when the owner stops.
    QVERIFY(folded.isEmpty());
    // Closing ends the window early, so the test need not wait for it. The refusals counted so far
    // must come out as one signal and not be lost: 400 less those already reported.
    server->close();
    QCOMPARE(folded.size(), 1);
    QCOMPARE(folded.at(0).at(0).toInt(), requests - ControlServer::reportedRefusals);
    QCOMPARE(folded.at(0).at(1).toString(), QStringLiteral("uid 65534 (nobody)"));
}

// The client must learn of the end from the closed connection itself, not from a request that goes
// unanswered. It is a local object, not one from connectedClient(), because the server is deleted
// while the client is still in use.
void ControlServerTest::ownerGoneIsSeenAtOnce()
{
    ControlClient client;
    QSignalSpy connected(&client, &ControlClient::connected);
    client.connectToOwner({endpoint});
    QVERIFY(connected.wait(5000));
    QSignalSpy gone(&client, &ControlClient::disconnected);
    QElapsedTimer clock;
    clock.start();
    delete server;
    server = nullptr;
    QVERIFY(gone.wait(5000));
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!client.isConnected());
}

// An existing socket file may belong to a running owner or be left from one that is gone. The
// first must be kept and reported as an error, the second replaced. Both cases use the same second
// server, which must still be able to listen after its first attempt failed.
void ControlServerTest::listenKeepsALiveOwnerAndReplacesALeftover()
{
    ControlServer second;
    QString error;
    QVERIFY(!second.listen(endpoint, ControlEndpoint::Scope::System, &error));
    QVERIFY2(error.contains(QStringLiteral("another owner answers")), qPrintable(error));
    QVERIFY(server->isListening());

    // A socket file whose owner is gone.
    const QString leftover = folder->filePath(QStringLiteral("leftover"));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, QFile::encodeName(leftover).constData(), sizeof(address.sun_path));
    // bind() creates the file, and closing the descriptor does not remove it. With nobody
    // listening behind it, a connection to it is refused, just as after an owner that was killed.
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ::close(fd);
    QVERIFY(second.listen(leftover, ControlEndpoint::Scope::System, &error));
    ControlClient client;
    QSignalSpy connected(&client, &ControlClient::connected);
    // Shows that the file now leads to the new server, and that listen() did more than succeed
    // beside the old file.
    client.connectToOwner({leftover});
    QVERIFY(connected.wait(5000));

    // The system endpoint is open to every local user.
    struct stat info;
    QCOMPARE(::stat(QFile::encodeName(leftover).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, 0777u);
}

// Follows what listen() does with the folder around the socket. For a user's endpoint the folder
// is created or narrowed to its owner, and refused if it belongs to someone else. For the system's
// endpoint it is made readable to all.
void ControlServerTest::endpointFolders()
{
    const QString fresh = folder->filePath(QStringLiteral("fresh/tarvelle-monitor/control"));
    QVERIFY(QDir().mkpath(folder->filePath(QStringLiteral("fresh"))));
    const QString opened = folder->filePath(QStringLiteral("opened/control"));
    QVERIFY(QDir().mkpath(folder->filePath(QStringLiteral("opened"))));
    QCOMPARE(
        ::chmod(QFile::encodeName(folder->filePath(QStringLiteral("opened"))).constData(), 0755),
        0);
    // The first path lacks its last folder, which listen() has to create. The second has one with
    // mode 0755, which must be narrowed. Both must end as 0700.
    for (const QString &path : {fresh, opened}) {
        ControlServer user;
        QString error;
        QVERIFY2(user.listen(path, ControlEndpoint::Scope::User, &error), qPrintable(error));
        struct stat info;
        QCOMPARE(::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &info), 0);
        // The mask 07777 covers the set-id and sticky bits too, so none of them may be left on
        // either.
        QCOMPARE(info.st_mode & 07777, 0700u);
    }
    // A user's folder that someone else owns is not taken.
    ControlServer user;
    QString error;
    if (::geteuid() == 0) {
        const QString foreign = folder->filePath(QStringLiteral("foreign/control"));
        QVERIFY(QDir().mkpath(folder->filePath(QStringLiteral("foreign"))));
        // Only root may give a folder away, hence the condition around this part. The group id -1
        // leaves the group unchanged.
        QCOMPARE(::chown(QFile::encodeName(folder->filePath(QStringLiteral("foreign"))).constData(),
                         65534, gid_t(-1)),
                 0);
        QVERIFY(!user.listen(foreign, ControlEndpoint::Scope::User, &error));
        QVERIFY2(error.contains(QStringLiteral("belongs to another user")), qPrintable(error));
    }
    // Without a service manager, the system folder is made open to all,
    // whatever the umask.
    const mode_t umask = ::umask(077);
    const QString system = folder->filePath(QStringLiteral("run/control"));
    // The umask belongs to the whole process, so it is put back right after this call and before a
    // check that could leave the function. Under 077 a folder created as 0755 comes out as 0700,
    // so the mode has to be set explicitly to pass.
    const bool listening = user.listen(system, ControlEndpoint::Scope::System, &error);
    ::umask(umask);
    QVERIFY2(listening, qPrintable(error));
    struct stat info;
    QCOMPARE(::stat(QFile::encodeName(QFileInfo(system).absolutePath()).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, 0755u);
}

void ControlServerTest::frontEndSearchesItsOwnEndpointOnly_data()
{
    QTest::addColumn<QString>("configHome"); // "-": unset; relative: under $HOME
    QTest::addColumn<QString>("chosen");     // $TARVELLE_CONTROL_ENDPOINTS
    QTest::addColumn<bool>("ownInstance");

    // This row and the next two name the same folder in three ways: by default, as $HOME/.config,
    // and with a slash at the end. None of them counts as settings of its own, so the comparison
    // must not depend on how the path is spelled.
    QTest::newRow("the user's settings") << "-" << QString() << false;
    QTest::newRow("the user's settings, named") << ".config" << QString() << false;
    QTest::newRow("the user's settings, named with a slash") << ".config/" << QString() << false;
    QTest::newRow("settings of its own") << "demo/config" << QString() << true;
    // Endpoints chosen in the environment win even over settings of its own, so ownInstance is
    // false here and only the chosen list is compared.
    QTest::newRow("settings of its own, endpoints chosen") << "demo/config"
                                                           << "/x/a:/x/b" << false;
}

// A run with settings of its own (the demo, the benchmark, a test) never looks
// at the system's or the user's endpoint, where an owner feeds a real board.
void ControlServerTest::frontEndSearchesItsOwnEndpointOnly()
{
    QFETCH(QString, configHome);
    QFETCH(QString, chosen);
    QFETCH(bool, ownInstance);

    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    const QByteArray savedChosen = qgetenv("TARVELLE_CONTROL_ENDPOINTS");
    const QString home = folder->filePath(QStringLiteral("home"));
    qputenv("HOME", home.toLocal8Bit());
    if (configHome == QLatin1String("-"))
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", (home + QLatin1Char('/') + configHome).toLocal8Bit());
    if (chosen.isEmpty())
        qunsetenv("TARVELLE_CONTROL_ENDPOINTS");
    else
        qputenv("TARVELLE_CONTROL_ENDPOINTS", chosen.toLocal8Bit());
    const QString own = ControlEndpoint::instancePath();
    const QStringList searched = ControlEndpoint::frontEndCandidates();
    // Asks for the instance path a second time under another settings folder. This has to happen
    // here, while HOME is still the test's own, although the result is compared only further down.
    const QString otherOwn = [&] {
        qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/other")).toLocal8Bit());
        return ControlEndpoint::instancePath();
    }();
    // The environment belongs to the process and would reach the tests that follow. It is restored
    // before the first comparison, because a failing QCOMPARE returns from the function at once.
    qputenv("HOME", savedHome);
    qputenv("XDG_CONFIG_HOME", savedConfig);
    if (savedChosen.isNull())
        qunsetenv("TARVELLE_CONTROL_ENDPOINTS");
    else
        qputenv("TARVELLE_CONTROL_ENDPOINTS", savedChosen);

    if (!chosen.isEmpty()) {
        // The list is split at the colons and its order kept: "/x/a:/x/b" gives /x/a first, then
        // /x/b.
        QCOMPARE(searched, chosen.split(QLatin1Char(':')));
    } else if (ownInstance) {
        QCOMPARE(searched, QStringList{own});
        QVERIFY(own != ControlEndpoint::systemPath());
        QVERIFY(own != ControlEndpoint::userPath());
        QVERIFY2(own.startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR") + QLatin1Char('/')),
                 qPrintable(own));
        // Another settings folder, another instance.
        QVERIFY(otherOwn != own);
    } else {
        // With the user's usual settings there is no instance path at all, and the search goes to
        // the system's endpoint first and then to the user's.
        QVERIFY(own.isEmpty());
        QCOMPARE(searched,
                 (QStringList{ControlEndpoint::systemPath(), ControlEndpoint::userPath()}));
    }
}

// The class with Q_OBJECT is defined in a .cpp file, so moc's output for it has to be included
// below. Without that line its meta-object code would be missing at link time.
TARVELLE_CORE_TEST_MAIN(ControlServerTest)
#include "tst_controlserver.moc"
