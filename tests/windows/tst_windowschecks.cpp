/*
 * Runs checks from configuration keys to verdict and compares outcome and evidence with a state
 * the test has arranged. For units and processes that state is a real service or child process;
 * for memory it is a reading put into the shared platform object. runOnce() takes the keys through
 * parsing, creation and a run on the pool, while the refusal test stops at parsing and the name
 * test calls the matcher directly. A service registered on the way is remembered in a flag, by
 * which the final cleanup knows to delete it.
 */
#include "core/checks/check.h"
#include "core/checks/checkconfig.h"
#include "core/platform/windows/windowsprocesses.h"
#include "coretestmain.h"
#include "testplatform.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>

#include <windows.h>

#include <memory>

// The kinds Windows has, asked of Windows itself (under Wine: its service
// manager, its processes), and memory through the platform's seam with a
// reading of the test's own.
class TestWindowsChecks : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase();
    void serviceManager_data();
    void serviceManager();
    void processAliveThenKilled();
    void executableNames_data();
    void executableNames();
    void memory_data();
    void memory();
    void theMachinesOwnMemory();
    void refusedKinds_data();
    void refusedKinds();

private:
    using Outcome = Check::Outcome;
    Check::Result runOnce(const QString &kind, QVariantMap keys);
    // A service of the test's own, registered and never started.
    bool registerStoppedService();

    TestPlatform platform;
    // Declared after the platform and so destroyed before it: the pool's destructor waits for work
    // still running, which may yet ask the platform.
    QThreadPool pool;
    QTemporaryDir dir;
    // True once the test's service is known to exist, whether made now or found already there;
    // cleanupTestCase() deletes it only then.
    bool registered = false;
};

namespace
{
// Also the value by which serviceManager() recognises the row that needs the service registered
// first.
const wchar_t stoppedService[] = L"TarvelleTestStopped";
// Wine's RPC service: installed in every prefix, started on demand.
const wchar_t wineService[] = L"RpcSs";
} // namespace

// Takes one set of keys through parse, create and run. Refused keys and a missing result both come
// back as Unknown, told apart from a real Unknown by the capitals that open the evidence, so a
// failing comparison shows the cause.
Check::Result TestWindowsChecks::runOnce(const QString &kind, QVariantMap keys)
{
    keys.insert(QStringLiteral("Kind"), kind);
    CheckConfig::Spec spec;
    QStringList problems;
    if (!CheckConfig::parse(QStringLiteral("under-test"), keys, &platform, &spec, &problems))
        return {Outcome::Unknown, QStringLiteral("REFUSED: ") + problems.join(QLatin1Char('\n'))};
    std::unique_ptr<Check> check(CheckConfig::create(spec));
    // wait() counts only signals that arrive while it waits, so this relies on run() reporting
    // through the event loop and not before it returns.
    QSignalSpy ran(check.get(), &Check::ran);
    check->run(&pool);
    // Waits longer than the check may take, so that a check which runs out of time can still
    // report that itself. With a limit of 5000 ms this is 15000 ms plus the grace.
    if (!ran.wait(spec.common.timeLimitMs + Check::graceMs + 10000))
        return {Outcome::Unknown, QStringLiteral("NO RESULT")};
    return {check->lastOutcome(), check->evidence()};
}

// May be called again: a service that already exists counts as success. Returns false where the
// account may not create services.
bool TestWindowsChecks::registerStoppedService()
{
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE);
    if (!manager)
        return false;
    // The service needs some program to name; the test's own executable serves, as it is never
    // started as a service.
    const std::wstring program =
        QDir::toNativeSeparators(QCoreApplication::applicationFilePath()).toStdWString();
    SC_HANDLE service =
        CreateServiceW(manager, stoppedService, stoppedService, SERVICE_ALL_ACCESS,
                       SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_IGNORE,
                       program.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr);
    // The error is read before the handles are closed, since a later call may replace it.
    registered = service != nullptr || GetLastError() == ERROR_SERVICE_EXISTS;
    if (service)
        CloseServiceHandle(service);
    CloseServiceHandle(manager);
    return registered;
}

// QtTest calls this once after the last test function, even when some failed.
void TestWindowsChecks::cleanupTestCase()
{
    if (!registered)
        return;
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    // Without a manager the service stays null too, and both steps below are passed over.
    SC_HANDLE service = manager ? OpenServiceW(manager, stoppedService, DELETE) : nullptr;
    if (service) {
        // Windows only marks the service for deletion here; it goes when the last handle to it is
        // closed.
        DeleteService(service);
        CloseServiceHandle(service);
    }
    if (manager)
        CloseServiceHandle(manager);
}

// Outcomes travel as int, which a test column takes without the enum being registered as a
// metatype.
void TestWindowsChecks::serviceManager_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<bool>("start");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("evidence");
    QTest::newRow("running") << QString::fromWCharArray(wineService) << true << int(Outcome::Pass)
                             << "running";
    QTest::newRow("stopped") << QString::fromWCharArray(stoppedService) << false
                             << int(Outcome::Fail) << "stopped";
    // A missing service fails just as a stopped one does; only the evidence tells them apart.
    QTest::newRow("not installed")
        << "TarvelleNoSuchService" << false << int(Outcome::Fail) << "not installed";
}

void TestWindowsChecks::serviceManager()
{
    QFETCH(QString, service);
    QFETCH(bool, start);
    QFETCH(int, outcome);
    QFETCH(QString, evidence);
    if (service == QString::fromWCharArray(stoppedService))
        QVERIFY2(registerStoppedService(), "the test's service could not be registered");
    // This starts the Wine service whatever the row names, so a row that sets start must name that
    // one.
    if (start) {
        SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
        QVERIFY(manager);
        SC_HANDLE handle = OpenServiceW(manager, wineService, SERVICE_START);
        QVERIFY(handle);
        // StartServiceW returns before the service is up, hence the repeated runs further down.
        // One already running is as good as one started now.
        const bool started =
            StartServiceW(handle, 0, nullptr) || GetLastError() == ERROR_SERVICE_ALREADY_RUNNING;
        CloseServiceHandle(handle);
        CloseServiceHandle(manager);
        QVERIFY(started);
    }
    const QVariantMap keys{{QStringLiteral("Unit"), service}};
    Check::Result result = runOnce(QStringLiteral("unit"), keys);
    // A service just started may still be on its way up.
    for (int i = 0; start && i < 50 && result.outcome != Outcome::Pass; ++i) {
        // At most 50 further runs, 200 ms apart: about ten seconds of pauses. Rows without start
        // are judged on their first run.
        QTest::qWait(200);
        result = runOnce(QStringLiteral("unit"), keys);
    }
    // The evidence is compared first, so that a failure prints the check's own words.
    QVERIFY2(result.evidence.contains(evidence), qPrintable(result.evidence));
    QCOMPARE(int(result.outcome), outcome);
}

// A process the test starts: alive by its pid file, by its name and by its
// path; once killed, by none of them.
void TestWindowsChecks::processAliveThenKilled()
{
    // The helper must lie beside the test's executable. Its wait mode sleeps without end, so it
    // lives until killed.
    const QString program = QCoreApplication::applicationDirPath() +
                            QStringLiteral("/tarvelle-test-servicecontrol.exe");
    QVERIFY2(QFile::exists(program), qPrintable(program));
    // QProcess kills its child when destroyed, so an early return from a failed comparison leaves
    // no process behind.
    QProcess waiter;
    waiter.start(program, {QStringLiteral("wait")});
    QVERIFY(waiter.waitForStarted(10000));
    const QString pidFile = dir.filePath(QStringLiteral("waiter.pid"));
    QFile file(pidFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The number is followed by CR LF, so the check has to read a pid file with a Windows line
    // ending.
    file.write(QByteArray::number(waiter.processId()) + "\r\n");
    // Closed before any check reads it, as the text may until then sit only in QFile's buffer.
    file.close();

    const QVariantMap byPid{{QStringLiteral("Pid_file"), pidFile}};
    const QVariantMap byName{
        {QStringLiteral("Executable"), QStringLiteral("tarvelle-test-servicecontrol")}};
    const QVariantMap byPath{{QStringLiteral("Executable"), QDir::toNativeSeparators(program)}};
    const QVariantMap otherPath{
        {QStringLiteral("Executable"), QDir::toNativeSeparators(dir.filePath(
                                           QStringLiteral("tarvelle-test-servicecontrol.exe")))}};
    Check::Result result = runOnce(QStringLiteral("process"), byPid);
    QVERIFY2(result.outcome == Outcome::Pass, qPrintable(result.evidence));
    QVERIFY2(result.evidence.contains(QLatin1String("running")), qPrintable(result.evidence));
    result = runOnce(QStringLiteral("process"), byName);
    QVERIFY2(result.outcome == Outcome::Pass, qPrintable(result.evidence));
    QVERIFY2(result.evidence.contains(QString::number(waiter.processId())),
             qPrintable(result.evidence));
    result = runOnce(QStringLiteral("process"), byPath);
    QVERIFY2(result.outcome == Outcome::Pass, qPrintable(result.evidence));
    // The same file name elsewhere is another executable.
    QCOMPARE(runOnce(QStringLiteral("process"), otherPath).outcome, Outcome::Fail);

    // Kept now, because processId() gives 0 once the process has ended.
    const qint64 pid = waiter.processId();
    waiter.kill();
    QVERIFY(waiter.waitForFinished(10000));
    // The pid file still names the dead process: the file alone must not pass, and the evidence
    // must say which pid was looked for.
    result = runOnce(QStringLiteral("process"), byPid);
    QVERIFY2(result.outcome == Outcome::Fail, qPrintable(result.evidence));
    QVERIFY2(result.evidence.contains(QString::number(pid)), qPrintable(result.evidence));
    result = runOnce(QStringLiteral("process"), byName);
    QVERIFY2(result.outcome == Outcome::Fail, qPrintable(result.evidence));
    QVERIFY2(result.evidence.startsWith(QLatin1String("no process of")),
             qPrintable(result.evidence));
    // A pid file that does not exist is a Fail, not an Unknown.
    QCOMPARE(runOnce(QStringLiteral("process"),
                     {{QStringLiteral("Pid_file"), dir.filePath(QStringLiteral("none.pid"))}})
                 .outcome,
             Outcome::Fail);
}

// wanted is what a configuration asks for; fileName and imagePath are what a process shows. A bare
// name is judged by the file name, a name with a folder by the whole path.
void TestWindowsChecks::executableNames_data()
{
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("imagePath");
    QTest::addColumn<bool>("matches");
    QTest::newRow("name") << "kiosk"
                          << "kiosk.exe"
                          << "" << true;
    QTest::newRow("name with .exe, other case") << "Kiosk.EXE"
                                                << "kiosk.exe"
                                                << "" << true;
    QTest::newRow("another name") << "kiosk"
                                  << "kiosk2.exe"
                                  << "" << false;
    // A missing .exe may be made up for, but not a second one: kiosk.exe must not find
    // kiosk.exe.exe.
    QTest::newRow("a longer name") << "kiosk.exe"
                                   << "kiosk.exe.exe"
                                   << "" << false;
    QTest::newRow("path") << "C:\\Apps\\kiosk.exe"
                          << "kiosk.exe"
                          << "c:\\apps\\KIOSK.exe" << true;
    QTest::newRow("path, slashes") << "C:/Apps/kiosk.exe"
                                   << "kiosk.exe"
                                   << "C:\\Apps\\kiosk.exe" << true;
    QTest::newRow("path elsewhere") << "C:\\Apps\\kiosk.exe"
                                    << "kiosk.exe"
                                    << "C:\\Temp\\kiosk.exe" << false;
    QTest::newRow("path, image unreadable") << "C:\\Apps\\kiosk.exe"
                                            << "kiosk.exe"
                                            << "" << false;
}

void TestWindowsChecks::executableNames()
{
    QFETCH(QString, wanted);
    QFETCH(QString, fileName);
    QFETCH(QString, imagePath);
    QFETCH(bool, matches);
    QCOMPARE(WindowsProcesses::matches(wanted, fileName, imagePath), matches);
}

// The available bytes are set against the 1000 MiB total that memory() reports, so 30 MiB is 3.0 %
// and falls under the default of 5 %.
void TestWindowsChecks::memory_data()
{
    QTest::addColumn<QVariantMap>("keys");
    QTest::addColumn<qint64>("available");
    QTest::addColumn<int>("lookup");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("evidence");
    // Being qint64, it gives each product the column's type; QtTest stops on a value of another
    // type, which is also why the unread row has 0LL.
    const qint64 mib = 1024 * 1024;
    QTest::newRow("plenty") << QVariantMap() << 400 * mib << int(Platform::Lookup::Done)
                            << int(Outcome::Pass) << "40.0 % available (400 MiB)";
    QTest::newRow("short of the default 5 %")
        << QVariantMap() << 30 * mib << int(Platform::Lookup::Done) << int(Outcome::Fail)
        << "3.0 % available (30 MiB), under 5 %";
    // The same 400 MiB that pass by default fail here, as 40 % is under the 50 % asked.
    QTest::newRow("short of a limit set")
        << QVariantMap{{QStringLiteral("Min_available_pct"), 50}} << 400 * mib
        << int(Platform::Lookup::Done) << int(Outcome::Fail) << "under 50 %";
    // A reading that failed proves no shortage, so the outcome is Unknown and the platform's words
    // become the evidence.
    QTest::newRow("not read") << QVariantMap() << 0LL << int(Platform::Lookup::Failed)
                              << int(Outcome::Unknown) << "the test's refusal";
    // Plenty of memory does not make this a Pass: a limit on pressure cannot be judged here, so
    // the outcome is Unknown.
    QTest::newRow("pressure asked")
        << QVariantMap{{QStringLiteral("Max_pressure_pct"), 20}} << 400 * mib
        << int(Platform::Lookup::Done) << int(Outcome::Unknown) << "no memory pressure";
}

void TestWindowsChecks::memory()
{
    QFETCH(QVariantMap, keys);
    QFETCH(qint64, available);
    QFETCH(int, lookup);
    QFETCH(int, outcome);
    QFETCH(QString, evidence);
    // Set before the check is made, and captured by copy so that the reading does not hang on this
    // function's locals.
    platform.memory = [=](Platform::MemoryStatus *status, QString *words) {
        status->availableBytes = available;
        status->totalBytes = 1000LL * 1024 * 1024;
        *words = QStringLiteral("the test's refusal");
        return Platform::Lookup(lookup);
    };
    const Check::Result result = runOnce(QStringLiteral("memory"), keys);
    // Cleared before the comparisons: a failed one returns at once and would leave the made-up
    // reading to later tests.
    platform.memory = nullptr;
    QVERIFY2(result.evidence.contains(evidence), qPrintable(result.evidence));
    QCOMPARE(int(result.outcome), outcome);
}

// Asks the system platform directly, past the test's replaceable reading. The figures differ by
// machine, so only their bounds are checked.
void TestWindowsChecks::theMachinesOwnMemory()
{
    Platform::MemoryStatus status;
    QString words;
    QCOMPARE(Platform::system().memoryStatus(&status, &words), Platform::Lookup::Done);
    QVERIFY(status.totalBytes > 0);
    QVERIFY(status.availableBytes >= 0 && status.availableBytes <= status.totalBytes);
}

// The keys carry their Kind themselves, since these rows go straight to the parser and not through
// runOnce().
void TestWindowsChecks::refusedKinds_data()
{
    QTest::addColumn<QVariantMap>("keys");
    QTest::addColumn<QString>("problem");
    QTest::newRow("load") << QVariantMap{{QStringLiteral("Kind"), QStringLiteral("load")},
                                         {QStringLiteral("Max_per_core"), 4}}
                          << "load checks are not available on this system";
    QTest::newRow("temperature")
        << QVariantMap{{QStringLiteral("Kind"), QStringLiteral("temperature")},
                       {QStringLiteral("Action"), QStringLiteral("report")}}
        << "temperature checks are not available on this system";
#if !QT_CONFIG(ssl)
    QTest::newRow("https") << QVariantMap{{QStringLiteral("Kind"), QStringLiteral("http")},
                                          {QStringLiteral("Url"),
                                           QStringLiteral("https://127.0.0.1:8443/")}}
                           << "https is not available in this build";
#endif
}

// The refusal must come from parsing, before any check exists. Parsing may list several problems,
// so they are joined and searched for the expected one.
void TestWindowsChecks::refusedKinds()
{
    QFETCH(QVariantMap, keys);
    QFETCH(QString, problem);
    CheckConfig::Spec spec;
    QStringList problems;
    QVERIFY(!CheckConfig::parse(QStringLiteral("refused"), keys, &platform, &spec, &problems));
    QVERIFY2(problems.join(QLatin1Char('\n')).contains(problem),
             qPrintable(problems.join(QLatin1Char('\n'))));
}

// The moc include after this is needed because Q_OBJECT stands in a source file; without it the
// class's meta-object would be undefined at link time.
TARVELLE_CORE_TEST_MAIN(TestWindowsChecks)
#include "tst_windowschecks.moc"
