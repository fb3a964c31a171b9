// Applications that tell the real tarvelle-monitord they are alive, through
// the real tarvelle-monitorctl and the endpoint itself, against the virtual
// board: a killed application missed after its timeout (the heartbeat
// withheld only when its action says so), one restarted in time not missed,
// a kick from another user refused, a declared application that never came
// missed at its grace's end, app exec passing its command's status on, and a
// flood of kicks that costs neither the ticks nor memory.

#include "coretestmain.h"
#include "e2eprocesses.h"
#include "notifysocket.h"
#include "serviceprocess.h"
#include "servicerun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Waits and counting windows below are multiples of this interval, so a longer tick lengthens the
// tests as well; fixed timeouts such as 3000 or 4000 ms must still leave room for several ticks.
constexpr int shortTickMs = 300;
constexpr int startupMs = 8000;
// The request that beatsSince() picks out of the board's record; a service that is up but sends
// none of these counts as silent.
const QString heartbeat = QStringLiteral("~U");

struct CtlRun {
    // Stays -1 when the run times out or crashes, so such a run never matches an exit status that
    // a test expects.
    int code = -1;
    QString out;
    QString err;
};

QString describe(const CtlRun &run)
{
    // The two texts go in through one arg() call, which replaces both places in a single pass: a
    // "%3" inside the captured stdout is left as it is.
    return QStringLiteral("exit %1\nstdout: %2\nstderr: %3").arg(run.code).arg(run.out, run.err);
}

// The service as the system unit runs it, with its endpoint in the rig, no
// hold-off, and a board that answers.
class AppsService : public ServiceRun
{
public:
    explicit AppsService(const QString &name) : ServiceRun(name)
    {
        // Set here so that it is in force before startAnswering() writes the configuration and
        // starts the service.
        heartbeatIntervalMs = shortTickMs;
    }

    // Must stay inside the directory that startAnswering() passes as RUNTIME_DIRECTORY; changing
    // one path without the other leaves the clients without a service to reach.
    QString endpoint() const { return rig.path(QStringLiteral("run/control")); }

    // Returns the board once the first heartbeat has reached it, so tests begin with a service
    // that is known to be feeding; nullptr if any step fails. The keys are appended to the
    // configuration as they are, so each line in them needs its own newline.
    BoardProcess *startAnswering(const QByteArray &keys = QByteArray())
    {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("STATE_DIRECTORY"), stateDirectory());
        environment.insert(QStringLiteral("RUNTIME_DIRECTORY"), rig.path(QStringLiteral("run")));
        BoardProcess *board = nullptr;
        // The order of the && chain matters: the configuration and the board are there before the
        // service starts, and the lambda uses the board pointer only after plugBoard() returned
        // one.
        if (writeConfig(portKey() + "Hold_off_min=0\n" + keys) && (board = rig.plugBoard()) &&
            start({QStringLiteral("--control"), QStringLiteral("system")}, environment) &&
            waitUntil([&] { return !board->requests(heartbeat).isEmpty(); }, startupMs))
            return board;
        return nullptr;
    }

    // Kept apart from ctl() because some tests need the bare command line, to put it into a shell
    // loop or to start it without waiting for its end.
    QStringList ctlCommand(const QStringList &arguments,
                           const QString &program = QStringLiteral(CTL_EXE)) const
    {
        return QStringList{program, QStringLiteral("--endpoint"), endpoint()} + arguments;
    }

    // Runs the tool to its end and captures both outputs. A prefix such as setpriv and its options
    // goes in front and becomes the program that is started, with the tool as its argument.
    CtlRun ctl(const QStringList &arguments, const QStringList &prefix = QStringList(),
               const QString &program = QStringLiteral(CTL_EXE)) const
    {
        QProcess process;
        QStringList all = prefix + ctlCommand(arguments, program);
        // start() takes the argument list by reference, so it sees the list after takeFirst() has
        // removed the program from it, whichever argument is evaluated first.
        process.start(all.takeFirst(), all);
        CtlRun run;
        // The event loop runs meanwhile: the service's notifications to the
        // rig's manager must be read, or its sd_notify() stalls it.
        if (!waitUntil([&] { return process.state() == QProcess::NotRunning; }, 30000)) {
            // Killed and waited for, so that the QProcess is not destroyed with its child still
            // running.
            process.kill();
            process.waitForFinished();
            run.err = QStringLiteral("timed out");
            return run;
        }
        // exitCode() means something only after a normal exit; a tool ended by a signal is
        // reported as -1.
        run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }

    // Returns as soon as one line matches. Tests that need an exact number call
    // countJournalLines() afterwards, which looks once and does not wait.
    bool journalHas(const QString &part, int timeoutMs) const
    {
        return waitUntil([&] { return countJournalLines(part) > 0; }, timeoutMs);
    }

    // Heartbeats the board got within the last span.
    static int beatsSince(const BoardProcess *board, qint64 sinceWallMs)
    {
        // The board's whole record is scanned on each call, and the start of the span is
        // inclusive. The argument must be wall-clock milliseconds, as wallClockMs() gives them, to
        // be comparable with the times of the events.
        int count = 0;
        for (const BoardEvent &beat : board->requests(heartbeat))
            count += beat.wallMs >= sinceWallMs ? 1 : 0;
        return count;
    }
};

// The endpoint spoken to directly, as a program that kicks would.
class AppClient
{
public:
    // The greeting goes out before any other request. Whatever comes back for it is left in the
    // socket for the first read(), so callers look for their answer by its fields and not by its
    // position. If no connection comes about in 5 s nothing is sent, and the caller's own wait
    // then fails.
    explicit AppClient(const QString &endpoint)
    {
        socket.connectToServer(endpoint);
        if (socket.waitForConnected(5000))
            send(QJsonObject{{QStringLiteral("request"), QStringLiteral("hello")},
                             {QStringLiteral("protocol"), 2}});
    }
    void send(const QJsonObject &request)
    {
        // One request is one line: the compact form contains no line breaks, and a newline within
        // a string is escaped, so the appended one is the sole separator.
        socket.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
        socket.flush();
    }
    // The answers so far, each a JSON object.
    QList<QJsonObject> read(int waitMs)
    {
        // The result is ignored on purpose: even when nothing new arrives in time, complete lines
        // may already be buffered. With new data the wait ends early.
        socket.waitForReadyRead(waitMs);
        QList<QJsonObject> lines;
        // A line that has arrived in part stays in the socket until a later read() finds its end.
        // A line that is no JSON object yields an empty one.
        while (socket.canReadLine())
            lines << QJsonDocument::fromJson(socket.readLine()).object();
        return lines;
    }
    // Open to the tests, which break the connection with abort() or write raw bytes in bulk.
    QLocalSocket socket;
};

// Resident memory of a process from /proc, in KiB, or -1 if the process is gone or the line is
// missing; the caller checks for a positive value before comparing.
qint64 residentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // Read in one go, since files under /proc report a size of 0. From "VmRSS:   5120 kB" the six
    // characters of the label are cut, the blanks trimmed and the first field taken, giving 5120.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}
} // namespace

// Each test builds its own AppsService under its own name, so no registration or journal line
// carries over to the next. The slots ending in _data supply the rows for the test of the same
// name.
class TestMonitordApps : public QObject
{
    Q_OBJECT

private slots:
    void killedApplicationIsMissed_data();
    void killedApplicationIsMissed();
    void restartedWithinItsTimeoutIsNotMissed();
    void kickFromAnotherUserIsRefused();
    void declaredApplicationThatNeverRegistersIsMissed();
    void execPassesTheCommandsStatusOn();
    void systemdProgramsKickThroughExec_data();
    void systemdProgramsKickThroughExec();
    void appGroupRegistersAndOnlyItsUserNotifies();
    void floodOfKicksIsBounded();
};

void TestMonitordApps::killedApplicationIsMissed_data()
{
    // The column names must match those in QFETCH; withheld is the expected effect on the
    // heartbeats, not something sent to the service.
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("withheld");
    QTest::newRow("report") << QStringLiteral("report") << false;
    QTest::newRow("withhold") << QStringLiteral("withhold") << true;
}

// A program that kicks every second, killed: its deadline passes, the miss
// is journaled with its last note, and the board goes without heartbeats
// only with action=withhold.
void TestMonitordApps::killedApplicationIsMissed()
{
    QFETCH(QString, action);
    QFETCH(bool, withheld);
    AppsService run(QStringLiteral("killed-") + action);
    QVERIFY(run.isValid());
    BoardProcess *board = run.startAnswering();
    QVERIFY(board);

    const CtlRun registered = run.ctl({QStringLiteral("app"), QStringLiteral("register"),
                                       QStringLiteral("player"), QStringLiteral("5"), action});
    QVERIFY2(registered.code == 0, qPrintable(describe(registered)));
    QProcess player;
    // This text is split again by sh, hence the single quotes around the note: they keep its three
    // words one argument and do not become part of it.
    const QString kick =
        run.ctlCommand({QStringLiteral("app"), QStringLiteral("kick"), QStringLiteral("player"),
                        QStringLiteral("--note"), QStringLiteral("'rendered item 42'")})
            .join(QLatin1Char(' '));
    // Kicks come about a second apart, well within the 5 s timeout, so no miss is due while the
    // loop lives.
    player.start(QStringLiteral("sh"),
                 {QStringLiteral("-c"), QStringLiteral("while :; do %1; sleep 1; done").arg(kick)});
    QVERIFY(player.waitForStarted());
    QVERIFY(waitUntil(
        [&] {
            return run.ctl({QStringLiteral("app"), QStringLiteral("list")})
                .out.contains(QStringLiteral("player: up"));
        },
        5000));
    ::kill(pid_t(player.processId()), SIGKILL);
    QVERIFY(waitUntil([&] { return player.state() == QProcess::NotRunning; }, 5000));
    const qint64 killedAt = wallClockMs();

    QVERIFY(run.journalHas(QStringLiteral("player missed its 5 s deadline"), 15000));
    // The last kick came about a second or less before the kill, so the miss is due roughly 4 to 5
    // s after it. The bound of 3 s leaves slack for a loaded machine and still catches a miss
    // declared at the moment the program dies.
    QVERIFY(wallClockMs() - killedAt >= 3000);
    // Exactly one line: a miss is journaled once, not again at each tick that follows.
    QCOMPARE(run.countJournalLines(QStringLiteral("last note 'rendered item 42'")), 1);
    const CtlRun list = run.ctl({QStringLiteral("app"), QStringLiteral("list")});
    QVERIFY2(list.out.contains(QStringLiteral("player missed its 5 s deadline")),
             qPrintable(describe(list)));
    const CtlRun status = run.ctl({QStringLiteral("status")});
    QVERIFY2(status.out.contains(QStringLiteral("\nplayer: player missed its 5 s deadline")),
             qPrintable(describe(status)));
    if (withheld)
        QVERIFY(run.journalHas(QStringLiteral("withheld"), 3000));

    // Several ticks after the miss.
    const qint64 since = wallClockMs() + shortTickMs;
    // The window opens one tick late, so that a heartbeat already under way is not counted. Of the
    // 2400 ms waited, 2100 ms count, about 7 ticks: at least 4 are wanted when the action only
    // reports, none when it withholds.
    QTest::qWait(8 * shortTickMs);
    const int beats = AppsService::beatsSince(board, since);
    if (withheld)
        QVERIFY2(beats == 0, qPrintable(QString::number(beats)));
    else
        QVERIFY2(beats >= 4, qPrintable(QString::number(beats)));

    // It kicks again: fed again.
    QCOMPARE(
        run.ctl({QStringLiteral("app"), QStringLiteral("kick"), QStringLiteral("player")}).code, 0);
    const qint64 back = wallClockMs();
    // With action=withhold this shows that a late kick alone ends the withholding, without a new
    // registration.
    QVERIFY(waitUntil([&] { return AppsService::beatsSince(board, back) > 0; }, 4000));

    // It says it is broken, then goes away: withheld while it failed, fed
    // again once it is gone.
    QCOMPARE(run.ctl({QStringLiteral("app"), QStringLiteral("fail"), QStringLiteral("player"),
                      QStringLiteral("no frames")})
                 .code,
             0);
    // Waited for first, so that the window below starts after the service has taken note of the
    // failure.
    QVERIFY(run.journalHas(QStringLiteral("player failed at"), 3000));
    const qint64 failed = wallClockMs() + shortTickMs;
    QTest::qWait(5 * shortTickMs);
    // The comparison serves both rows: 1500 ms less the first tick leaves about 4 ticks, which
    // must hold no heartbeat when withheld and at least one otherwise.
    QCOMPARE(AppsService::beatsSince(board, failed) == 0, withheld);
    QCOMPARE(
        run.ctl({QStringLiteral("app"), QStringLiteral("unregister"), QStringLiteral("player")})
            .code,
        0);
    const qint64 gone = wallClockMs();
    // Three beats rather than one, to show that feeding goes on after the application is gone; at
    // 300 ms they need about a second.
    QVERIFY(waitUntil([&] { return AppsService::beatsSince(board, gone) >= 3; }, 4000));
    // Holds for both rows, including the one that was withheld twice before.
    QVERIFY(!QFile::exists(run.stateDirectory() + QStringLiteral("/withholding.json")));
}

// A program whose connection breaks keeps its deadline: the state says so,
// and the program started again in time costs nothing.
void TestMonitordApps::restartedWithinItsTimeoutIsNotMissed()
{
    AppsService run(QStringLiteral("restarted"));
    QVERIFY(run.isValid());
    BoardProcess *board = run.startAnswering();
    QVERIFY(board);
    {
        AppClient first(run.endpoint());
        // The 8 s timeout sets the pace of this test: the pause and the four later kicks are
        // chosen to end beyond it.
        first.send({{QStringLiteral("request"), QStringLiteral("app-register")},
                    {QStringLiteral("name"), QStringLiteral("miner")},
                    {QStringLiteral("timeout_s"), 8},
                    {QStringLiteral("action"), QStringLiteral("withhold")}});
        first.send({{QStringLiteral("request"), QStringLiteral("app-kick")},
                    {QStringLiteral("name"), QStringLiteral("miner")}});
        // The connection is cut only after the kick was answered with ok. Cut earlier, it could
        // take the unsent request with it, and there would be no deadline to keep.
        QVERIFY(waitUntil(
            [&] {
                for (const QJsonObject &answer : first.read(100)) {
                    if (answer.value(QStringLiteral("request")) == QLatin1String("app-kick"))
                        return answer.value(QStringLiteral("type")) == QLatin1String("ok");
                }
                return false;
            },
            5000));
        // Drops the connection at once without unregistering, as the end of a crashed program
        // would.
        first.socket.abort();
    }
    QVERIFY(waitUntil(
        [&] {
            return run.ctl({QStringLiteral("app"), QStringLiteral("list")})
                .out.contains(QStringLiteral("miner: connection lost, deadline in"));
        },
        5000));
    // Uses up about 3 of the 8 s, so the new connection comes while the old deadline is still
    // running.
    QTest::qWait(3000);
    AppClient again(run.endpoint());
    // No app-register this time: the registration has outlived its connection, and a kick from the
    // new one is enough to bring it back up.
    again.send({{QStringLiteral("request"), QStringLiteral("app-kick")},
                {QStringLiteral("name"), QStringLiteral("miner")}});
    QVERIFY(waitUntil(
        [&] {
            return run.ctl({QStringLiteral("app"), QStringLiteral("list")})
                .out.contains(QStringLiteral("miner: up, deadline in"));
        },
        5000));
    // Past the first deadline, kicked in time all along.
    for (int i = 0; i < 4; ++i) {
        // Four pauses of 1.5 s add 6 s to the 3 s above, about 9 s since the first kick and so
        // past its 8 s deadline, while no gap between two kicks comes near the timeout.
        QTest::qWait(1500);
        again.send({{QStringLiteral("request"), QStringLiteral("app-kick")},
                    {QStringLiteral("name"), QStringLiteral("miner")}});
    }
    QCOMPARE(run.countJournalLines(QStringLiteral("miner missed")), 0);
    const qint64 since = wallClockMs();
    // The action is withhold, so a miss would also show as a lack of heartbeats here.
    QVERIFY(waitUntil([&] { return AppsService::beatsSince(board, since) >= 2; }, 3000));
}

// Another user may neither kick nor remove root's application: refused,
// journaled, and nothing changes; it may not register one either.
void TestMonitordApps::kickFromAnotherUserIsRefused()
{
    if (::geteuid() != 0)
        QSKIP("changing to another user needs root");
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty())
        QSKIP("setpriv is missing");
    AppsService run(QStringLiteral("outsider"));
    QVERIFY(run.isValid());
    BoardProcess *board = run.startAnswering();
    QVERIFY(board);
    // Opens the rig's directory to other users; otherwise nobody could reach neither the endpoint
    // nor the copied tool, and the test would fail for a reason other than the refusal.
    QCOMPARE(::chmod(QFile::encodeName(run.rig.path(QString())).constData(), 0755), 0);
    // The built tool may lie in a directory that nobody cannot enter, so a copy in the rig is run
    // instead.
    const QString copy = run.rig.path(QStringLiteral("tarvelle-monitorctl"));
    QVERIFY(QFile::copy(QStringLiteral(CTL_EXE), copy));
    // Clearing the supplementary groups matters: without it the process would keep root's groups,
    // and could be admitted through one of them.
    const QStringList asNobody{setpriv, QStringLiteral("--reuid=nobody"),
                               QStringLiteral("--regid=nogroup"), QStringLiteral("--clear-groups")};
    // Registered by root, with an hour's timeout so that no deadline passes during the test.
    QCOMPARE(run.ctl({QStringLiteral("app"), QStringLiteral("register"), QStringLiteral("player"),
                      QStringLiteral("3600")})
                 .code,
             0);

    const CtlRun kick =
        run.ctl({QStringLiteral("app"), QStringLiteral("kick"), QStringLiteral("player"),
                 QStringLiteral("--note"), QStringLiteral("forged")},
                asNobody, copy);
    QVERIFY2(kick.code == 1, qPrintable(describe(kick)));
    QVERIFY2(kick.err.contains(QStringLiteral("belongs to uid 0")), qPrintable(kick.err));
    const CtlRun removal =
        run.ctl({QStringLiteral("app"), QStringLiteral("unregister"), QStringLiteral("player")},
                asNobody, copy);
    QCOMPARE(removal.code, 1);
    const CtlRun own = run.ctl({QStringLiteral("app"), QStringLiteral("register"),
                                QStringLiteral("mine"), QStringLiteral("60")},
                               asNobody, copy);
    // A name that nobody owns yet is refused as well, so the refusal does not depend on the
    // ownership of an existing application.
    QVERIFY2(own.code == 1 && own.err.contains(QStringLiteral("refused")),
             qPrintable(describe(own)));

    // The text ties the test to a system where nobody has uid 65534.
    QVERIFY(run.journalHas(QStringLiteral("Command refused to uid 65534 (nobody)"), 3000));
    QVERIFY(run.countJournalLines(QStringLiteral("app-kick player")) == 1);
    const CtlRun list = run.ctl({QStringLiteral("app"), QStringLiteral("list")});
    // The colon in "mine:" matches the start of a list entry. The application still being up shows
    // that the removal did nothing, and the absent note that the kick did not leave its text
    // behind.
    QVERIFY2(list.out.contains(QStringLiteral("player: up")) &&
                 !list.out.contains(QStringLiteral("forged")) &&
                 !list.out.contains(QStringLiteral("mine:")),
             qPrintable(describe(list)));
    const qint64 since = wallClockMs();
    QVERIFY(waitUntil([&] { return AppsService::beatsSince(board, since) >= 2; }, 3000));
}

// Declared in the configuration, it never comes: missed when its grace ends,
// and the miss withholds as declared.
void TestMonitordApps::declaredApplicationThatNeverRegistersIsMissed()
{
    AppsService run(QStringLiteral("declared"));
    QVERIFY(run.isValid());
    // The last field is the grace of 3 s that the journal line below names, and withhold is the
    // action taken when it ends.
    BoardProcess *board = run.startAnswering("Apps=kiosk:30::withhold:3\n");
    QVERIFY(board);
    // Has to be asked before the 3 s grace is over, so nothing slow may be put between the start
    // and this call.
    const CtlRun waiting = run.ctl({QStringLiteral("app"), QStringLiteral("list")});
    QVERIFY2(waiting.out.contains(QStringLiteral("kiosk: not registered yet")),
             qPrintable(describe(waiting)));
    QVERIFY(run.journalHas(QStringLiteral("kiosk did not register within its 3 s grace"), 10000));
    const qint64 since = wallClockMs() + shortTickMs;
    QTest::qWait(6 * shortTickMs);
    // Of the 1800 ms waited, the first tick is left out; the remaining 1500 ms, about 5 ticks,
    // must be empty.
    QCOMPARE(AppsService::beatsSince(board, since), 0);
}

// A job run by app exec: its status is reported and passed on, and a
// failing one fails its application; a good one leaves no registration.
void TestMonitordApps::execPassesTheCommandsStatusOn()
{
    AppsService run(QStringLiteral("exec"));
    QVERIFY(run.isValid());
    QVERIFY(run.startAnswering());
    const CtlRun failing = run.ctl(
        {QStringLiteral("app"), QStringLiteral("exec"), QStringLiteral("backup"),
         QStringLiteral("--timeout"), QStringLiteral("30"), QStringLiteral("--"),
         QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("echo working; exit 3")});
    // The 3 is the command's own status, handed through by the tool, and no error code of the tool
    // itself.
    QVERIFY2(failing.code == 3, qPrintable(describe(failing)));
    QVERIFY2(failing.out.contains(QStringLiteral("working")), qPrintable(failing.out));
    QVERIFY2(failing.out.contains(QStringLiteral("sh exited with status 3")),
             qPrintable(failing.out));
    QVERIFY(run.journalHas(QStringLiteral("backup failed at"), 3000));
    QVERIFY(run.countJournalLines(QStringLiteral("sh exited with status 3")) >= 1);

    const CtlRun good =
        run.ctl({QStringLiteral("app"), QStringLiteral("exec"), QStringLiteral("report"),
                 QStringLiteral("--"), QStringLiteral("true")});
    QVERIFY2(good.code == 0, qPrintable(describe(good)));
    const CtlRun list = run.ctl({QStringLiteral("app"), QStringLiteral("list")});
    // The failed job stays listed after its process has ended, while the successful one has been
    // removed.
    QVERIFY2(list.out.contains(QStringLiteral("backup failed")) &&
                 !list.out.contains(QStringLiteral("report:")),
             qPrintable(describe(list)));
    const CtlRun missing =
        run.ctl({QStringLiteral("app"), QStringLiteral("exec"), QStringLiteral("nothing"),
                 QStringLiteral("--"), run.rig.path(QStringLiteral("no-such-program"))});
    // 127 is what shells return for a command that is not found; the path lies in the rig, where
    // no such file exists.
    QCOMPARE(missing.code, 127);
}

void TestMonitordApps::systemdProgramsKickThroughExec_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("script");
    QTest::newRow("systemd-notify")
        << QStringLiteral("systemd-notify")
        << QStringLiteral("systemd-notify --status='frame 7' WATCHDOG=1");
    // The doubled backslash leaves \n in the text that Python gets, and Python turns it into the
    // newline that separates the two assignments of one notification.
    QTest::newRow("python3-systemd")
        << QStringLiteral("/usr/bin/python3")
        << QStringLiteral("/usr/bin/python3 -c 'from systemd import daemon; "
                          "daemon.notify(\"WATCHDOG=1\\nSTATUS=frame 7\")'");
    // Each shell removes one level of quoting, so the innermost one still sees 'frame 7' as a
    // single word.
    QTest::newRow("grandchild")
        << QStringLiteral("systemd-notify")
        << QStringLiteral("sh -c \"sh -c \\\"systemd-notify --status='frame 7' WATCHDOG=1\\\"\"");
}

// Programs written for systemd's watchdog, run by app exec: their
// notification reaches the owner as a kick with its STATUS= as the note, from
// a grandchild too; WATCHDOG=trigger fails the application.
void TestMonitordApps::systemdProgramsKickThroughExec()
{
    QFETCH(QString, program);
    QFETCH(QString, script);
    if (QStandardPaths::findExecutable(program).isEmpty())
        QSKIP("the notifying program is missing");
    // python3 may be present without the systemd module. Any result but 0, a failure to start
    // included, skips the row.
    if (program.endsWith(QLatin1String("python3")) &&
        QProcess::execute(program,
                          {QStringLiteral("-c"), QStringLiteral("import systemd.daemon")}) != 0)
        QSKIP("python3-systemd is missing");
    AppsService run(QStringLiteral("notify"));
    QVERIFY(run.isValid());
    QVERIFY(run.startAnswering());
    // The timer's own kicks come every 10 s: within this run only the
    // program's.
    const CtlRun exec = run.ctl(
        {QStringLiteral("app"), QStringLiteral("exec"), QStringLiteral("player"),
         QStringLiteral("--timeout"), QStringLiteral("30"), QStringLiteral("--"),
         QStringLiteral("sh"), QStringLiteral("-c"),
         QStringLiteral("test -n \"$NOTIFY_SOCKET\" && test \"$WATCHDOG_USEC\" = 30000000 && "
                        "%1 && sleep 1 && systemd-notify WATCHDOG=trigger; sleep 1; exit 1")
             .arg(script)});
    // The script ends with exit 1 whatever happens before, so this status alone proves little. The
    // note and the trigger checked below do: the && chain gets to them only if NOTIFY_SOCKET is
    // set and WATCHDOG_USEC is 30000000, the 30 s timeout in microseconds.
    QVERIFY2(exec.code == 1, qPrintable(describe(exec)));
    AppClient client(run.endpoint());
    client.send(
        {{QStringLiteral("request"), QStringLiteral("app-list")}, {QStringLiteral("id"), 9}});
    QJsonObject player;
    QVERIFY(waitUntil(
        [&] {
            for (const QJsonObject &answer : client.read(100)) {
                // The id sent with the request picks its answer out from others on the connection.
                // Index 0 is enough, as this run registers a single application.
                if (answer.value(QStringLiteral("id")) == 9)
                    player = answer.value(QStringLiteral("apps")).toArray().at(0).toObject();
            }
            return !player.isEmpty();
        },
        5000));
    QCOMPARE(player.value(QStringLiteral("note")).toString(), QStringLiteral("frame 7"));
    // At least one and not exactly one, because both the trigger and the exit status 1 are reasons
    // to fail the application.
    QVERIFY(run.countJournalLines(QStringLiteral("player failed at")) >= 1);
    QVERIFY(run.journalHas(QStringLiteral("WATCHDOG=trigger"), 3000));
}

// A member of App_group, outside the port's group, runs app exec; its
// NOTIFY_SOCKET takes no message of another user, root's included.
void TestMonitordApps::appGroupRegistersAndOnlyItsUserNotifies()
{
    if (::geteuid() != 0)
        QSKIP("changing to another user needs root");
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    const QString notify = QStandardPaths::findExecutable(QStringLiteral("systemd-notify"));
    if (setpriv.isEmpty() || notify.isEmpty())
        QSKIP("setpriv or systemd-notify is missing");
    AppsService run(QStringLiteral("app-group"));
    QVERIFY(run.isValid());
    // The group is the one that the tool is given below through --regid.
    QVERIFY(run.startAnswering("App_group=nogroup\n"));
    QCOMPARE(::chmod(QFile::encodeName(run.rig.path(QString())).constData(), 0755), 0);
    const QString copy = run.rig.path(QStringLiteral("tarvelle-monitorctl"));
    QVERIFY(QFile::copy(QStringLiteral(CTL_EXE), copy));
    const QString shared = run.rig.path(QStringLiteral("shared"));
    QVERIFY(QDir().mkpath(shared));
    // Set explicitly because mkpath() is subject to the umask; nobody has to create a file here
    // that this process then reads.
    QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 0777), 0);
    const QString said = shared + QStringLiteral("/socket");

    QProcess exec;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Inherited from the session of the user who runs the tests, it would point the tool, running
    // as nobody, to a directory of someone else.
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    exec.setProcessEnvironment(environment);
    exec.start(
        setpriv,
        QStringList{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                    QStringLiteral("--init-groups")} +
            run.ctlCommand({QStringLiteral("app"), QStringLiteral("exec"), QStringLiteral("kiosk"),
                            QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
                            QStringLiteral("echo \"$NOTIFY_SOCKET\" > %1; sleep 3").arg(said)},
                           copy));
    QVERIFY(exec.waitForStarted());
    QString socketPath;
    QVERIFY(waitUntil(
        [&] {
            // The shell creates the file before echo fills it, so an empty file means to look
            // again.
            QFile file(said);
            if (file.open(QIODevice::ReadOnly))
                socketPath = QString::fromUtf8(file.readAll()).trimmed();
            return !socketPath.isEmpty();
        },
        8000));
    QVERIFY2(socketPath.startsWith(QLatin1Char('/')), qPrintable(socketPath));
    QFileInfo folder(QFileInfo(socketPath).path());
    QCOMPARE(folder.ownerId(), uint(65534));
    // In Qt's permission flags the lowest two hex digits stand for group and others. A directory
    // of mode 0700 gives 0x7000, with or without 0x0700 for the current user, and the mask leaves
    // 0.
    QCOMPARE(int(folder.permissions() & 0x0077), 0); // nobody else's

    QProcess forged;
    QProcessEnvironment rootEnvironment = QProcessEnvironment::systemEnvironment();
    rootEnvironment.insert(QStringLiteral("NOTIFY_SOCKET"), socketPath);
    forged.setProcessEnvironment(rootEnvironment);
    // Sent as root while the command's sleep of 3 s keeps the tool and its socket alive. Its own
    // exit status is not looked at: the proof is in what the tool prints.
    forged.start(notify, {QStringLiteral("--status=forged"), QStringLiteral("WATCHDOG=1")});
    QVERIFY(waitUntil([&] { return forged.state() == QProcess::NotRunning; }, 5000));
    QVERIFY(waitUntil([&] { return exec.state() == QProcess::NotRunning; }, 15000));
    const QString err = QString::fromUtf8(exec.readAllStandardError());
    // The status is that of the final sleep, so the foreign message has not made the job fail.
    QVERIFY2(exec.exitCode() == 0, qPrintable(err));
    QVERIFY2(err.contains(QStringLiteral("a message from uid 0 was left unread")), qPrintable(err));
    QVERIFY(run.countJournalLines(QStringLiteral("Application kiosk registered by uid 65534")) ==
            1);
}

// Thousands of kicks at once: most are turned away by the connection's
// limit, the heartbeats go on, and the service's memory stays where it was.
void TestMonitordApps::floodOfKicksIsBounded()
{
    AppsService run(QStringLiteral("flood"));
    QVERIFY(run.isValid());
    BoardProcess *board = run.startAnswering();
    QVERIFY(board);
    QCOMPARE(run.ctl({QStringLiteral("app"), QStringLiteral("register"), QStringLiteral("busy"),
                      QStringLiteral("60")})
                 .code,
             0);
    AppClient flooder(run.endpoint());
    const qint64 before = residentKiB(run.service.pid());
    QVERIFY(before > 0);
    const QByteArray note(150, 'x');
    int limited = 0;
    int answered = 0;
    for (int round = 0; round < 5; ++round) {
        QByteArray flood;
        // One line is 197 bytes, so a round hands over 788,000 bytes in a single write, without
        // waiting for any answer in between.
        for (int i = 0; i < 4000; ++i)
            flood += "{\"request\":\"app-kick\",\"name\":\"busy\",\"note\":\"" + note + "\"}\n";
        flooder.socket.write(flood);
        const qint64 since = wallClockMs();
        QVERIFY(waitUntil(
            [&] {
                // Refused kicks are answered too and count here. The total runs on across the
                // rounds, so the third one, with round = 2, waits for 12,000 answers, and for a
                // heartbeat sent after its own flood began.
                for (const QJsonObject &answer : flooder.read(50)) {
                    ++answered;
                    limited +=
                        answer.value(QStringLiteral("code")) == QLatin1String("rate-limited");
                }
                return answered >= 4000 * (round + 1) && AppsService::beatsSince(board, since) > 0;
            },
            30000));
    }
    QVERIFY2(limited > answered / 2, qPrintable(QString::number(limited)));
    // Measured when the answers to all five rounds are in, so that requests still waiting do not
    // count as growth. Up to 8 * 1024 KiB, 8 MiB, is allowed.
    const qint64 after = residentKiB(run.service.pid());
    // AddressSanitizer keeps freed memory in its quarantine (256 MiB unless
    // told otherwise): there the resident size says nothing of a leak.
    if (!qEnvironmentVariableIsSet("ASAN_OPTIONS"))
        QVERIFY2(after - before < 8 * 1024,
                 qPrintable(QStringLiteral("%1 -> %2 KiB").arg(before).arg(after)));
    // Neither the accepted nor the refused kicks leave a journal line, so a flood does not fill
    // the journal.
    QCOMPARE(run.countJournalLines(QStringLiteral("app-kick")), 0);
    const CtlRun list = run.ctl({QStringLiteral("app"), QStringLiteral("list")});
    QVERIFY2(list.out.contains(QStringLiteral("busy: up")), qPrintable(describe(list)));
}

// The moc output is included at the end because the Q_OBJECT class is defined in this source file,
// and that code needs the full class before it.
TARVELLE_CORE_TEST_MAIN(TestMonitordApps)
#include "tst_monitordapps.moc"
