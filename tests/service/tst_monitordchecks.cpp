// The real tarvelle-monitord with checks of each kind against the virtual
// board: whether a failing check's verdict reaches the board (a withholding
// one stops the "~U", a report-only one never does), with the kernel's files
// bound over in the service's own mount namespace, servers on 127.0.0.1,
// scripts and files of the test's own.

#include "coretestmain.h"
#include "e2eprocesses.h"
#include "servicerun.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

namespace
{
constexpr int shortTickMs = 300;
constexpr int startupMs = 8000;
// Added where beats are awaited on a possibly loaded machine: three beats get 4 * 300 + 2000 =
// 3200 ms, though they need only about 900.
constexpr int busyMs = 2000;
const QString heartbeat = QStringLiteral("~U");
} // namespace

class TestMonitordChecks : public QObject
{
    Q_OBJECT

private slots:
    void verdictReachesTheBoard_data();
    void verdictReachesTheBoard();
    void badGroupIsReportedAndTheRestRuns();
};

void TestMonitordChecks::verdictReachesTheBoard_data()
{
    // The second column selects the branch of the test, and with it where the evidence is looked
    // for: in the service's status after "Heartbeats withheld: " if true, in the journal if false.
    QTest::addColumn<QByteArray>("group"); // @RIG@: the rig's folder, @HTTP@: the server
    QTest::addColumn<bool>("withholds");
    QTest::addColumn<QString>("evidence");

    // Shared by the rows so that one failed run, at most about a second away, settles the verdict.
    const QByteArray every = "Interval_s=1\nFailures=1\nRuns=1\n";
    QTest::newRow("file, stale") << "[check.app]\nKind=file\nPath=@RIG@/alive\nMax_age_s=60\n" +
                                        every
                                 << true << "app (file) @RIG@/alive modified";
    // The file bound over /proc/meminfo has 20000 of 1000000 kB available, which is 2.0 %. Its
    // MemFree would give 50 %, so the text also shows which field was read.
    QTest::newRow("memory, MemAvailable low")
        << "[check.mem]\nKind=memory\n" + every << true << "mem (memory) 2.0 % available";
    QTest::newRow("load, per core over")
        << "[check.cpu]\nKind=load\nMax_per_core=2\n" + every << true << "cpu (load) load ";
    QTest::newRow("command, exit 1")
        << "[check.job]\nKind=command\nCommand=/bin/sh, @RIG@/check.sh, 1\n" + every << true
        << "job (command) exit 1: checked";
    // The action is withhold here as well, yet the board must stay fed: exit 3 gives no verdict of
    // failure, unlike the exit 1 of the row above.
    QTest::newRow("command, exit 3 is unknown")
        << "[check.job]\nKind=command\nCommand=/bin/sh, @RIG@/check.sh, 3\n" + every << false
        << "Check job (command, withhold): unknown: exit 3";
    QTest::newRow("http, 503") << "[check.web]\nKind=http\nUrl=@HTTP@/status/503\n" + every << true
                               << "web (http) returned 503";
    QTest::newRow("process, gone") << "[check.app]\nKind=process\nPid_file=@RIG@/app.pid\n" + every
                                   << true << "app (process) process ";
    // A root file system in use can't be 100 % free, so this fails on whatever machine runs the
    // test.
    QTest::newRow("disk, report only")
        << "[check.root]\nKind=disk\nPath=/\nMin_free_pct=100\n" + every << false
        << "Check root (disk, report): fail: /: ";
    QTest::newRow("temperature, report only")
        << "[check.heat]\nKind=temperature\nMax_celsius=70\n" + every << false
        << "Check heat (temperature, report): fail: 95.0 °C";
}

// Sets up the failing parts for all rows alike; the row's group decides which of them is looked
// at. Files, bindings and placeholders must be ready before the service starts.
void TestMonitordChecks::verdictReachesTheBoard()
{
    QFETCH(QByteArray, group);
    QFETCH(bool, withholds);
    QFETCH(QString, evidence);

    ServiceRun run(QStringLiteral("checks"));
    QVERIFY(run.isValid());
    run.heartbeatIntervalMs = shortTickMs;
    // The trailing slash goes because the rows write "@RIG@/alive"; a doubled slash would make the
    // evidence differ from the expected text.
    const QString rig = run.rig.path(QString()).remove(QRegularExpression(QStringLiteral("/$")));
    evidence.replace(QStringLiteral("@RIG@"), rig);

    // The parts each kind looks at, failing.
    QProcess touch;
    // An hour is 3600 s, well over the row's Max_age_s=60.
    touch.start(QStringLiteral("touch"), {QStringLiteral("-d"), QStringLiteral("1 hour ago"),
                                          rig + QStringLiteral("/alive")});
    QVERIFY(touch.waitForFinished());
    QVERIFY(writeFile(rig + QStringLiteral("/check.sh"), "echo checked\nexit \"$1\"\n"));
    // Above the highest process id Linux hands out (4194304), so no running process can happen to
    // match it.
    QVERIFY(writeFile(rig + QStringLiteral("/app.pid"), "999999999\n"));
    QVERIFY(writeFile(rig + QStringLiteral("/meminfo"),
                      "MemTotal: 1000000 kB\nMemFree: 500000 kB\nMemAvailable: 20000 kB\n"));
    // Scaled to the machine: with 8 threads the load is 40, or 5 per core, over the row's limit of
    // 2 whatever the number of cores.
    QVERIFY(
        writeFile(rig + QStringLiteral("/loadavg"),
                  QByteArray::number(QThread::idealThreadCount() * 5) + " 1.00 1.00 1/100 99\n"));
    // The kernel gives thermal zones in thousandths of a degree, so this is the 95.0 °C of the
    // evidence, over the limit of 70.
    QVERIFY(writeFile(rig + QStringLiteral("/thermal/thermal_zone0/temp"), "95000\n"));
    run.kernelBinds = {{rig + QStringLiteral("/meminfo"), QStringLiteral("/proc/meminfo")},
                       {rig + QStringLiteral("/loadavg"), QStringLiteral("/proc/loadavg")},
                       {rig + QStringLiteral("/thermal"), QStringLiteral("/sys/class/thermal")}};
    QProcess server;
    if (group.contains("@HTTP@")) {
        const QString portFile = rig + QStringLiteral("/http-port");
        server.setProcessChannelMode(QProcess::ForwardedChannels);
        server.start(QStringLiteral("python3"), {QStringLiteral(HTTP_SERVER_SCRIPT), portFile});
        // The script is given this path to write its port to, so the file's appearance is the sign
        // that the URL can be filled in.
        QVERIFY(waitUntil([&] { return QFile::exists(portFile); }, 20000));
        QFile port(portFile);
        QVERIFY(port.open(QIODevice::ReadOnly));
        group.replace("@HTTP@", "http://127.0.0.1:" + port.readAll().trimmed());
    }
    group.replace("@RIG@", rig.toUtf8());

    // Hold_off_min has to come before the group, as a key after the group's header would be read
    // as one of the check's.
    QVERIFY(run.writeConfig(run.portKey() + "Hold_off_min=0\n" + group));
    BoardProcess *board = run.rig.plugBoard();
    QVERIFY(board);
    QVERIFY(run.start());

    if (withholds) {
        const QString withheld = QStringLiteral("Heartbeats withheld: ") + evidence;
        QVERIFY2(run.waitForStatus(withheld, 2 * shortTickMs + startupMs),
                 qPrintable(run.statusLines().join(QLatin1Char('\n'))));
        const int fed = board->requests(heartbeat).size();
        QTest::qWait(4 * shortTickMs);
        // Four ticks, 1200 ms, pass without the count changing. The wait for the status comes
        // first, so beats sent before the verdict are already in it.
        QCOMPARE(board->requests(heartbeat).size(), fed);
        // The record, and so a reset's reason, names the check and its evidence.
        QFile record(run.stateDirectory() + QStringLiteral("/withholding.json"));
        QVERIFY(record.open(QIODevice::ReadOnly));
        QVERIFY2(QString::fromUtf8(record.readAll()).contains(evidence), qPrintable(evidence));
    } else {
        // The verdict is awaited before the beats are counted, so the three further ones are known
        // to have come after it.
        QVERIFY(waitUntil([&] { return run.countJournalLines(evidence) >= 1; }, startupMs));
        const int fed = board->requests(heartbeat).size();
        QVERIFY(waitUntil([&] { return board->requests(heartbeat).size() >= fed + 3; },
                          4 * shortTickMs + busyMs));
        QCOMPARE(run.service.countErrorLines(QStringLiteral("<4>Heartbeats withheld")), 0);
    }
    if (server.state() != QProcess::NotRunning) {
        server.terminate();
        server.waitForFinished();
    }
}

// A group with a bad value is named with its key at the start, and only
// that check stays off: ping mode's keys and the other checks run.
void TestMonitordChecks::badGroupIsReportedAndTheRestRuns()
{
    ServiceRun run(QStringLiteral("bad-check"));
    QVERIFY(run.isValid());
    run.heartbeatIntervalMs = shortTickMs;
    const QString rig = run.rig.path(QString()).remove(QRegularExpression(QStringLiteral("/$")));
    // The refused group stands before the good one, so reading that stopped at the first bad group
    // would leave "app" out and the last wait would fail.
    QVERIFY(run.writeConfig(run.portKey() +
                            "Hold_off_min=0\n"
                            "[check.heat]\nKind=temperature\nMax_celsius=80\nAction=withhold\n"
                            "[check.app]\nKind=file\nInterval_s=1\nFailures=1\nRuns=1\nPath=" +
                            rig.toUtf8() + "/missing\n"));
    QVERIFY(run.rig.plugBoard());
    QVERIFY(run.start());
    QVERIFY(run.waitForErrorLine(QStringLiteral("<4>check heat: Action= withhold is refused"),
                                 startupMs));
    // The missing file makes "app" fail, and the withheld heartbeats are the visible proof that
    // this check runs.
    QVERIFY(run.waitForStatus(QStringLiteral("Heartbeats withheld: app (file) "),
                              2 * shortTickMs + startupMs));
}

TARVELLE_CORE_TEST_MAIN(TestMonitordChecks)
#include "tst_monitordchecks.moc"
