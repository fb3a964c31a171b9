/*
 * Takes each kind of check the whole way from its configuration keys to an outcome and a line of
 * evidence, and compares both with what a data row or a test expects. Every run goes through
 * runOnce, which parses the keys, creates the check, runs it on the shared pool and waits for its
 * signal. The two servers are started once, before the first test, because their ports are known
 * only then; http() builds its URLs from them. Scripts, pid files, aged files and the certificate
 * share one temporary folder, while the imitated kernel files get a new root for each row.
 */
#include "core/checks/check.h"
#include "core/checks/checkconfig.h"
#include "core/checks/commandcheck.h"
#include "coretestmain.h"
#include "testplatform.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QThreadPool>

#include <csignal>
#include <memory>
#include <sys/types.h>
#include <sys/wait.h>

using Outcome = Check::Outcome;
// addColumn and QFETCH carry Outcome inside a QVariant-like store, which needs the type declared
// to Qt. The macro must stand at global scope, before the first use and with the type's full name.
Q_DECLARE_METATYPE(Check::Outcome)

namespace
{
// Makes the missing folders first, so a path such as /proc/pressure/memory can be laid out under
// an empty root. A short write gives false like a failed open, so a check never reads half a text
// unnoticed.
bool writeText(const QString &path, const QByteArray &text, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return false;
    file.close();
    return !executable || file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner);
}

// True only if the program started, ended by itself within 30 s and returned 0. The exit status is
// tested before the code because a crashed process has no meaningful exit code. Its output, both
// channels together, is printed only on failure.
bool runTool(const QString &program, const QStringList &arguments)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(program, arguments);
    const bool ran = tool.waitForFinished(30000) && tool.exitStatus() == QProcess::NormalExit &&
                     tool.exitCode() == 0;
    if (!ran)
        qWarning().noquote() << program << tool.readAll();
    return ran;
}
} // namespace

// Each kind of check against real parts the test starts or makes: HTTP and
// HTTPS servers on 127.0.0.1, scripts, files aged with touch -d, a process
// started and killed, and the kernel's files laid out in a folder that the
// checks read as their root. Each kind's pass, fail and time limit or
// unknown.
class TestCheckKinds : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void http_data();
    void http();
    void command_data();
    void command();
    void commandGivenAsText();
    void file_data();
    void file();
    void processByPidFileAndName();
    void kernelFiles_data();
    void kernelFiles();
    void disk_data();
    void disk();
    void dnsThroughHostsFile();

private:
    // One run of a check of these keys (Failures=Runs=1 unless given).
    Check::Result runOnce(const QString &kind, QVariantMap keys, const QString &root = QString());
    QProcess *startServer(const QStringList &tls, QString *url);
    void endProcess(QProcess *process);

    // Passed by pointer to CheckConfig::parse, so it has to outlive those calls; as a member it
    // serves every run.
    TestPlatform platform;
    QThreadPool pool;
    // Removed with everything in it when the test object goes.
    QTemporaryDir dir;
    // Null until initTestCase starts the servers. It may stop earlier, when openssl fails, and
    // cleanupTestCase still runs then, so endProcess has to accept null.
    QProcess *plain = nullptr;
    QProcess *secure = nullptr;
    // Stays empty if the server didn't start or gave no port in time, which is how initTestCase
    // notices.
    QString plainUrl;
    QString secureUrl;
    QString cert;
};

// keys is a copy, so the Kind and Action added here don't reach the caller's map. Refused keys and
// a missing result both come back as Unknown with evidence in capitals, so a row that expects
// Unknown still fails on the text it compares.
Check::Result TestCheckKinds::runOnce(const QString &kind, QVariantMap keys, const QString &root)
{
    keys.insert(QStringLiteral("Kind"), kind);
    // Some kinds may only report, so the default action follows the kind. An Action given by the
    // test is kept.
    if (!keys.contains(QStringLiteral("Action")))
        keys.insert(QStringLiteral("Action"), CheckConfig::isReportOnly(kind)
                                                  ? QStringLiteral("report")
                                                  : QStringLiteral("withhold"));
    CheckConfig::Spec spec;
    QStringList problems;
    if (!CheckConfig::parse(QStringLiteral("under-test"), keys, &platform, &spec, &problems))
        return {Outcome::Unknown, QStringLiteral("REFUSED: ") + problems.join(QLatin1Char('\n'))};
    // The root is not one of the keys: it is set on the parsed spec and has to be in place before
    // the check is created from it.
    spec.common.root = root;
    std::unique_ptr<Check> check(CheckConfig::create(spec));
    // Connected before run, so the signal can't come before there is something to record it.
    QSignalSpy ran(check.get(), &Check::ran);
    check->run(&pool);
    // The wait outlasts the check's own limit, so a check that runs over reports that itself. With
    // a limit of 1 s it is 1000 ms plus graceMs plus 10 s.
    if (!ran.wait(spec.common.timeLimitMs + Check::graceMs + 10000))
        return {Outcome::Unknown, QStringLiteral("NO RESULT")};
    return {check->lastOutcome(), check->evidence()};
}

// The server is told a file name and writes its port there, so no fixed port can clash with
// another program on the machine. The two servers use separate files. The process is owned by the
// test object, and on failure it is returned with *url untouched.
QProcess *TestCheckKinds::startServer(const QStringList &tls, QString *url)
{
    const QString portFile =
        dir.filePath(tls.isEmpty() ? QStringLiteral("port-http") : QStringLiteral("port-https"));
    auto *server = new QProcess(this);
    server->setProcessChannelMode(QProcess::ForwardedChannels);
    server->start(QStringLiteral("python3"),
                  QStringList{QStringLiteral(HTTP_SERVER_SCRIPT), portFile} + tls);
    if (!server->waitForStarted(10000))
        return server;
    // Up to 200 waits of 100 ms, so 20 s at most, ending as soon as the file is there.
    for (int i = 0; i < 200 && !QFile::exists(portFile); ++i)
        QTest::qWait(100);
    QFile file(portFile);
    if (file.open(QIODevice::ReadOnly))
        *url = QStringLiteral("%1://127.0.0.1:%2")
                   .arg(tls.isEmpty() ? QStringLiteral("http") : QStringLiteral("https"),
                        QString::fromLatin1(file.readAll().trimmed()));
    return server;
}

// Asks first and kills after 5 s. The wait after kill matters too: it collects the process, so no
// QProcess is destroyed while its program still runs.
void TestCheckKinds::endProcess(QProcess *process)
{
    if (process && process->state() != QProcess::NotRunning) {
        process->terminate();
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
}

void TestCheckKinds::initTestCase()
{
    QVERIFY(dir.isValid());
    cert = dir.filePath(QStringLiteral("cert.pem"));
    const QString key = dir.filePath(QStringLiteral("key.pem"));
    // The certificate is signed with its own key, so the same file serves as the CA in the row
    // that trusts it. The address must be in subjectAltName, where clients look for it when the
    // URL holds an IP address, and -nodes leaves the key without a passphrase that nobody could
    // type.
    QVERIFY(runTool(QStringLiteral("openssl"),
                    {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                     QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                     QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                     QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                     QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert}));
    // Without TLS arguments the same script serves plain HTTP.
    plain = startServer({}, &plainUrl);
    secure = startServer({cert, key}, &secureUrl);
    QVERIFY(!plainUrl.isEmpty() && !secureUrl.isEmpty());
}

void TestCheckKinds::cleanupTestCase()
{
    endProcess(plain);
    endProcess(secure);
}

// The evidence column holds the start of the text, not all of it. Without a Status key 200 and 302
// pass and 503 fails; with Status 404 the very answer that is usually an error passes.
void TestCheckKinds::http_data()
{
    QTest::addColumn<bool>("tls");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QVariantMap>("keys");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("evidence");

    const QString s = QStringLiteral("Status");
    QTest::newRow("200") << false << "/status/200" << QVariantMap() << Outcome::Pass
                         << "returned 200 in";
    QTest::newRow("redirect passes by default")
        << false << "/status/302" << QVariantMap() << Outcome::Pass << "returned 302";
    QTest::newRow("503") << false << "/status/503" << QVariantMap() << Outcome::Fail
                         << "returned 503";
    QTest::newRow("404 expected") << false << "/status/404" << QVariantMap{{s, "404"}}
                                  << Outcome::Pass << "returned 404";
    QTest::newRow("body holds text")
        << false << "/status/200" << QVariantMap{{"Contains", "status 200"}} << Outcome::Pass
        << "returned 200";
    // The status alone would pass; the missing text turns the same 200 into a failure.
    QTest::newRow("body lacks text") << false << "/status/200" << QVariantMap{{"Contains", "ready"}}
                                     << Outcome::Fail << "returned 200 without \"ready\"";
    // The limit of 1 s is shorter than the answer takes. For this kind running out of time is a
    // Fail, while a command past its limit is Unknown.
    QTest::newRow("time limit") << false << "/slow/5" << QVariantMap{{"Time_limit_s", "1"}}
                                << Outcome::Fail << "no answer within 1 s";
    // http() replaces CERT with the path of the certificate made by initTestCase.
    QTest::newRow("https, its CA") << true << "/status/200" << QVariantMap{{"Ca_file", "CERT"}}
                                   << Outcome::Pass << "returned 200";
    // Same server and path as the rows around it, but neither a CA nor Insecure: the handshake
    // fails, so there is no status to tell and the check fails.
    QTest::newRow("https, untrusted")
        << true << "/status/200" << QVariantMap() << Outcome::Fail << "no HTTP answer";
    QTest::newRow("https, insecure") << true << "/status/200" << QVariantMap{{"Insecure", "yes"}}
                                     << Outcome::Pass << "returned 200";
}

void TestCheckKinds::http()
{
    QFETCH(bool, tls);
    QFETCH(QString, path);
    QFETCH(QVariantMap, keys);
    QFETCH(Outcome, outcome);
    QFETCH(QString, evidence);
    if (keys.value(QStringLiteral("Ca_file")) == QLatin1String("CERT"))
        keys.insert(QStringLiteral("Ca_file"), cert);
    // The port is known only once the servers run, so the rows give just the path and the address
    // is put in front here.
    keys.insert(QStringLiteral("Url"), (tls ? secureUrl : plainUrl) + path);
    const Check::Result result = runOnce(QStringLiteral("http"), keys);
    // The evidence is compared before the outcome, so a failing row prints what the check said and
    // not just two enum values.
    QVERIFY2(result.evidence.startsWith(evidence), qPrintable(result.evidence));
    QCOMPARE(result.outcome, outcome);
}

// Exit 0 passes, 1 fails and 2 leaves the outcome unknown. The first two rows also show that both
// standard output and standard error reach the evidence.
void TestCheckKinds::command_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("evidence");

    QTest::newRow("exit 0") << QByteArray("echo all well\nexit 0") << Outcome::Pass
                            << "exit 0: all well";
    QTest::newRow("exit 1") << QByteArray("echo queue stuck >&2\nexit 1") << Outcome::Fail
                            << "exit 1: queue stuck";
    QTest::newRow("exit 2 is unknown") << QByteArray("exit 2") << Outcome::Unknown << "exit 2";
    // exec lets sleep take over the shell's process, so killing that one process ends the script
    // and leaves no child behind. What was written before the kill is still in the evidence.
    QTest::newRow("past its limit") << QByteArray("echo started\nexec sleep 30") << Outcome::Unknown
                                    << "ran past its 1 s limit and was killed: started";
    // 500 lines make 4390 characters: ten of 7, ninety of 8 and four hundred of 9, newlines
    // included. The text here ends before the output because where the tail starts depends on
    // tailChars.
    QTest::newRow("long output, its tail")
        << QByteArray("i=0; while [ $i -lt 500 ]; do echo line $i; i=$((i+1)); done; exit 1")
        << Outcome::Fail << "exit 1: ";
}

void TestCheckKinds::command()
{
    QFETCH(QByteArray, script);
    QFETCH(Outcome, outcome);
    QFETCH(QString, evidence);
    const QString path = dir.filePath(QStringLiteral("check.sh"));
    // Each row overwrites the same script; that works because runOnce doesn't return until the
    // check has reported.
    QVERIFY(writeText(path, "#!/bin/sh\n" + script + '\n', true));
    const Check::Result result =
        runOnce(QStringLiteral("command"),
                {{QStringLiteral("Command"), QStringList{QStringLiteral("/bin/sh"), path}},
                 {QStringLiteral("Time_limit_s"), 1}});
    QVERIFY2(result.evidence.startsWith(evidence), qPrintable(result.evidence));
    QCOMPARE(result.outcome, outcome);
    // 60 leaves room for the words before the output; the longest here, "ran past its 1 s limit
    // and was killed: ", takes 39.
    QVERIFY(result.evidence.size() <= 60 + CommandCheck::tailChars);
    // The last line must survive: it is the end of the output that is kept, with the final newline
    // trimmed.
    if (QTest::currentDataTag() == QLatin1String("long output, its tail"))
        QVERIFY2(result.evidence.endsWith(QLatin1String("line 499")), qPrintable(result.evidence));
}

// The registry and the Checks tab's form hold a command as one text: its
// commas part the program from its arguments as the INI file's list does.
void TestCheckKinds::commandGivenAsText()
{
    const QString path = dir.filePath(QStringLiteral("with-args.sh"));
    QVERIFY(writeText(path, "#!/bin/sh\necho \"$1 $2\"\nexit 1\n", true));
    // Split at the commas, $1 is "two words" and $2 is "2", so the script prints "two words 2".
    // Split at spaces, $1 and $2 would be "two" and "words" and the 2 would be lost; untrimmed
    // parts would leave a double space before it.
    const Check::Result result =
        runOnce(QStringLiteral("command"),
                {{QStringLiteral("Command"), QStringLiteral("/bin/sh, %1, two words, 2").arg(path)},
                 {QStringLiteral("Time_limit_s"), 5}});
    QCOMPARE(result.outcome, Outcome::Fail);
    QVERIFY2(result.evidence.contains(QLatin1String("two words 2")), qPrintable(result.evidence));
}

void TestCheckKinds::file_data()
{
    QTest::addColumn<QString>("touched"); // for touch -d; empty: no file
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("evidence");

    QTest::newRow("fresh") << "now" << Outcome::Pass << "modified";
    // 10 minutes are 600 s, twice the Max_age_s of 300 that file() sets. The evidence reads
    // "modified" for fresh and stale alike, so here the outcome is what tells them apart.
    QTest::newRow("stale") << "10 minutes ago" << Outcome::Fail << "modified";
    // A file that isn't there is a Fail and not Unknown: an application that never wrote its file
    // counts as not alive.
    QTest::newRow("missing") << "" << Outcome::Fail << "is missing";
}

void TestCheckKinds::file()
{
    QFETCH(QString, touched);
    QFETCH(Outcome, outcome);
    QFETCH(QString, evidence);
    // The row's name is part of the path, so the "missing" row can't find a file left by another
    // row.
    const QString path =
        dir.filePath(QStringLiteral("alive-") + QString::fromLatin1(QTest::currentDataTag()));
    // touch creates the file if need be and sets its time to the one given, so a stale file needs
    // no waiting.
    if (!touched.isEmpty())
        QVERIFY(runTool(QStringLiteral("touch"), {QStringLiteral("-d"), touched, path}));
    const Check::Result result =
        runOnce(QStringLiteral("file"),
                {{QStringLiteral("Path"), path}, {QStringLiteral("Max_age_s"), 300}});
    QVERIFY2(result.evidence.contains(evidence), qPrintable(result.evidence));
    QCOMPARE(result.outcome, outcome);
}

// Follows one process through its life: no pid file, running, killed, and ended but not reaped.
// The steps build on each other, since the pid file written for the running process is the one
// that later names a dead one.
void TestCheckKinds::processByPidFileAndName()
{
    // A copy of sleep under a name of the test's own: no other process of
    // the machine's is ever taken for it.
    const QString sleeper = dir.filePath(QStringLiteral("tarvelle-check-sleeper"));
    QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), sleeper));
    // Owner read and execute are enough to start the copy.
    QVERIFY(QFile::setPermissions(sleeper, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const QString pidFile = dir.filePath(QStringLiteral("app.pid"));
    const QVariantMap byPid{{QStringLiteral("Pid_file"), pidFile}};
    // Executable takes either a bare file name or a full path, and the running copy must be found
    // by both.
    const QVariantMap byName{{QStringLiteral("Executable"), QFileInfo(sleeper).fileName()}};
    const QVariantMap byPath{{QStringLiteral("Executable"), sleeper}};

    QCOMPARE(runOnce(QStringLiteral("process"), byPid).outcome, Outcome::Fail); // no pid file
    QProcess app;
    app.start(sleeper, {QStringLiteral("60")});
    QVERIFY(app.waitForStarted());
    QVERIFY(writeText(pidFile, QByteArray::number(app.processId()) + '\n'));
    Check::Result result = runOnce(QStringLiteral("process"), byPid);
    QVERIFY2(result.outcome == Outcome::Pass, qPrintable(result.evidence));
    QCOMPARE(runOnce(QStringLiteral("process"), byName).outcome, Outcome::Pass);
    QCOMPARE(runOnce(QStringLiteral("process"), byPath).outcome, Outcome::Pass);

    app.kill();
    // This wait also reaps the process. Without it the pid would remain as a zombie and the
    // evidence would not be "is gone".
    QVERIFY(app.waitForFinished());
    result = runOnce(QStringLiteral("process"), byPid);
    QCOMPARE(result.outcome, Outcome::Fail);
    QVERIFY2(result.evidence.contains(QLatin1String("is gone")), qPrintable(result.evidence));
    result = runOnce(QStringLiteral("process"), byName);
    QCOMPARE(result.outcome, Outcome::Fail);
    QVERIFY2(result.evidence.startsWith(QLatin1String("no process of")),
             qPrintable(result.evidence));

    // A child its parent never reaps stays a zombie.
    QProcess parent;
    // The arguments after the script fill $0, $1 and $2: "sh", the copy of sleep and the pid file.
    // The copy run with 0 ends at once, its pid is written by echo $!, and exec then turns the
    // shell into a 60 s sleep, which doesn't collect children.
    parent.start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"),
                  QStringLiteral("\"$1\" 0 & echo $! > \"$2\"; exec \"$1\" 60"),
                  QStringLiteral("sh"), sleeper, pidFile});
    QVERIFY(parent.waitForStarted());
    // The pid file still names the killed process until the shell rewrites it, and the child needs
    // a moment to end, so the check is run again until it says zombie. The size test skips the
    // instant when the file has been emptied and not yet written.
    QTRY_VERIFY_WITH_TIMEOUT(
        QFileInfo(pidFile).size() > 0 &&
            runOnce(QStringLiteral("process"), byPid).evidence.contains(QLatin1String("zombie")),
        10000);
    // A zombie still has its pid, so the pid existing is not enough to pass.
    QCOMPARE(runOnce(QStringLiteral("process"), byPid).outcome, Outcome::Fail);
    // Ending the parent hands the zombie to another process to reap, so it doesn't outlast the
    // test by the rest of the 60 s.
    parent.kill();
    parent.waitForFinished();
}

// A row names the kernel file to lay out, its text, and the check that must read it. Since the
// root holds nothing else, a row also shows what a check does when its other sources are absent.
void TestCheckKinds::kernelFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVariantMap>("keys");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("evidence");

    // %1 is filled with QByteArray::replace, on a copy for each row.
    const QByteArray meminfo = "MemTotal:       1000000 kB\nMemFree:          10000 kB\n"
                               "MemAvailable:   %1 kB\nBuffers:  1 kB\n";
    const QString mem = QStringLiteral("/proc/meminfo");
    // MemFree is 1 %: only MemAvailable counts.
    QTest::newRow("memory available")
        << "memory" << QVariantMap() << mem << QByteArray(meminfo).replace("%1", "400000")
        << Outcome::Pass << "40.0 % available";
    // 30000 of 1000000 kB is 3.0 %, and 30000 / 1024 is 29 whole MiB. No key sets a minimum, so
    // the 5 % is the default.
    QTest::newRow("memory short") << "memory" << QVariantMap() << mem
                                  << QByteArray(meminfo).replace("%1", "30000") << Outcome::Fail
                                  << "3.0 % available (29 MiB), under 5 %";
    // An old kernel's file without the field can't be judged, so the outcome is Unknown and not a
    // failure.
    QTest::newRow("memory without MemAvailable")
        << "memory" << QVariantMap() << mem << QByteArray("MemTotal: 1000 kB\n") << Outcome::Unknown
        << "no MemAvailable";
    // With a minimum of 0 the pressure alone decides: these rows have no meminfo under their root,
    // yet "pressure low" passes.
    const QVariantMap pressureOnly{{"Min_available_pct", "0"}, {"Max_pressure_pct", "10"}};
    const QString psi = QStringLiteral("/proc/pressure/memory");
    // The value that counts is avg60 of the "full" line, here 2.50. The "some" line is at 40.00,
    // over the limit of 10, and must not matter.
    QTest::newRow("pressure low") << "memory" << pressureOnly << psi
                                  << QByteArray("some avg10=30.00 avg60=40.00 avg300=1.00 total=5\n"
                                                "full avg10=1.00 avg60=2.50 avg300=0.50 total=3\n")
                                  << Outcome::Pass << "pressure 2.50 %";
    // Only avg60 of "full" goes over the limit; its avg10 and avg300 stay at 1.00 and 0.50, so
    // reading the wrong field would pass.
    QTest::newRow("pressure high")
        << "memory" << pressureOnly << psi
        << QByteArray("some avg10=30.00 avg60=40.00 avg300=1.00 total=5\n"
                      "full avg10=1.00 avg60=25.00 avg300=0.50 total=3\n")
        << Outcome::Fail << "pressure 25.00 %, over 10 %";
    // The file written here is one the check doesn't read, which leaves the root without pressure
    // information.
    QTest::newRow("no pressure here")
        << "memory" << pressureOnly << QStringLiteral("/proc/other") << QByteArray()
        << Outcome::Unknown << "no memory pressure here";
    // The limit is per core, so the load is scaled to the machine the test runs on. With 4 cores
    // the rows write 6 and 12, which are 1.5 and 3 per core against a limit of 2.
    const int cores = QThread::idealThreadCount();
    const QVariantMap perCore{{"Max_per_core", "2"}};
    const QString load = QStringLiteral("/proc/loadavg");
    QTest::newRow("load under") << "load" << perCore << load
                                << QByteArray::number(cores * 1.5) + " 1.00 1.00 2/300 4000\n"
                                << Outcome::Pass << "load ";
    QTest::newRow("load over") << "load" << perCore << load
                               << QByteArray::number(cores * 3) + " 1.00 1.00 2/300 4000\n"
                               << Outcome::Fail << "load ";
    const QVariantMap hot{{"Max_celsius", "80"}};
    const QString zone = QStringLiteral("/sys/class/thermal/thermal_zone0/temp");
    // The kernel gives thousandths of a degree: 45000 is 45.0 °C. The evidence names the path as
    // the system knows it, without the temporary root in front.
    QTest::newRow("temperature fine") << "temperature" << hot << zone << QByteArray("45000\n")
                                      << Outcome::Pass << "45.0 °C at " + zone;
    QTest::newRow("temperature over") << "temperature" << hot << zone << QByteArray("91500\n")
                                      << Outcome::Fail << "91.5 °C at " + zone + ", over 80 °C";
    // Names its sensor by path, so it is read although this root has no thermal zone.
    QTest::newRow("hwmon sensor") << "temperature"
                                  << QVariantMap{{"Max_celsius", "80"},
                                                 {"Sensor", "/sys/class/hwmon/hwmon1/temp2_input"}}
                                  << QStringLiteral("/sys/class/hwmon/hwmon1/temp2_input")
                                  << QByteArray("85000\n") << Outcome::Fail << "85.0 °C";
    // With no Sensor key and no zone to find, there is nothing to measure and the outcome is
    // Unknown.
    QTest::newRow("no sensor") << "temperature" << hot << QStringLiteral("/sys/other")
                               << QByteArray("1\n") << Outcome::Unknown << "no thermal zone here";
}

void TestCheckKinds::kernelFiles()
{
    QFETCH(QString, kind);
    QFETCH(QVariantMap, keys);
    QFETCH(QString, file);
    QFETCH(QByteArray, text);
    QFETCH(Outcome, outcome);
    QFETCH(QString, evidence);
    // A new root for each row, so a file laid out for one row can't answer for another.
    QTemporaryDir root;
    QVERIFY(writeText(root.path() + file, text));
    const Check::Result result = runOnce(kind, keys, root.path());
    QVERIFY2(result.evidence.startsWith(evidence), qPrintable(result.evidence));
    QCOMPARE(result.outcome, outcome);
}

// The two minimums hold on any machine: free space can't be under 0 %, and it can't reach 100 % on
// a file system that holds the test's own files.
void TestCheckKinds::disk_data()
{
    QTest::addColumn<QString>("minimum");
    QTest::addColumn<Outcome>("outcome");
    QTest::newRow("enough") << "0" << Outcome::Pass;
    QTest::newRow("never enough") << "100" << Outcome::Fail;
}

void TestCheckKinds::disk()
{
    QFETCH(QString, minimum);
    QFETCH(Outcome, outcome);
    // One minimum is given for both space and inodes, so neither falls back to a default that
    // depends on the machine's disk.
    const Check::Result result =
        runOnce(QStringLiteral("disk"), {{QStringLiteral("Path"), dir.path()},
                                         {QStringLiteral("Min_free_pct"), minimum},
                                         {QStringLiteral("Min_free_inodes_pct"), minimum}});
    QVERIFY2(result.evidence.startsWith(dir.path() + QStringLiteral(": ")),
             qPrintable(result.evidence));
    QCOMPARE(result.outcome, outcome);
    // A path that isn't there can't be measured, so it is Unknown, unlike the missing file of the
    // file check, which fails.
    QCOMPARE(runOnce(QStringLiteral("disk"),
                     {{QStringLiteral("Path"), dir.filePath(QStringLiteral("none"))}})
                 .outcome,
             Outcome::Unknown);
}

void TestCheckKinds::dnsThroughHostsFile()
{
    // /etc/hosts answers without a query leaving the machine.
    const Check::Result result =
        runOnce(QStringLiteral("dns"), {{QStringLiteral("Name"), QStringLiteral("localhost")}});
    QVERIFY2(result.outcome == Outcome::Pass, qPrintable(result.evidence));
    // Only the start is compared, since localhost may resolve to an IPv4 or an IPv6 address
    // depending on the machine.
    QVERIFY2(result.evidence.startsWith(QLatin1String("localhost is ")),
             qPrintable(result.evidence));
}

TARVELLE_CORE_TEST_MAIN(TestCheckKinds)
#include "tst_checkkinds.moc"
