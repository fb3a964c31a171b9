// The real tarvelle-monitor's start: its options, a second start while one
// runs, and a start after one crashed, judged by exit codes, output and the
// virtual board's log.

#include "e2eprocesses.h"
#include "testmain.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <csignal>

namespace
{
constexpr int startupMs = 8000;

const QString period = QStringLiteral("~W5");

QProcessEnvironment monitorEnvironment(const QString &configHome)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    return environment;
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
    QTest::newRow("unknown option")
        << QStringList{"--bogus"} << true << 2 << QString() << "Unknown option 'bogus'";
    QTest::newRow("stray argument")
        << QStringList{"now"} << true << 2 << QString() << "Unexpected argument 'now'";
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
    QVERIFY(rig.writeSettings(rig.settingsText()));
    QVERIFY2(rig.startMonitor(), qPrintable(rig.report()));
    // The period request comes from the window's constructor, after the
    // instance listens.
    QVERIFY2(waitUntil([&] { return !rig.board()->requests(period).isEmpty(); }, startupMs),
             qPrintable(rig.report()));

    const Finished second = runToEnd({}, monitorEnvironment(rig.configHome()));
    QVERIFY2(second.ended, qPrintable(rig.report()));
    QCOMPARE(second.exitCode, 0);
    const qint64 secondEnded = wallClockMs();

    // The first goes on feeding the board; the second sent it nothing (its
    // constructor would have sent the period again).
    QVERIFY2(waitUntil(
                 [&] {
                     const auto beats = rig.board()->requests(QStringLiteral("~U"));
                     return !beats.isEmpty() && beats.last().wallMs > secondEnded;
                 },
                 startupMs),
             qPrintable(rig.report()));
    QVERIFY(rig.monitor()->isRunning());
    QCOMPARE(rig.board()->requests(period).size(), 1);
    rig.monitor()->stop();
}

void TestStartup::startAfterACrashRuns()
{
    Rig rig(QStringLiteral("crash"));
    QVERIFY(rig.plugBoard());
    QVERIFY(rig.writeSettings(rig.settingsText()));

    QProcess crashing;
    crashing.setProcessEnvironment(monitorEnvironment(rig.configHome()));
    crashing.start(QStringLiteral(MONITOR_EXE), QStringList());
    QVERIFY(crashing.waitForStarted());
    QVERIFY2(waitUntil([&] { return rig.board()->requests(period).size() == 1; }, startupMs),
             qPrintable(rig.report()));
    ::kill(pid_t(crashing.processId()), SIGKILL);
    QVERIFY(crashing.waitForFinished(5000));

    // Its socket is still there, with nobody listening: the next start
    // takes over and feeds the board.
    QVERIFY2(rig.startMonitor(), qPrintable(rig.report()));
    QVERIFY2(waitUntil([&] { return rig.board()->requests(period).size() == 2; }, startupMs),
             qPrintable(rig.report()));
    QVERIFY(rig.monitor()->isRunning());
    rig.monitor()->stop();
}

TARVELLE_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
