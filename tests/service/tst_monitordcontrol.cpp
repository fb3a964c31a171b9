// The real tarvelle-monitord serving its control endpoint, asked by the real
// tarvelle-monitorctl, against the virtual board: what status and check say
// in each state, a reload that returns once the board has the period, the
// settings a front end changes outliving a restart, a command from a user
// outside the group refused before it reaches the board, and a client that
// floods requests and stops reading held back while the heartbeats keep their
// time.

#include "coretestmain.h"
#include "e2eprocesses.h"
#include "notifysocket.h"
#include "serviceprocess.h"
#include "servicerun.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QSaveFile>
#include <QStandardPaths>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The board's own interval, where the heartbeats' pace is judged.
constexpr qint64 tickMs = 3000;
constexpr qint64 slackMs = 300;
// Everywhere else a short one: those tests wait for ticks, not for seconds.
constexpr int shortTickMs = 300;
constexpr int startupMs = 8000;
const QString heartbeat = QStringLiteral("~U");

struct CtlRun {
    int code = -1;
    QString out;
    QString err;
    qint64 endedWallMs = -1;
};

// The service as the system unit runs it (--config, a state folder, the
// watchdog on, --control system), with its endpoint in the rig.
class ControlledService : public ServiceRun
{
public:
    explicit ControlledService(const QString &name) : ServiceRun(name) {}

    QString runtimeDirectory() const { return rig.path(QStringLiteral("run")); }
    QString endpoint() const { return runtimeDirectory() + QStringLiteral("/control"); }

    bool startControlled()
    {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("STATE_DIRECTORY"), stateDirectory());
        environment.insert(QStringLiteral("RUNTIME_DIRECTORY"), runtimeDirectory());
        return start({QStringLiteral("--control"), QStringLiteral("system")}, environment);
    }

    // The interval the service ticks at.
    qint64 tick() const { return heartbeatIntervalMs > 0 ? heartbeatIntervalMs : tickMs; }

    // A board that answers, fed with period 7: the board once the service
    // says it answers, nullptr otherwise.
    BoardProcess *startAnswering()
    {
        BoardProcess *board = nullptr;
        if (writeConfig(portKey() + "Time=7\n") && (board = rig.plugBoard()) && startControlled() &&
            waitForState(QStringLiteral("answering"), 3 * tick() + startupMs))
            return board;
        return nullptr;
    }

    // tarvelle-monitorctl --endpoint <this service's> arguments; prefix runs
    // it through another program (setpriv).
    CtlRun ctl(const QStringList &arguments, const QStringList &prefix = QStringList(),
               const QString &program = QStringLiteral(CTL_EXE)) const
    {
        QProcess process;
        QStringList all = prefix;
        all << program << QStringLiteral("--endpoint") << endpoint() << arguments;
        process.start(all.takeFirst(), all);
        CtlRun run;
        if (!process.waitForFinished(20000)) {
            process.kill();
            process.waitForFinished();
            run.err = QStringLiteral("timed out");
            return run;
        }
        run.endedWallMs = wallClockMs();
        run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }

    QJsonObject statusJson() const
    {
        const CtlRun run = ctl({QStringLiteral("status"), QStringLiteral("--json")});
        return QJsonDocument::fromJson(run.out.toUtf8()).object();
    }

    // check's exit code and the state status --json gives, once the state is
    // the one wanted (or the time is up).
    bool waitForState(const QString &state, int timeoutMs)
    {
        return waitUntil([&] { return statusJson().value(QStringLiteral("state")) == state; },
                         timeoutMs);
    }
};

QString describe(const CtlRun &run)
{
    return QStringLiteral("exit %1\nstdout: %2\nstderr: %3").arg(run.code).arg(run.out, run.err);
}
} // namespace

class TestMonitordControl : public QObject
{
    Q_OBJECT

private slots:
    void statusAndCheckInEachState();
    void checksAreListedAndTheFailingNamed();
    void reloadReturnsOnceTheBoardHasThePeriod();
    void reloadThatWouldStopFeedingFails_data();
    void reloadThatWouldStopFeedingFails();
    void reloadToASilentBoardFails();
    void boardPausedByAClientIsShownPausedAfterARestart();
    void frontEndSettingsOutliveARestart();
    void commandFromOutsideTheGroupNeverReachesTheBoard();
    void clientThatStopsReadingIsHeldBackWhileTicksKeepTime();
};

// From a silent board to an answering one, to no board, to no port, to no
// service: check's code and status's fields follow.
void TestMonitordControl::statusAndCheckInEachState()
{
    ControlledService run(QStringLiteral("states"));
    QVERIFY(run.isValid());
    run.heartbeatIntervalMs = shortTickMs;
    QVERIFY(run.writeConfig(run.portKey() + "Time=7\n"));
    BoardProcess *silent = run.rig.plugBoard({QStringLiteral("--silent")});
    QVERIFY(silent);
    QVERIFY(run.startControlled());
    QVERIFY(run.manager.waitForLine("READY=1", startupMs) >= 0);

    CtlRun check = run.ctl({QStringLiteral("check")});
    QVERIFY2(check.code == 1, qPrintable(describe(check)));
    QVERIFY2(check.out.startsWith(QStringLiteral("TARVELLE WARNING - ")), qPrintable(check.out));
    QJsonObject status = run.statusJson();
    QVERIFY2(status.value(QStringLiteral("state")) == QStringLiteral("awaiting") ||
                 status.value(QStringLiteral("state")) == QStringLiteral("not-answering"),
             qPrintable(QJsonDocument(status).toJson()));
    QCOMPARE(status.value(QStringLiteral("level")).toString(), QStringLiteral("warning"));

    silent->stop();
    BoardProcess *board = run.rig.plugBoard();
    QVERIFY(board);
    QVERIFY(run.waitForState(QStringLiteral("answering"), 3 * shortTickMs + startupMs));
    check = run.ctl({QStringLiteral("check")});
    QVERIFY2(check.code == 0, qPrintable(describe(check)));
    QVERIFY2(check.out.startsWith(QStringLiteral("TARVELLE OK - Board answering on ")),
             qPrintable(check.out));
    QVERIFY2(check.out.contains(QLatin1Char('|')), qPrintable(check.out));
    status = run.statusJson();
    QCOMPARE(status.value(QStringLiteral("level")).toString(), QStringLiteral("protected"));
    QCOMPARE(status.value(QStringLiteral("port")).toString(), run.rig.link());
    QCOMPARE(status.value(QStringLiteral("period")).toInt(), 7);
    QCOMPARE(status.value(QStringLiteral("feeder")).toString(), QStringLiteral("system service"));
    QCOMPARE(status.value(QStringLiteral("program")).toString(),
             QStringLiteral("tarvelle-monitord"));
    QVERIFY(!status.value(QStringLiteral("lastAnswer")).toString().isEmpty());
    QVERIFY(status.value(QStringLiteral("text"))
                .toString()
                .startsWith(QStringLiteral("Board answering")));
    const CtlRun human = run.ctl({QStringLiteral("status")});
    QCOMPARE(human.code, 0);
    QVERIFY2(human.out.contains(QStringLiteral("Board answering on ")), qPrintable(human.out));

    board->stop();
    QVERIFY(run.waitForState(QStringLiteral("unavailable"), 3 * shortTickMs + startupMs));
    check = run.ctl({QStringLiteral("check")});
    QVERIFY2(check.code == 2, qPrintable(describe(check)));
    QCOMPARE(run.statusJson().value(QStringLiteral("level")).toString(),
             QStringLiteral("unprotected"));

    // No port: only a start without one gets there, a reload would be refused.
    QVERIFY(run.writeConfig("Time=7\n"));
    run.service.stop();
    QVERIFY(run.startControlled());
    QVERIFY(run.waitForState(QStringLiteral("no-port"), startupMs));
    check = run.ctl({QStringLiteral("check")});
    QVERIFY2(check.code == 2, qPrintable(describe(check)));

    run.service.stop();
    check = run.ctl({QStringLiteral("check")});
    QVERIFY2(check.code == 3, qPrintable(describe(check)));
    QVERIFY2(check.out.startsWith(QStringLiteral("TARVELLE UNKNOWN")), qPrintable(check.out));
    QCOMPARE(run.ctl({QStringLiteral("status")}).code, 3);
}

// What systemctl reload runs: it returns only after the new period reached
// the board.
// Each check with its kind, verdict, since when and evidence, through the
// endpoint: "checks", "status --json"; "check" names the failing ones, and
// one that only reports is a warning while the board is fed.
void TestMonitordControl::checksAreListedAndTheFailingNamed()
{
    ControlledService run(QStringLiteral("ctl-checks"));
    QVERIFY(run.isValid());
    run.heartbeatIntervalMs = 300;
    const QString alive = run.rig.path(QStringLiteral("alive"));
    QVERIFY(writeFile(alive, "now\n"));
    QVERIFY(run.writeConfig(run.portKey() +
                            "Hold_off_min=0\n"
                            "[check.app]\nKind=file\nMax_age_s=3600\nPath=" +
                            alive.toUtf8() +
                            "\n[check.root]\nKind=disk\nPath=/\nMin_free_pct=100\nFailures=1\n"
                            "Runs=1\n"));
    QVERIFY(run.rig.plugBoard());
    QVERIFY(run.startControlled());
    QVERIFY(run.waitForState(QStringLiteral("answering"), startupMs));
    QJsonArray checks;
    QVERIFY(waitUntil(
        [&] {
            checks = run.statusJson().value(QStringLiteral("checks")).toArray();
            return checks.size() == 2 && checks.at(1).toObject().value(QStringLiteral("verdict")) ==
                                             QLatin1String("fail");
        },
        startupMs));
    const QJsonObject app = checks.at(0).toObject();
    QCOMPARE(app.value(QStringLiteral("name")).toString(), QStringLiteral("app"));
    QCOMPARE(app.value(QStringLiteral("kind")).toString(), QStringLiteral("file"));
    QCOMPARE(app.value(QStringLiteral("action")).toString(), QStringLiteral("withhold"));
    QCOMPARE(app.value(QStringLiteral("verdict")).toString(), QStringLiteral("pass"));
    QVERIFY(QDateTime::fromString(app.value(QStringLiteral("since")).toString(), Qt::ISODateWithMs)
                .isValid());
    QVERIFY2(app.value(QStringLiteral("evidence"))
                 .toString()
                 .startsWith(alive + QStringLiteral(" modified")),
             qPrintable(app.value(QStringLiteral("evidence")).toString()));
    const QJsonObject root = checks.at(1).toObject();
    QCOMPARE(root.value(QStringLiteral("action")).toString(), QStringLiteral("report"));

    const CtlRun listed = run.ctl({QStringLiteral("checks")});
    QCOMPARE(listed.code, 0);
    const QStringList lines = listed.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines.at(0).startsWith(QLatin1String("app file withhold: pass since ")),
             qPrintable(listed.out));
    QVERIFY2(lines.at(1).startsWith(QLatin1String("root disk report: fail since ")) &&
                 lines.at(1).contains(QLatin1String(": /: ")),
             qPrintable(listed.out));

    const CtlRun one = run.ctl({QStringLiteral("checks"), QStringLiteral("root")});
    QVERIFY2(one.code == 0 && one.out.startsWith(QLatin1String("root disk report: fail")) &&
                 one.out.count(QLatin1Char('\n')) == 1,
             qPrintable(describe(one)));
    const CtlRun none = run.ctl({QStringLiteral("checks"), QStringLiteral("nope")});
    QVERIFY2(none.code == 1 && none.err.contains(QLatin1String("no check is called \"nope\"")),
             qPrintable(describe(none)));

    const CtlRun checked = run.ctl({QStringLiteral("check")});
    QVERIFY2(checked.code == 1 &&
                 checked.out.startsWith(QLatin1String("TARVELLE WARNING - Board answering")) &&
                 checked.out.contains(QLatin1String("; failing: root (disk) /: ")) &&
                 !checked.out.contains(QLatin1String("app (file)")),
             qPrintable(describe(checked)));
}

void TestMonitordControl::reloadReturnsOnceTheBoardHasThePeriod()
{
    ControlledService run(QStringLiteral("reload"));
    QVERIFY(run.isValid());
    run.heartbeatIntervalMs = shortTickMs;
    BoardProcess *board = run.startAnswering();
    QVERIFY(board);

    for (int minutes : {3, 5}) {
        QVERIFY(run.writeConfig(run.portKey() + "Time=" + QByteArray::number(minutes) + '\n'));
        const QString period = QStringLiteral("~W%1").arg(minutes);
        const CtlRun reload = run.ctl({QStringLiteral("reload")});
        QVERIFY2(reload.code == 0, qPrintable(describe(reload)));
        QVERIFY(waitUntil([&] { return !board->requests(period).isEmpty(); }, 2000));
        const qint64 received = board->requests(period).first().wallMs;
        QVERIFY2(received <= reload.endedWallMs,
                 qPrintable(QStringLiteral("%1 reached the board %2 ms after the reload returned")
                                .arg(period)
                                .arg(received - reload.endedWallMs)));
    }
}

void TestMonitordControl::reloadThatWouldStopFeedingFails_data()
{
    QTest::addColumn<QByteArray>("config"); // %1: the port; empty: see kind
    QTest::addColumn<QString>("kind");      // "file", "folder" or "deleted"
    QTest::addColumn<QString>("reason");
    QTest::newRow("Prot=")
        << QByteArray("Prot=%1\nTime=3\n") << "file"
        << "sets no Port= (Prot= is not a setting; did you mean Port=? (line 1))";
    QTest::newRow("port=") << QByteArray("port=%1\nTime=3\n") << "file"
                           << "did you mean Port=?";
    QTest::newRow("a second, empty Port=") << QByteArray("Port=%1\nPort=\nTime=3\n") << "file"
                                           << "Port= is empty in ";
    QTest::newRow("a folder") << QByteArray() << "folder"
                              << "is a folder, not a settings file";
    QTest::newRow("deleted") << QByteArray() << "deleted"
                             << "does not exist";
}

// systemctl reload fails, says why at error, and the settings in effect
// stay: the board goes on being fed with its period. A mended file is taken.
void TestMonitordControl::reloadThatWouldStopFeedingFails()
{
    QFETCH(QByteArray, config);
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    ControlledService run(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(run.isValid());
    run.heartbeatIntervalMs = shortTickMs;
    BoardProcess *board = run.startAnswering();
    QVERIFY(board);

    if (kind == QLatin1String("file"))
        QVERIFY(run.writeConfig(QString::fromUtf8(config).arg(run.rig.link()).toUtf8()));
    else if (kind == QLatin1String("folder"))
        QVERIFY(QFile::remove(run.configFile()) && QDir().mkpath(run.configFile()));
    else
        QVERIFY(QFile::remove(run.configFile()));
    const CtlRun reload = run.ctl({QStringLiteral("reload")});
    QVERIFY2(reload.code != 0, qPrintable(describe(reload)));
    QVERIFY2(reload.err.contains(reason), qPrintable(describe(reload)));
    QVERIFY(run.waitForErrorLine(QStringLiteral("<3>Reload refused: "), startupMs));
    const QStringList errors =
        run.service.errorLines().filter(QStringLiteral("<3>Reload refused: "));
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(reason) &&
                 errors.first().contains(QStringLiteral("the settings in effect stay")),
             qPrintable(errors.first()));
    QVERIFY(run.service.countErrorLines(QStringLiteral("<6>Settings reloaded")) == 0);

    const int beats = board->requests(heartbeat).size();
    QVERIFY2(waitUntil([&] { return board->requests(heartbeat).size() >= beats + 3; },
                       4 * shortTickMs + startupMs),
             qPrintable(board->log()));
    QVERIFY(board->requests(QStringLiteral("~W3")).isEmpty());
    const QJsonObject status = run.statusJson();
    QCOMPARE(status.value(QStringLiteral("state")).toString(), QStringLiteral("answering"));
    QCOMPARE(status.value(QStringLiteral("period")).toInt(), 7);

    if (kind == QLatin1String("folder"))
        QVERIFY(QDir(run.configFile()).removeRecursively());
    QVERIFY(run.writeConfig(run.portKey() + "Time=3\n"));
    const CtlRun mended = run.ctl({QStringLiteral("reload")});
    QVERIFY2(mended.code == 0, qPrintable(describe(mended)));
    QVERIFY(waitUntil([&] { return !board->requests(QStringLiteral("~W3")).isEmpty(); }, 2000));
}

// The period of a reload that no board answers has not taken effect.
void TestMonitordControl::reloadToASilentBoardFails()
{
    ControlledService run(QStringLiteral("silent reload"));
    QVERIFY(run.isValid());
    run.heartbeatIntervalMs = shortTickMs;
    QVERIFY(run.writeConfig(run.portKey() + "Time=7\n"));
    BoardProcess *board = run.rig.plugBoard({QStringLiteral("--silent")});
    QVERIFY(board);
    QVERIFY(run.startControlled());
    QVERIFY(run.manager.waitForLine("READY=1", startupMs) >= 0);
    // Warned about once the board is late, never while it is first waited for.
    QVERIFY(run.waitForErrorLine(QStringLiteral("<4>Board not answering on ") + run.rig.link(),
                                 3 * shortTickMs + startupMs));
    QCOMPARE(run.service.countErrorLines(QStringLiteral("<6>Waiting for the board's first answer")),
             1);

    QVERIFY(run.writeConfig(run.portKey() + "Time=3\n"));
    const CtlRun reload = run.ctl({QStringLiteral("reload")});
    QVERIFY2(reload.code != 0, qPrintable(describe(reload)));
    QVERIFY2(reload.err.contains(QStringLiteral("did not answer the period of 3 min")),
             qPrintable(describe(reload)));
    QVERIFY(run.waitForErrorLine(QStringLiteral("<3>Settings reloaded, but"), startupMs));
    QCOMPARE(run.service.errorLines()
                 .filter(QStringLiteral("<3>Settings reloaded, but the board on "))
                 .size(),
             1);
    QVERIFY(waitUntil([&] { return !board->requests(QStringLiteral("~W3")).isEmpty(); }, 2000));
}

// The board keeps its pause through the service's restart: the next run
// says the board is paused and leaves it so, rather than "answering".
void TestMonitordControl::boardPausedByAClientIsShownPausedAfterARestart()
{
    ControlledService run(QStringLiteral("paused by a client"));
    QVERIFY(run.isValid());
    run.heartbeatIntervalMs = shortTickMs;
    BoardProcess *board = run.startAnswering();
    QVERIFY(board);
    const CtlRun pause = run.ctl({QStringLiteral("pause")});
    QVERIFY2(pause.code == 0, qPrintable(describe(pause)));
    QVERIFY(run.waitForState(QStringLiteral("paused"), startupMs));

    // Killed: no orderly stop of its own touches the board.
    QVERIFY(run.service.sendSignal(SIGKILL));
    QVERIFY(run.service.waitForExit(5000));
    const int sent = board->requests().size();
    QVERIFY(run.startControlled());
    QVERIFY2(run.waitForState(QStringLiteral("paused"), 3 * shortTickMs + startupMs),
             qPrintable(run.report()));
    QVERIFY(waitUntil([&] { return board->requests(heartbeat).size() > 0; }, startupMs));
    QTest::qWait(3 * shortTickMs);
    QCOMPARE(run.statusJson().value(QStringLiteral("state")).toString(), QStringLiteral("paused"));
    for (const BoardEvent &event : board->requests().mid(sent))
        QVERIFY2(event.fields.value(QStringLiteral("req")) != QStringLiteral("~P0"),
                 qPrintable(board->log()));

    const CtlRun resume = run.ctl({QStringLiteral("resume")});
    QVERIFY2(resume.code == 0, qPrintable(describe(resume)));
    QVERIFY(run.waitForState(QStringLiteral("answering"), startupMs));
}

// Changes made through the endpoint are kept in the state folder and win
// over the configuration file, also after a restart and a reload; the
// service names the keys that win.
void TestMonitordControl::frontEndSettingsOutliveARestart()
{
    ControlledService run(QStringLiteral("overlay"));
    QVERIFY(run.isValid());
    run.heartbeatIntervalMs = shortTickMs;
    BoardProcess *board = run.startAnswering();
    QVERIFY(board);

    const CtlRun period = run.ctl({QStringLiteral("period"), QStringLiteral("4")});
    QVERIFY2(period.code == 0, qPrintable(describe(period)));
    QVERIFY(waitUntil([&] { return !board->requests(QStringLiteral("~W4")).isEmpty(); }, 5000));
    QCOMPARE(run.statusJson().value(QStringLiteral("period")).toInt(), 4);
    QVERIFY(readLines(run.stateDirectory() + QStringLiteral("/settings.ini"))
                .contains(QStringLiteral("Time=4")));
    QVERIFY(readLines(run.configFile()).contains(QStringLiteral("Time=7")));

    run.service.stop();
    const int periodsBefore = board->requests(QStringLiteral("~W4")).size();
    QVERIFY(run.startControlled());
    QVERIFY(waitUntil([&] { return board->requests(QStringLiteral("~W4")).size() > periodsBefore; },
                      startupMs));
    QVERIFY(board->requests(QStringLiteral("~W7")).isEmpty() ||
            board->requests(QStringLiteral("~W7")).last().wallMs <
                board->requests(QStringLiteral("~W4")).first().wallMs);
    QVERIFY2(run.waitForErrorLine(QStringLiteral("<5>") + run.stateDirectory() +
                                      QStringLiteral("/settings.ini overrides Time of ") +
                                      run.configFile(),
                                  2000),
             qPrintable(run.service.report()));

    // A reload reads both files again; the state folder's still wins.
    QVERIFY(run.writeConfig(run.portKey() + "Time=2\n"));
    QCOMPARE(run.ctl({QStringLiteral("reload")}).code, 0);
    QCOMPARE(run.statusJson().value(QStringLiteral("period")).toInt(), 4);
}

// nobody, with no group, may read the state but not pulse: it gets a clear
// error, the journal names it, and the board never sees the set.
void TestMonitordControl::commandFromOutsideTheGroupNeverReachesTheBoard()
{
    if (::geteuid() != 0)
        QSKIP("changing to another user needs root");
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty())
        QSKIP("setpriv is missing");
    ControlledService run(QStringLiteral("outsider"));
    QVERIFY(run.isValid());
    run.heartbeatIntervalMs = shortTickMs;
    BoardProcess *board = run.startAnswering();
    QVERIFY(board);
    // nobody must reach the socket and run the program.
    QCOMPARE(::chmod(QFile::encodeName(run.rig.path(QString())).constData(), 0755), 0);
    const QString copy = run.rig.path(QStringLiteral("tarvelle-monitorctl"));
    QVERIFY(QFile::copy(QStringLiteral(CTL_EXE), copy));
    const QStringList asNobody{setpriv, QStringLiteral("--reuid=nobody"),
                               QStringLiteral("--regid=nogroup"), QStringLiteral("--clear-groups")};

    const CtlRun pulse = run.ctl(
        {QStringLiteral("pulse"), QStringLiteral("4"), QStringLiteral("power")}, asNobody, copy);
    QVERIFY2(pulse.code == 1, qPrintable(describe(pulse)));
    QVERIFY2(pulse.err.contains(QStringLiteral("pulse 4 power refused")), qPrintable(pulse.err));
    const CtlRun check = run.ctl({QStringLiteral("check")}, asNobody, copy);
    QVERIFY2(check.code == 0, qPrintable(describe(check)));

    QVERIFY(waitUntil(
        [&] {
            return readLines(run.journalFile())
                       .filter(QStringLiteral("Command refused to uid 65534"))
                       .size() == 1;
        },
        2000));
    // Heartbeats go on; no set, no release.
    const int beats = board->requests(heartbeat).size();
    QVERIFY(
        waitUntil([&] { return board->requests(heartbeat).size() > beats; }, shortTickMs + 2000));
    QVERIFY(board->requests(QStringLiteral("~S4")).isEmpty());
    QVERIFY(board->requests(QStringLiteral("~R4")).isEmpty());
}

// A client that subscribes, floods requests and never reads what comes back
// is dropped; meanwhile the heartbeats keep their 3 s and others are served.
void TestMonitordControl::clientThatStopsReadingIsHeldBackWhileTicksKeepTime()
{
    ControlledService run(QStringLiteral("stuck-client"));
    QVERIFY(run.isValid());
    BoardProcess *board = run.startAnswering();
    QVERIFY(board);

    QLocalSocket stuck;
    stuck.setReadBufferSize(1);
    stuck.connectToServer(run.endpoint());
    QVERIFY(stuck.waitForConnected(5000));
    QByteArray flood = "{\"request\":\"hello\",\"protocol\":1}\n{\"request\":\"subscribe\"}\n";
    for (int i = 0; i < 4000; ++i)
        flood += "{\"request\":\"status\"}\n";
    stuck.write(flood);
    const qint64 since = wallClockMs();
    // Its requests wait unread while their replies pile up: it is held back,
    // not dropped, and the board is fed on time meanwhile.
    QVERIFY(waitUntil([&] { return wallClockMs() - since >= 3 * tickMs; }, 4 * tickMs));
    QCOMPARE(stuck.state(), QLocalSocket::ConnectedState);
    QVERIFY(
        readLines(run.journalFile()).filter(QStringLiteral("Control client dropped")).isEmpty());
    QVector<BoardEvent> beats;
    for (const BoardEvent &beat : board->requests(heartbeat)) {
        if (beat.wallMs >= since - tickMs)
            beats << beat;
    }
    QVERIFY(beats.size() >= 3);
    for (int i = 1; i < beats.size(); ++i) {
        const qint64 gap = beats.at(i).wallMs - beats.at(i - 1).wallMs;
        QVERIFY2(qAbs(gap - tickMs) <= slackMs, qPrintable(QString::number(gap)));
    }
    QCOMPARE(run.ctl({QStringLiteral("check")}).code, 0);
}

TARVELLE_CORE_TEST_MAIN(TestMonitordControl)
#include "tst_monitordcontrol.moc"
