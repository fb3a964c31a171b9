// The real tarvelle-monitorctl against a control server this test hosts: what
// it prints and the exit code for each state and command, with no owner, and
// for a user outside the command group.

#include "commandrecorder.h"
#include "control/controlserver.h"
#include "coretestmain.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The code stays -1 when the program crashes or does not finish in time. The tool's own codes in
// these tests are 0 to 3, so a failed run cannot pass for one of them.
struct Run {
    int code = -1;
    QString out;
    QString err;
};

// Fields not set here, such as lastAnswer and lastHeartbeat, keep their defaults, and a test that
// needs one sets it on the returned copy. The period of 5 minutes is what "period 5 min", the JSON
// value 5 and "period=300s" in the tests below rest on.
ControlStatus statusOf(const QString &state, ControlStatus::Level level, const QString &text)
{
    ControlStatus status;
    status.state = state;
    status.level = level;
    status.text = text;
    status.port = QStringLiteral("/dev/ttyACM0");
    status.periodMinutes = 5;
    return status;
}
} // namespace

class MonitorCtlTest : public QObject
{
    Q_OBJECT

private slots:
    // QSignalSpy stores signal arguments as QVariant, so the type must be registered before the
    // first spy on QProcess::finished.
    void initTestCase() { qRegisterMetaType<QProcess::ExitStatus>(); }
    void init();
    void cleanup();

    void statusLineAndJson();
    void checkFollowsThePluginConvention_data();
    void checkFollowsThePluginConvention();
    void noOwnerExitsThree();
    void systemEndpointFirstThenTheUsers();
    void commandsReachTheOwner_data();
    void commandsReachTheOwner();
    void refusalsAndUsageErrors();
    void eventsAndFollow();
    void eventsArePrintedWhole();
    void firmwareVersionIsPrinted();
    void commandsFromOutsideTheGroupAreRefused();
    void help();

private:
    // Runs the command line while the test's event loop serves it.
    Run ctl(const QStringList &arguments,
            const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
            const QString &program = QStringLiteral(CTL_EXE),
            const QStringList &before = QStringList());

    // A fresh folder for each run of a test holds the socket, so no endpoint is left over from the
    // test before.
    std::unique_ptr<QTemporaryDir> folder;
    QString endpoint;
    // Both pointers are set anew by init(). cleanup() deletes the server and clears only that
    // pointer, so the recorder may be used only inside a test function.
    ControlServer *server = nullptr;
    CommandRecorder *recorder = nullptr;
};

// QtTest calls this before each test function and again before each data row, so every row starts
// with a new server and an empty recorder. A failed check in here keeps the test function from
// running.
void MonitorCtlTest::init()
{
    folder = std::make_unique<QTemporaryDir>();
    endpoint = folder->filePath(QStringLiteral("control"));
    server = new ControlServer(this);
    // The second string is what the tool prints back: "fed by the system service" after a status,
    // "done by the system service" after a command, and "feeder" in the JSON.
    server->setOwner(QStringLiteral("tarvelle-monitord"), QStringLiteral("system service"));
    recorder = new CommandRecorder(server);
    QString error;
    QVERIFY2(server->listen(endpoint, ControlEndpoint::Scope::System, &error), qPrintable(error));
    ControlStatus status =
        statusOf(QStringLiteral("answering"), ControlStatus::Level::Protected,
                 QStringLiteral("Board answering on ttyACM0, last answer 12:00:03"));
    // The clock time in the text is fixed so that the status line can be compared as a whole. This
    // field moves with the real clock, so the tests check only its form or its age.
    status.lastAnswer = QDateTime::currentDateTime().addSecs(-2);
    server->setStatus(status);
}

void MonitorCtlTest::cleanup()
{
    // The server must go before the folder, since its endpoint lies inside.
    delete server;
    server = nullptr;
    folder.reset();
}

// The server lives in this same thread, so it can answer only while the event loop runs. That is
// why the wait goes through QSignalSpy::wait(), which spins the loop. QProcess::waitForFinished()
// in its place would block the server, and the tool would get no reply.
Run MonitorCtlTest::ctl(const QStringList &arguments, const QProcessEnvironment &environment,
                        const QString &program, const QStringList &before)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // The spy exists before the start, so even a program that ends at once is seen.
    QSignalSpy finished(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    // A non-empty "before" is a command that runs the program: its first word is started, and its
    // other words come ahead of the program and the arguments. For example {setpriv,
    // --reuid=nobody} with program P and argument check starts "setpriv --reuid=nobody P check".
    if (before.isEmpty())
        process.start(program, arguments);
    else
        process.start(before.first(), before.mid(1) + QStringList{program} + arguments);
    Run run;
    // QProcess does not emit finished() for a program that could not be started, so a wrong path
    // also ends here after the full 20 seconds, with code -1.
    if (!finished.wait(20000)) {
        process.kill();
        process.waitForFinished(5000);
        return run;
    }
    // exitCode() means something only after a normal exit. A crash is reported as -1.
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

void MonitorCtlTest::statusLineAndJson()
{
    Run run = ctl({QStringLiteral("--endpoint"), endpoint, QStringLiteral("status")});
    QCOMPARE(run.code, 0);
    // The tool adds the part in parentheses itself: the period from the status and the feeder from
    // setOwner(). The rest is the status text unchanged.
    QCOMPARE(run.out, QStringLiteral("Board answering on ttyACM0, last answer 12:00:03 (period 5 "
                                     "min, fed by the system service)\n"));

    run = ctl({QStringLiteral("--endpoint"), endpoint, QStringLiteral("status"),
               QStringLiteral("--json")});
    QCOMPARE(run.code, 0);
    QJsonParseError error;
    // Broken output gives an empty object rather than a failure here, so the parse error is
    // checked before the fields.
    const QJsonObject fields = QJsonDocument::fromJson(run.out.toUtf8(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(fields.value("state").toString(), QStringLiteral("answering"));
    QCOMPARE(fields.value("level").toString(), QStringLiteral("protected"));
    QCOMPARE(fields.value("port").toString(), QStringLiteral("/dev/ttyACM0"));
    QCOMPARE(fields.value("period").toInt(), 5);
    QCOMPARE(fields.value("feeder").toString(), QStringLiteral("system service"));
    QVERIFY(
        QDateTime::fromString(fields.value("lastAnswer").toString(), Qt::ISODateWithMs).isValid());
    // A missing key would be Undefined, for which isNull() is false. The key must therefore be
    // there, holding null, when no heartbeat was ever set.
    QVERIFY(fields.value("lastHeartbeat").isNull());
}

// The exit codes are those a monitoring system expects from a plugin: 0 OK, 1 WARNING, 2 CRITICAL,
// 3 UNKNOWN. The word in the output must agree with the code.
void MonitorCtlTest::checkFollowsThePluginConvention_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("start");

    QTest::newRow("answering") << "answering" << 0 << "TARVELLE OK - ";
    QTest::newRow("awaiting") << "awaiting" << 1 << "TARVELLE WARNING - ";
    QTest::newRow("not answering") << "not-answering" << 1 << "TARVELLE WARNING - ";
    QTest::newRow("withheld") << "withheld" << 1 << "TARVELLE WARNING - ";
    QTest::newRow("paused") << "paused" << 1 << "TARVELLE WARNING - ";
    QTest::newRow("no port") << "no-port" << 2 << "TARVELLE CRITICAL - ";
    QTest::newRow("unavailable") << "unavailable" << 2 << "TARVELLE CRITICAL - ";
    // A state name the tool does not know must end as UNKNOWN and must not pass for OK.
    QTest::newRow("unknown state") << "sideways" << 3 << "TARVELLE UNKNOWN - ";
}

void MonitorCtlTest::checkFollowsThePluginConvention()
{
    QFETCH(QString, state);
    QFETCH(int, code);
    QFETCH(QString, start);

    // The level is Warning in every row, so the result can only follow from the state name: with
    // this same level, "answering" must give 0 and "no-port" 2. The bar in the text is there
    // because plugin output uses "|" to separate text from performance data.
    ControlStatus status =
        statusOf(state, ControlStatus::Level::Warning, QStringLiteral("Words | with a bar"));
    // Two states get a last answer and the others none, so both forms of the performance data are
    // covered.
    if (state == QLatin1String("answering") || state == QLatin1String("not-answering"))
        status.lastAnswer = QDateTime::currentDateTime().addSecs(-7);
    server->setStatus(status);
    const Run run = ctl({QStringLiteral("--endpoint"), endpoint, QStringLiteral("check")});
    QCOMPARE(run.code, code);
    QVERIFY2(run.out.startsWith(start), qPrintable(run.out));
    QCOMPARE(run.out.count(QLatin1Char('\n')), 1);
    // The text keeps the one "|" that starts the performance data.
    QCOMPARE(run.out.count(QLatin1Char('|')), 1);
    // Takes everything after the first bar. Had the bar of the text survived, "with a bar" would
    // turn up in here.
    const QString perfdata = run.out.section(QLatin1Char('|'), 1).trimmed();
    // The answer is 7 seconds old when the status is set, and 8 allows for the time the tool takes
    // to start. Each value is followed by warning, critical, minimum and maximum, with the first
    // two left empty. The period of 5 minutes gives 300s, and its limits of 60 and 540 are 1 and 9
    // minutes, which fits "period 10" being refused as a usage error.
    const QRegularExpression expected(
        status.lastAnswer.isValid() ? QStringLiteral("^last_answer=[78]s;;;0 period=300s;;;60;540$")
                                    : QStringLiteral("^period=300s;;;60;540$"));
    QVERIFY2(expected.match(perfdata).hasMatch(), qPrintable(perfdata));
}

void MonitorCtlTest::noOwnerExitsThree()
{
    // Nothing ever listens on this path. The message must name it, so that the user sees which
    // endpoint was tried.
    const QString nobody = folder->filePath(QStringLiteral("nobody-here"));
    Run run = ctl({QStringLiteral("--endpoint"), nobody, QStringLiteral("pulse"),
                   QStringLiteral("4"), QStringLiteral("power")});
    QCOMPARE(run.code, 3);
    QVERIFY2(run.err.contains(QStringLiteral("no Tarvelle Monitor answers")), qPrintable(run.err));
    QVERIFY(run.err.contains(nobody));

    // The same failure goes to standard output for check, in the plugin's form, while pulse above
    // reports it on standard error.
    run = ctl({QStringLiteral("--endpoint"), nobody, QStringLiteral("check")});
    QCOMPARE(run.code, 3);
    QVERIFY2(run.out.startsWith(QStringLiteral("TARVELLE UNKNOWN - no Tarvelle Monitor answers")),
             qPrintable(run.out));

    // An owner that stopped.
    server->close();
    // The folder still exists here, but nobody accepts the connection any more, and the result
    // must be the same code 3.
    run = ctl({QStringLiteral("--endpoint"), endpoint, QStringLiteral("status")});
    QCOMPARE(run.code, 3);
}

void MonitorCtlTest::systemEndpointFirstThenTheUsers()
{
    // A second server on the stack plays the user's own program beside the system one from init().
    // It is gone when the function returns, before cleanup() removes the folder.
    ControlServer user;
    user.setOwner(QStringLiteral("tarvelle-monitor"), QStringLiteral("tray program"));
    const QString userEndpoint = folder->filePath(QStringLiteral("user/tarvelle-monitor/control"));
    // Only the outer folder is made here. The inner tarvelle-monitor folder is left to listen().
    QVERIFY(QDir().mkpath(folder->filePath(QStringLiteral("user"))));
    QString error;
    QVERIFY2(user.listen(userEndpoint, ControlEndpoint::Scope::User, &error), qPrintable(error));
    user.setStatus(statusOf(QStringLiteral("no-port"), ControlStatus::Level::Unprotected,
                            QStringLiteral("No port chosen")));

    // No --endpoint is given, so the tool has to take its endpoints from the environment variable,
    // a list separated by colons and tried in order.
    const auto statusWith = [this](const QString &first, const QString &second) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TARVELLE_CONTROL_ENDPOINTS"), first + ':' + second);
        return ctl({QStringLiteral("status")}, environment);
    };
    // Both servers answer, and the first in the list must win.
    Run run = statusWith(endpoint, userEndpoint);
    QCOMPARE(run.code, 0);
    QVERIFY2(run.out.contains(QStringLiteral("fed by the system service")), qPrintable(run.out));
    // Nobody listens on the first path, so the second is used. The code is 0 although the state is
    // no-port: status succeeds once it has printed a status, whereas check ends with 2 for the
    // same state.
    run = statusWith(folder->filePath(QStringLiteral("gone")), userEndpoint);
    QCOMPARE(run.code, 0);
    QVERIFY2(run.out.startsWith(QStringLiteral("No port chosen (period 5 min, fed by the tray")),
             qPrintable(run.out));
}

// The second column is the command as the recorder notes it: the words of the command line joined
// by single spaces.
void MonitorCtlTest::commandsReachTheOwner_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("command");

    QTest::newRow("period") << QStringList{"period", "7"} << "period 7";
    QTest::newRow("pulse 3 reset") << QStringList{"pulse", "3", "reset"} << "pulse 3 reset";
    QTest::newRow("pulse 4 power") << QStringList{"pulse", "4", "power"} << "pulse 4 power";
    QTest::newRow("set") << QStringList{"set", "4"} << "set 4";
    QTest::newRow("release") << QStringList{"release", "3"} << "release 3";
    QTest::newRow("test 1") << QStringList{"test", "1"} << "test 1";
    QTest::newRow("test 2") << QStringList{"test", "2"} << "test 2";
    QTest::newRow("pause") << QStringList{"pause"} << "pause";
    QTest::newRow("resume") << QStringList{"resume"} << "resume";
    QTest::newRow("reload") << QStringList{"reload"} << "reload";
}

void MonitorCtlTest::commandsReachTheOwner()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, command);
    const Run run = ctl(QStringList{QStringLiteral("--endpoint"), endpoint} + arguments);
    QCOMPARE(run.code, 0);
    // Comparing the whole list also proves that the command arrived only once, since each row has
    // its own recorder.
    QCOMPARE(recorder->commands, QStringList{command});
    QVERIFY2(run.out.contains(QStringLiteral("done by the system service")), qPrintable(run.out));
}

void MonitorCtlTest::refusalsAndUsageErrors()
{
    // The refusal is given inside the signal handler, while the command is still being handled, so
    // it becomes the answer to that command. The connection ends with the server in cleanup() and
    // does not reach the next test.
    connect(server, &ControlServer::selfTestRequested, this,
            [this] { server->refuseCommand(QStringLiteral("the port is not open")); });
    Run run =
        ctl({QStringLiteral("--endpoint"), endpoint, QStringLiteral("test"), QStringLiteral("2")});
    // Code 1 stands for a refusal by the owner, apart from 2 for wrong words and 3 for no owner.
    QCOMPARE(run.code, 1);
    QVERIFY2(run.err.contains(QStringLiteral("the port is not open")), qPrintable(run.err));

    // Wrong words never reach the owner.
    recorder->commands.clear();
    // The list mixes values outside their range, missing or surplus words, options the command
    // does not take, and application names that are not accepted, such as a path or one of 49
    // letters. The last entry is a call with no command at all.
    const QList<QStringList> wrong{{"pulse", "5", "reset"},
                                   {"pulse", "3", "long"},
                                   {"period", "10"},
                                   {"set"},
                                   {"reboot"},
                                   {"status", "x"},
                                   {"test", "3"},
                                   {"events", "-n", "0"},
                                   {"pause", "--json"},
                                   {"--bogus", "status"},
                                   {"status", "--timeout"},
                                   {"app"},
                                   {"app", "reboot", "x"},
                                   {"app", "kick"},
                                   {"app", "kick", "../x"},
                                   {"app", "kick", QString(49, 'a')},
                                   {"app", "register", "x", "4"},
                                   {"app", "register", "x", "60", "reset"},
                                   {"app", "extend", "x", "0"},
                                   {"app", "list", "x"},
                                   {"app", "exec", "x"},
                                   {"app", "exec", "x", "--timeout", "3", "--", "true"},
                                   {"app", "exec", "x", "--action", "reset", "--", "true"},
                                   {}};
    for (const QStringList &arguments : wrong) {
        run = ctl(QStringList{QStringLiteral("--endpoint"), endpoint} + arguments);
        // The message carries the arguments, because the bare code would not tell which entry of
        // the list failed.
        QVERIFY2(run.code == 2, qPrintable(arguments.join(' ')));
        QVERIFY(run.err.contains(QStringLiteral("--help")));
    }
    // A monitoring system must read a wrong check as UNKNOWN, not as WARNING.
    const QList<QStringList> wrongChecks{{"check", "x"}, {"check", "--bogus"}, {"check", "-n"}};
    for (const QStringList &arguments : wrongChecks) {
        run = ctl(QStringList{QStringLiteral("--endpoint"), endpoint} + arguments);
        QVERIFY2(run.code == 3, qPrintable(arguments.join(' ')));
    }
    // The recorder was emptied before both loops, so this one check covers every wrong line above.
    QVERIFY(recorder->commands.isEmpty());
}

void MonitorCtlTest::eventsAndFollow()
{
    QStringList lines;
    // The number is padded to two digits in the seconds only: 7 gives "12:00:07+01:00 event 7".
    // This keeps the timestamps valid and each line distinct.
    for (int i = 1; i <= 12; ++i)
        lines << QStringLiteral("2026-12-16T12:00:%1+01:00 event %2")
                     .arg(i, 2, 10, QLatin1Char('0'))
                     .arg(i);
    server->setRecentEvents(lines);
    Run run = ctl({QStringLiteral("--endpoint"), endpoint, QStringLiteral("events"),
                   QStringLiteral("-n"), QStringLiteral("3")});
    QCOMPARE(run.code, 0);
    // Of 12 lines the last 3 are wanted. mid(9) skips events 1 to 9 and leaves 10, 11 and 12,
    // oldest first.
    QCOMPARE(run.out, lines.mid(9).join('\n') + '\n');
    run = ctl({QStringLiteral("--endpoint"), endpoint, QStringLiteral("events")});
    // Without -n the tool prints 10 lines, fewer than the 12 on offer.
    QCOMPARE(run.out.count('\n'), 10);

    // Following: the last lines, then each new one, until the owner stops.
    QProcess follow;
    // ctl() cannot be used here, as it waits for the program to end, and this one runs until the
    // server closes.
    follow.start(QStringLiteral(CTL_EXE),
                 {QStringLiteral("--endpoint"), endpoint, QStringLiteral("events"),
                  QStringLiteral("--follow"), QStringLiteral("-n"), QStringLiteral("1")});
    QByteArray output;
    // Each read drains the pipe, and the QTRY macros call this again and again. The text is
    // therefore collected in output, or a part read in an earlier round would be lost.
    const auto printed = [&](const char *text) {
        output += follow.readAllStandardOutput();
        return output.contains(text);
    };
    QTRY_VERIFY_WITH_TIMEOUT(printed("event 12"), 10000);
    // Waits until the follower is the only client left, so connections of the earlier runs are no
    // longer counted.
    QTRY_COMPARE_WITH_TIMEOUT(server->clientCount(), 1, 5000);
    QTest::qWait(100);
    server->addEvent(QStringLiteral("2026-12-16T12:01:00+01:00 Board answering"));
    QTRY_VERIFY_WITH_TIMEOUT(printed("Board answering"), 10000);
    // With -n 1 the follower starts at event 12, and the new event must not bring older lines
    // along.
    QVERIFY(!output.contains("event 11"));
    // Set up before close(), so that the exit it causes cannot be missed.
    QSignalSpy finished(&follow, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    server->close();
    QVERIFY(finished.wait(10000));
    // An owner that goes away while being followed gives the same code as one that never answered.
    QCOMPARE(follow.exitCode(), 3);
    QVERIFY(follow.readAllStandardError().contains("closed the connection"));
}

// An owner of an older version sends the lines its journal holds, a client's
// NUL or escape sequence among them: each line is printed whole, and none
// reaches the terminal raw.
void MonitorCtlTest::eventsArePrintedWhole()
{
    // A NUL can end a string early in C code, and the escape sequence would clear a terminal if
    // printed raw. Text follows both, so a line cut short at either one shows up below.
    server->setRecentEvents({QStringLiteral("2026-12-16T12:00:01+01:00 targets a") + QChar(0) +
                                 QStringLiteral("b\x1b[2J tail"),
                             QStringLiteral("2026-12-16T12:00:02+01:00 Menu: ~S4 (channel 4 "
                                            "pulse of 5000 ms)")});
    const Run run = ctl({QStringLiteral("--endpoint"), endpoint, QStringLiteral("events")});
    QCOMPARE(run.code, 0);
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The second line must arrive as well, so the NUL in the first must not swallow what comes
    // after it.
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines.at(0).endsWith(QLatin1String("[2J tail")), qPrintable(lines.at(0)));
    // The test leaves open what is printed in place of the two characters. Only the raw ones are
    // ruled out.
    QVERIFY(!run.out.contains(QChar(0)) && !run.out.contains(QChar(0x1b)));
    QVERIFY(lines.at(1).endsWith(QLatin1String("pulse of 5000 ms)")));
}

void MonitorCtlTest::firmwareVersionIsPrinted()
{
    // The version is reported from within the request's own signal, so the waiting tool gets it as
    // its answer.
    connect(server, &ControlServer::firmwareRequested, this,
            [this] { server->reportFirmware(QStringLiteral("TV2-0107-202611")); });
    const Run run = ctl({QStringLiteral("--endpoint"), endpoint, QStringLiteral("firmware")});
    QCOMPARE(run.code, 0);
    QCOMPARE(run.out, QStringLiteral("Firmware TV2-0107-202611\n"));
}

void MonitorCtlTest::commandsFromOutsideTheGroupAreRefused()
{
    // The test also counts on the names nobody, nogroup and dialout, and on nobody having uid
    // 65534.
    if (::geteuid() != 0)
        QSKIP("changing to another user needs root");
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty())
        QSKIP("setpriv is missing");
    // nobody must reach the socket and run the program: both in a folder it
    // may enter.
    QCOMPARE(::chmod(QFile::encodeName(folder->path()).constData(), 0755), 0);
    // QFile::copy() keeps the permissions, so the copy can be run as it is.
    const QString copy = folder->filePath(QStringLiteral("tarvelle-monitorctl"));
    QVERIFY(QFile::copy(QStringLiteral(CTL_EXE), copy));
    server->setCommandGroup(QStringLiteral("dialout"));
    // The groups are left out here because they are what tells the cases apart, so each call below
    // adds --clear-groups or --groups. setpriv insists on such a choice when the group id changes.
    const QStringList asNobody{setpriv, QStringLiteral("--reuid=nobody"),
                               QStringLiteral("--regid=nogroup")};
    const QStringList pulse{QStringLiteral("--endpoint"), endpoint, QStringLiteral("pulse"),
                            QStringLiteral("4"), QStringLiteral("power")};
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The inherited value would name the calling user's runtime folder, not one of nobody's.
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));

    Run run =
        ctl(pulse, environment, copy, asNobody + QStringList{QStringLiteral("--clear-groups")});
    QCOMPARE(run.code, 1);
    QVERIFY2(run.err.contains(QStringLiteral("pulse 4 power refused: commands are for root and the "
                                             "members of group dialout")),
             qPrintable(run.err));
    // A refused command must not be recorded as carried out. It appears only in the refused list,
    // with the uid and the name of the caller.
    QVERIFY(recorder->commands.isEmpty());
    QCOMPARE(recorder->refused.size(), 1);
    QVERIFY2(
        recorder->refused.at(0).startsWith(QStringLiteral("pulse 4 power | uid 65534 (nobody)")),
        qPrintable(recorder->refused.at(0)));

    // Reading stays open to every user.
    run = ctl({QStringLiteral("--endpoint"), endpoint, QStringLiteral("check")}, environment, copy,
              asNobody + QStringList{QStringLiteral("--clear-groups")});
    QCOMPARE(run.code, 0);

    // A member of the group may command, as it could open the port itself.
    run = ctl(pulse, environment, copy, asNobody + QStringList{QStringLiteral("--groups=dialout")});
    QCOMPARE(run.code, 0);
    // Just one entry: the run that was refused has left nothing in this list.
    QCOMPARE(recorder->commands, QStringList{QStringLiteral("pulse 4 power")});
}

void MonitorCtlTest::help()
{
    // No endpoint is passed, as help needs no owner.
    const Run run = ctl({QStringLiteral("--help")});
    QCOMPARE(run.code, 0);
    for (const char *word : {"status", "check", "events", "--follow", "pulse 3|4 reset|power",
                             "firmware", "reload", "--endpoint"})
        QVERIFY2(run.out.contains(QLatin1String(word)), word);
}

// The moc include after this line is needed because the Q_OBJECT class is defined in a .cpp file.
TARVELLE_CORE_TEST_MAIN(MonitorCtlTest)
#include "tst_monitorctl.moc"
