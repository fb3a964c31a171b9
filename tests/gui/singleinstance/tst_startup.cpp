// The real tarvelle-monitor's start: its options, a second start while one
// runs, and a start after one crashed, judged by exit codes, output and the
// virtual board's log.

#include "control/controlclient.h"
#include "control/controlserver.h"
#include "e2eprocesses.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>

#include <csignal>

namespace
{
constexpr int startupMs = 8000;

// Each start that builds its window sends the board the period; heartbeats
// follow once start-up is over.
const QString period = QStringLiteral("~W5");
const QString heartbeat = QStringLiteral("~U");

QProcessEnvironment monitorEnvironment(const QString &configHome)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    return environment;
}

// The rig's settings, and a runtime folder of its own where the test can see
// the instance's socket.
QProcessEnvironment monitorEnvironment(const Rig &rig)
{
    QProcessEnvironment environment = monitorEnvironment(rig.configHome());
    const QString runtime = rig.path(QStringLiteral("run"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    return environment;
}

bool startMonitor(QProcess &process, const Rig &rig)
{
    process.setProcessEnvironment(monitorEnvironment(rig));
    process.start(QStringLiteral(MONITOR_EXE), QStringList());
    return process.waitForStarted();
}

// Sockets in the rig's runtime folder.
QStringList sockets(const Rig &rig)
{
    return QDir(rig.path(QStringLiteral("run"))).entryList(QDir::System);
}

void stopMonitor(QProcess &process)
{
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished();
    }
}

struct Finished {
    bool ended = false;
    int exitCode = -1;
    QString out;
    QString err;
};

Finished runToEnd(const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(MONITOR_EXE), arguments);
    Finished result;
    result.ended = process.waitForFinished(15000);
    if (!result.ended) {
        process.kill();
        process.waitForFinished();
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}
} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void options_data();
    void options();
    void secondStartLeavesTheBoardToTheFirst();
    void startAfterACrashRuns();
    void ownSettingsNeverFrontTheUsersOwner();
};

void TestStartup::options_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("display");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    const QString version = QStringLiteral("tarvelle-monitor " TARVELLE_VERSION "\n");
    // Help and version need no display: they answer before the GUI exists.
    QTest::newRow("--version") << QStringList{"--version"} << false << 0 << version << QString();
    QTest::newRow("-v") << QStringList{"-v"} << false << 0 << version << QString();
    QTest::newRow("--help") << QStringList{"--help"} << false << 0 << "--minimized" << QString();
    QTest::newRow("-h after a wrong option")
        << QStringList{"--bogus", "-h"} << false << 0 << "--version" << QString();
    QTest::newRow("--help beside a Qt option") << QStringList{"-platform", "offscreen", "--help"}
                                               << false << 0 << "--minimized" << QString();
    // Wrong options are told apart from Qt's own before the GUI exists: the
    // same answer with a display or without one.
    for (const bool display : {true, false}) {
        const char *where = display ? ", display" : ", no display";
        QTest::addRow("unknown option%s", where)
            << QStringList{"--bogus"} << display << 2 << QString() << "Unknown option 'bogus'";
        QTest::addRow("stray argument%s", where)
            << QStringList{"now"} << display << 2 << QString() << "Unexpected argument 'now'";
        QTest::addRow("unknown option after a Qt option%s", where)
            << QStringList{"-style", "fusion", "--bogus"} << display << 2 << QString()
            << "Unknown option 'bogus'";
    }
}

void TestStartup::options()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, display);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);

    // Wrong options end the program before it looks at settings or ports; the
    // throw-away settings folder is there in case they did not.
    QTemporaryDir configHome;
    QProcessEnvironment environment = monitorEnvironment(configHome.path());
    if (!display) {
        for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(QString::fromLatin1(name));
    }
    const Finished result = runToEnd(arguments, environment);
    const QString report = result.out + QStringLiteral("\n--- stderr:\n") + result.err;
    QVERIFY2(result.ended, qPrintable(report));
    QCOMPARE(result.exitCode, exitCode);
    if (out.endsWith(QLatin1Char('\n')))
        QCOMPARE(result.out, out);
    else
        QVERIFY2(result.out.contains(out), qPrintable(report));
    if (err.isEmpty())
        QVERIFY2(result.err.isEmpty(), qPrintable(report));
    else
        QVERIFY2(result.err.contains(err), qPrintable(report));
}

void TestStartup::secondStartLeavesTheBoardToTheFirst()
{
    Rig rig(QStringLiteral("second-start"));
    QVERIFY(rig.plugBoard());
    // Hidden before: the second start shows the window, and for good.
    QVERIFY(rig.writeSettings(rig.settingsText("Hidden=1\n")));
    QProcess first;
    QVERIFY(startMonitor(first, rig));
    QVERIFY2(waitUntil([&] { return !rig.board()->requests(heartbeat).isEmpty(); }, startupMs),
             qPrintable(rig.report()));
    const int periodsOfFirst = rig.board()->requests(period).size();

    const Finished second = runToEnd({}, monitorEnvironment(rig));
    QVERIFY2(second.ended, qPrintable(rig.report()));
    QCOMPARE(second.exitCode, 0);
    const qint64 secondEnded = wallClockMs();

    // The first goes on feeding the board; the second sent it nothing.
    QVERIFY2(waitUntil(
                 [&] {
                     const auto beats = rig.board()->requests(heartbeat);
                     return !beats.isEmpty() && beats.last().wallMs > secondEnded;
                 },
                 startupMs),
             qPrintable(rig.report()));
    QCOMPARE(first.state(), QProcess::Running);
    QCOMPARE(rig.board()->requests(period).size(), periodsOfFirst);
    QVERIFY2(waitUntil(
                 [&] {
                     return !QSettings(rig.settingsFile(), QSettings::IniFormat)
                                 .value(QStringLiteral("Hidden"))
                                 .toBool();
                 },
                 startupMs),
             qPrintable(rig.report()));
    stopMonitor(first);
}

void TestStartup::startAfterACrashRuns()
{
    Rig rig(QStringLiteral("crash"));
    QVERIFY(rig.plugBoard());
    QVERIFY(rig.writeSettings(rig.settingsText()));

    QProcess crashing;
    QVERIFY(startMonitor(crashing, rig));
    QVERIFY2(waitUntil([&] { return !rig.board()->requests(heartbeat).isEmpty(); }, startupMs),
             qPrintable(rig.report()));
    const int periodsOfFirst = rig.board()->requests(period).size();
    ::kill(pid_t(crashing.processId()), SIGKILL);
    QVERIFY(crashing.waitForFinished(5000));
    QCOMPARE(sockets(rig).size(), 1);

    // Its socket is still there, with nobody listening: the next start
    // takes over and feeds the board. So is its control endpoint: refused at
    // once, it is no owner to wait for, and the period goes out well before
    // the 3 s that a busy owner is given to answer.
    QProcess restarted;
    const qint64 restartedAt = wallClockMs();
    QVERIFY(startMonitor(restarted, rig));
    QVERIFY2(
        waitUntil([&] { return rig.board()->requests(period).size() > periodsOfFirst; }, startupMs),
        qPrintable(rig.report()));
    const qint64 periodAfterMs =
        rig.board()->requests(period).at(periodsOfFirst).wallMs - restartedAt;
    QVERIFY2(periodAfterMs < 2000,
             qPrintable(QStringLiteral("period %1 ms after the start").arg(periodAfterMs)));
    QCOMPARE(restarted.state(), QProcess::Running);
    QCOMPARE(sockets(rig).size(), 1);
    stopMonitor(restarted);
}

// A run with settings of its own (the demo's, a test's) beside an owner at
// the user's endpoint, which would feed the user's real board: it feeds its
// own board, is never that owner's front end, and serves an endpoint of its
// own.
void TestStartup::ownSettingsNeverFrontTheUsersOwner()
{
    Rig rig(QStringLiteral("own-settings"));
    QVERIFY(rig.plugBoard());
    QVERIFY(rig.writeSettings(rig.settingsText()));
    const QString runtime = rig.path(QStringLiteral("run"));
    QVERIFY(QDir().mkpath(runtime));
    ControlServer usersOwner;
    usersOwner.setOwner(QStringLiteral("tarvelle-monitord"), QStringLiteral("user service"));
    QString error;
    QVERIFY2(usersOwner.listen(runtime + QStringLiteral("/tarvelle-monitor/control"),
                               ControlEndpoint::Scope::User, &error),
             qPrintable(error));

    QProcess monitor;
    QVERIFY(startMonitor(monitor, rig));
    QVERIFY2(waitUntil([&] { return !rig.board()->requests(heartbeat).isEmpty(); }, startupMs),
             qPrintable(rig.report()));
    QCOMPARE(usersOwner.clientCount(), 0);

    const QStringList own = QDir(runtime).entryList({QStringLiteral("tarvelle-monitor-*")},
                                                    QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(own.size(), 1);
    ControlClient client;
    QSignalSpy connected(&client, &ControlClient::connected);
    client.connectToOwner({runtime + QLatin1Char('/') + own.first() + QStringLiteral("/control")});
    QVERIFY(connected.wait(5000));
    QCOMPARE(client.program(), QStringLiteral("tarvelle-monitor"));
    client.disconnectFromOwner();
    stopMonitor(monitor);
}

TARVELLE_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
