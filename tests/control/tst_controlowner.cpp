// The owner's side of the control endpoint on a real monitor and a board on a
// pseudo-terminal: each command reaches the board as the monitor's own
// command would, a command without a port is refused before the board, the
// status carries the monitor's state and settings, the journal's lines are
// served, and a reload is answered only when its owner says so.

#include "control/controlclient.h"
#include "control/controlserver.h"
#include "core/endpoint/controlowner.h"
#include "core/journal/eventjournal.h"
#include "core/monitor.h"
#include "coretestmain.h"
#include "ptyboard.h"
#include "testplatform.h"

#include <QSignalSpy>
#include <QTemporaryDir>

namespace
{
// A monitor on the board with its own journal, no sleep watching, and its
// owner serving an endpoint in a private folder.
struct Owned {
    // The journal is given the folder's path and the owner the monitor's address, so both must
    // exist by then. The order of the members below sees to that.
    explicit Owned(const QString &port)
        : monitor(platform, new EventJournal(dir.path())),
          owner(&monitor, QStringLiteral("tarvelle-monitor"), QStringLiteral("tray program"))
    {
        // Set before start(), as are the port and the period, so the monitor begins with all of
        // them in place.
        monitor.setSleepWatcher(nullptr);
        monitor.setPort(port);
        // The board gets this as ~W6, which commandsReachTheBoard() waits for, and the status must
        // report it as 6.
        monitor.setPeriod(6);
        monitor.start();
        // Nothing here makes the run folder, so the start also covers an endpoint whose folder is
        // not there yet.
        endpoint = dir.filePath(QStringLiteral("run/control"));
        // Kept for the test to check: a QVERIFY in here would leave only the constructor, and the
        // test would go on.
        started = owner.start(ControlEndpoint::Scope::User, endpoint);
    }
    // Stops the endpoint while the monitor is still whole. In the stop test this is the second
    // call, since the test has stopped the owner itself.
    ~Owned() { owner.stop(); }

    // A client connected to this owner, or nullptr.
    ControlClient *client(QObject *parent)
    {
        // The client belongs to the parent even when nullptr is returned, so a failed connection
        // leaks nothing.
        auto *connected = new ControlClient(parent);
        QSignalSpy ready(connected, &ControlClient::connected);
        connected->connectToOwner({endpoint});
        return ready.wait(5000) ? connected : nullptr;
    }
    QStringList journal() const { return monitor.journal()->lastLines(100); }

    // The order is needed. Members are built from the top down and destroyed from the bottom up,
    // so the owner goes before the monitor it points to, and the folder goes last.
    QTemporaryDir dir;
    TestPlatform platform;
    Monitor monitor;
    ControlOwner owner;
    QString endpoint;
    bool started = false;
};

// The answer to request id: ok, or the error's message.
QString answerTo(QSignalSpy &answers, int id)
{
    // Returns at once if the answer is already there. One spy can gather the answers to several
    // requests, so the id is looked for and not simply the newest entry taken.
    if (!QTest::qWaitFor(
            [&] {
                for (const QList<QVariant> &answer : answers) {
                    if (answer.at(0).toInt() == id)
                        return true;
                }
                return false;
            },
            5000))
        return QStringLiteral("<no answer>");
    for (const QList<QVariant> &answer : answers) {
        // Argument 1 tells whether the request succeeded and argument 3 is the error's message.
        if (answer.at(0).toInt() == id)
            return answer.at(1).toBool() ? QStringLiteral("ok") : answer.at(3).toString();
    }
    return QString();
}
} // namespace

// Each test builds an Owned of its own, so no journal, endpoint or monitor state passes from one
// to the next.
class TestControlOwner : public QObject
{
    Q_OBJECT

private slots:
    void commandsReachTheBoard_data();
    void commandsReachTheBoard();
    void statusAndEventsComeFromTheMonitor();
    void withoutAPortCommandsAreRefused();
    void settingsAndReloadAreTheOwnersBusiness();
    void followersGetTheStopLineThenTheEnd();
};

void TestControlOwner::commandsReachTheBoard_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QList<QByteArray>>("requests");
    QTest::newRow("set 3") << "set 3" << QList<QByteArray>{"~S3"};
    QTest::newRow("release 4") << "release 4" << QList<QByteArray>{"~R4"};
    // A pulse is two requests: the channel is set and then released, in that order.
    QTest::newRow("pulse 3 reset") << "pulse 3 reset" << QList<QByteArray>{"~S3", "~R3"};
    QTest::newRow("test 1") << "test 1" << QList<QByteArray>{"~T1"};
    QTest::newRow("test 2") << "test 2" << QList<QByteArray>{"~T2"};
    QTest::newRow("pause") << "pause" << QList<QByteArray>{"~P1"};
    QTest::newRow("firmware") << "firmware" << QList<QByteArray>{"~I"};
}

void TestControlOwner::commandsReachTheBoard()
{
    QFETCH(QString, command);
    QFETCH(QList<QByteArray>, requests);
    PtyBoard board;
    QVERIFY(board.isValid());
    Owned owned(board.portName());
    QVERIFY(owned.started);
    // The start sends requests of its own. Waiting for the period and then clearing leaves only
    // what the command causes.
    QTRY_VERIFY_WITH_TIMEOUT(board.requestBytes().contains("~W6"), 5000);
    board.clear();
    ControlClient *client = owned.client(this);
    QVERIFY(client);
    QSignalSpy answers(client, &ControlClient::answered);

    const QStringList words = command.split(QLatin1Char(' '));
    // No branch below matches an unknown word, so the id would stay 0 and the missing answer would
    // fail the test.
    int id = 0;
    if (words.at(0) == QLatin1String("set"))
        id = client->setChannel(words.at(1).toInt(), true);
    else if (words.at(0) == QLatin1String("release"))
        id = client->setChannel(words.at(1).toInt(), false);
    else if (words.at(0) == QLatin1String("pulse"))
        id = client->pulse(words.at(1).toInt(), ControlProtocol::PulseWidth::Reset);
    else if (words.at(0) == QLatin1String("test"))
        id = client->selfTest(words.at(1).toInt());
    else if (words.at(0) == QLatin1String("pause"))
        id = client->pause(true);
    else if (words.at(0) == QLatin1String("firmware"))
        id = client->askFirmware();
    QCOMPARE(answerTo(answers, id), QStringLiteral("ok"));
    QTRY_COMPARE_WITH_TIMEOUT(
        [&] {
            // The macro repeats the whole expression, so the board is read afresh at each try.
            // Requests of ~U are dropped wherever they stand, so one between ~S3 and ~R3 does not
            // spoil the comparison.
            QList<QByteArray> got = board.requestBytes();
            got.removeAll("~U");
            return got;
        }(),
        requests, 5000);
    // The journal names the client and the command.
    QVERIFY2(!owned.journal()
                  .filter(QStringLiteral("through the control endpoint: ") + command)
                  .isEmpty(),
             qPrintable(owned.journal().join(QLatin1Char('\n'))));
    // Each request's own line, a pulse's release too, names the client by
    // its program's full path, never as the menu; its record says so too.
    const QString program = QCoreApplication::applicationFilePath();
    // A pulse must leave two records, and the second comes only with the release, hence the wait.
    // The kind is "menu" for a client's command too, so the origin and the text have to tell them
    // apart.
    QTRY_COMPARE_WITH_TIMEOUT(owned.journal().filter(QStringLiteral("{\"kind\":\"menu\"")).size(),
                              requests.size(), 5000);
    for (const QString &line : owned.journal().filter(QStringLiteral("{\"kind\":\"menu\""))) {
        // The client runs in this same process, so the program named is the test itself.
        QVERIFY2(line.contains(QStringLiteral(" Command from %1 (uid ").arg(program)),
                 qPrintable(line));
        QVERIFY2(!line.contains(QStringLiteral(" Menu: ")), qPrintable(line));
        QVERIFY2(line.contains(QStringLiteral("\"origin\":\"client\"")), qPrintable(line));
        QVERIFY2(line.contains(QStringLiteral("\"client\":\"%1\"").arg(program)), qPrintable(line));
    }
}

void TestControlOwner::statusAndEventsComeFromTheMonitor()
{
    PtyBoard board;
    Owned owned(board.portName());
    QVERIFY(owned.started);
    ControlClient *client = owned.client(this);
    QVERIFY(client);
    // The spies are set up before subscribing, so the first status and the past lines are not
    // missed.
    QSignalSpy statuses(client, &ControlClient::statusReceived);
    QSignalSpy recent(client, &ControlClient::eventsReceived);
    QSignalSpy events(client, &ControlClient::eventReceived);
    client->subscribe(100);
    QTRY_VERIFY_WITH_TIMEOUT(!recent.isEmpty(), 5000);
    // Argument 1 holds the past lines. The start must be among them exactly once.
    QVERIFY(recent.first().at(1).toStringList().filter(QStringLiteral("Started ")).size() == 1);
    // Several statuses may arrive while the board is coming up, so the newest is looked at until
    // it says the board answers.
    QTRY_VERIFY_WITH_TIMEOUT(!statuses.isEmpty() &&
                                 statuses.last().at(0).value<ControlStatus>().state ==
                                     QLatin1String("answering"),
                             8000);
    const ControlStatus status = statuses.last().at(0).value<ControlStatus>();
    QCOMPARE(status.level, ControlStatus::Level::Protected);
    QCOMPARE(status.port, board.portName());
    QCOMPARE(status.periodMinutes, 6);
    QVERIFY(status.lastAnswer.isValid());
    QVERIFY(status.text.startsWith(QStringLiteral("Board answering on ")));
    QVERIFY(!status.extra.value(QStringLiteral("toolTip")).toString().isEmpty());
    QCOMPARE(status.extra.value(QStringLiteral("pingMode")).toBool(), false);
    QCOMPARE(status.extra.value(QStringLiteral("pingRule")).toString(), QStringLiteral("any"));
    // A line journaled now is pushed, with its time.
    owned.monitor.journal()->append(QStringLiteral("A line of the test"));
    // Gives the first pushed line that ends in the test's text, or an empty string if none has
    // come. The space before the text asks for something in front of it.
    const auto pushed = [&] {
        for (const QList<QVariant> &event : events) {
            const QString line = event.at(0).toString();
            if (EventJournal::humanText(line).endsWith(QStringLiteral(" A line of the test")))
                return line;
        }
        return QString();
    };
    QTRY_VERIFY_WITH_TIMEOUT(!pushed().isEmpty(), 5000);
    QVERIFY2(pushed().size() > QStringLiteral(" A line of the test").size(), qPrintable(pushed()));
    // Whole, with its record, so that a front end's timeline reads it as
    // the owner's own readers do.
    QCOMPARE(EventJournal::record(pushed()).value(QStringLiteral("kind")).toString(),
             QStringLiteral("note"));
    // The time has to be readable from the pushed line itself, since a follower has no other
    // source for it.
    QVERIFY(EventJournal::timeOf(pushed()).isValid());
}

void TestControlOwner::withoutAPortCommandsAreRefused()
{
    // The braces are needed: with round brackets this would declare a function named owned.
    Owned owned{QString()};
    QVERIFY(owned.started);
    ControlClient *client = owned.client(this);
    QVERIFY(client);
    QSignalSpy answers(client, &ControlClient::answered);
    // The request is sent while the arguments are worked out, and answerTo() then waits for the id
    // it returned. The later calls share the spy, as their ids differ.
    QCOMPARE(answerTo(answers, client->pulse(4, ControlProtocol::PulseWidth::Power)),
             QStringLiteral("no port is chosen"));
    QCOMPARE(answerTo(answers, client->selfTest(1)), QStringLiteral("no port is chosen"));
    QCOMPARE(answerTo(answers, client->askFirmware()), QStringLiteral("no port is chosen"));
    // A refused command must leave no line that reads as if it had been carried out.
    QVERIFY(owned.journal().filter(QStringLiteral("through the control endpoint")).isEmpty());
}

void TestControlOwner::settingsAndReloadAreTheOwnersBusiness()
{
    PtyBoard board;
    Owned owned(board.portName());
    QVERIFY(owned.started);
    // These watch the owner and not the client: settings and reloads are handed on as signals, for
    // the program around the owner to act on.
    QSignalSpy changes(&owned.owner, &ControlOwner::settingsChangeRequested);
    QSignalSpy reloads(&owned.owner, &ControlOwner::reloadRequested);
    ControlClient *client = owned.client(this);
    QVERIFY(client);
    QSignalSpy answers(client, &ControlClient::answered);

    // The answer is ok although nothing here applies the change. The owner answers for having
    // passed it on.
    QCOMPARE(answerTo(answers, client->setPeriod(3)), QStringLiteral("ok"));
    QCOMPARE(changes.size(), 1);
    QCOMPARE(*changes.at(0).at(0).value<SettingsChange>().periodMinutes, 3);

    const int reload = client->reload();
    // The reload has reached the owner by now, so an answer still missing is being held back and
    // is not merely late.
    QTRY_COMPARE_WITH_TIMEOUT(reloads.size(), 1, 5000);
    // Gives a premature answer time to arrive. Without the pause the loop below would pass before
    // one could get through.
    QTest::qWait(300);
    for (const QList<QVariant> &answer : answers)
        QVERIFY(answer.at(0).toInt() != reload);
    // Lets the waiting answer go, and the client then gets its ok.
    owned.owner.reloadFinished();
    QCOMPARE(answerTo(answers, reload), QStringLiteral("ok"));
}

void TestControlOwner::followersGetTheStopLineThenTheEnd()
{
    PtyBoard board;
    QVERIFY(board.isValid());
    Owned owned(board.portName());
    QVERIFY(owned.started);
    ControlClient *follower = owned.client(this);
    QVERIFY(follower);
    QSignalSpy events(follower, &ControlClient::eventReceived);
    QSignalSpy gone(follower, &ControlClient::disconnected);
    QSignalSpy answers(follower, &ControlClient::answered);
    const int subscribed = follower->subscribe();
    // The subscription has to be in force before the stop, or the last line could pass the
    // follower by.
    QCOMPARE(answerTo(answers, subscribed), QStringLiteral("ok"));

    // The order both programs stop in: the endpoint first, then the monitor.
    owned.owner.stop();
    // This writes the "Stopped in order" line, after the endpoint has been told to stop. The
    // follower's connection must therefore outlive stop() long enough to carry it.
    owned.monitor.shutDown();
    // Once the connection has ended no more events can follow, so the last one in the spy is
    // really the last line sent.
    QVERIFY(gone.wait(10000));
    QVERIFY(!events.isEmpty());
    QVERIFY2(EventJournal::humanText(events.constLast().at(0).toString())
                 .endsWith(QStringLiteral(" Stopped in order")),
             qPrintable(events.constLast().at(0).toString()));
    // No one new comes in meanwhile.
    ControlClient late;
    QSignalSpy noOwner(&late, &ControlClient::noOwner);
    QSignalSpy connected(&late, &ControlClient::connected);
    late.connectToOwner({owned.endpoint});
    // Waits for either outcome, so a connection that wrongly succeeds is noticed at once and the
    // next check reports it.
    QTRY_VERIFY_WITH_TIMEOUT(!noOwner.isEmpty() || !connected.isEmpty(), 5000);
    QVERIFY(connected.isEmpty());
}

TARVELLE_CORE_TEST_MAIN(TestControlOwner)
#include "tst_controlowner.moc"
