/*
 * Tests checks from a single run up to a configured set, first with a stub whose outcome the test
 * picks and whose end it can hold back. A test calls run(), which hands a job to the shared thread
 * pool; the result of a normal run comes back through the event loop, so the test waits for the
 * ran signal before it reads the verdict. The later tests start from key maps and ini files
 * instead: parsing yields a Spec, and from that comes either one check or a CheckSet that runs
 * several. A test that holds a semaphore back has to release it, because the pool and its threads
 * outlive the test function.
 */
#include "core/checks/check.h"
#include "core/checks/checkconfig.h"
#include "core/checks/checkset.h"
#include "core/monitorsettings.h"
#include "coretestmain.h"
#include "testplatform.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSettings>
#include <QSignalSpy>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <memory>

using Outcome = Check::Outcome;
using Verdict = Check::Verdict;

namespace
{
// A kind whose run does what the test says: an outcome, after a wait on a
// semaphore the test may hold back (a run that hangs).
class StubCheck : public Check
{
public:
    explicit StubCheck(const Common &common) : Check(QStringLiteral("stub"), common) {}

    // Read when job() is called, so a later change affects later runs and not a job already made.
    Outcome next = Outcome::Pass;
    // Null means the run ends at once. A semaphore with no permits makes the run hang until the
    // test releases one; a permit released before the run reaches acquire() is kept, so the order
    // of the two does not matter.
    std::shared_ptr<QSemaphore> gate;
    // Written on the worker thread and read on the test's thread, hence atomic. It is shared so
    // that the job can still write it after the check is gone.
    std::shared_ptr<std::atomic<Qt::HANDLE>> ranOn = std::make_shared<std::atomic<Qt::HANDLE>>();

protected:
    Job job() const override
    {
        // The job captures copies and shared pointers, never this: it runs on another thread while
        // the test changes the members or even destroys the check.
        const Outcome outcome = next;
        const std::shared_ptr<QSemaphore> wait = gate;
        const auto where = ranOn;
        return [outcome, wait, where] {
            where->store(QThread::currentThreadId());
            // The thread is stored before this wait, so a test can read it while the run still
            // hangs.
            if (wait)
                wait->acquire();
            // The evidence carries the number of the outcome; failureTextNamesCheckAndRuns()
            // expects "saw 1" for Fail, so reordering the enum would change that text.
            return Result{outcome, QStringLiteral("saw %1").arg(int(outcome))};
        };
    }
};

// Builds the shared settings for the rule "failures of the last runs". The default limit of 5000
// ms is long enough that only tests which pass a short one are meant to run into it.
Check::Common common(int failures, int runs, int timeLimitMs = 5000)
{
    Check::Common made;
    made.name = QStringLiteral("stub");
    made.failures = failures;
    made.runs = runs;
    made.timeLimitMs = timeLimitMs;
    return made;
}

Outcome outcomeOf(QChar c)
{
    // Whatever is neither P nor F becomes Unknown. The restart mark is handled by the caller and
    // must not get here, or it would count as an unknown run.
    return c == QLatin1Char('P') ? Outcome::Pass
                                 : (c == QLatin1Char('F') ? Outcome::Fail : Outcome::Unknown);
}
} // namespace

// The framework every kind shares: the rule "N failures of the last M
// runs", the run off the caller's thread within its time limit, the set
// that schedules the checks and tells the heartbeat which withholding ones
// fail, and the settings groups that configure them.
class TestChecks : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls a slot ending in _data first and then runs its namesake once per row of the
    // table it filled.
    void ruleNeedsSustainedFailures_data();
    void ruleNeedsSustainedFailures();
    void runIsOffTheCallersThreadAndBounded();
    void hungRunDoesNotPileUpAndLateResultIsDropped();
    void runUnderWayAtRestartDoesNotCount();
    void checkGoneWhileRunningIsQuiet();
    void failureTextNamesCheckAndRuns();
    void configGroups_data();
    void configGroups();
    void settingsReadGroupsWithOverlay();
    void documentedExamplesAreUsable();
    void setWithholdsOnlyThroughWithholdingChecks();
    void unchangedSpecKeepsItsVerdict();

private:
    // Shared by the tests that call run() themselves. A job left blocked here would still hold a
    // thread in the next test, and hungRunDoesNotPileUpAndLateResultIsDropped() expects exactly
    // one active thread.
    QThreadPool pool;
};

void TestChecks::ruleNeedsSustainedFailures_data()
{
    QTest::addColumn<int>("failures");
    QTest::addColumn<int>("runs");
    // P pass, F fail, U unknown; | the runs restarted (a recovery step)
    QTest::addColumn<QString>("outcomes");
    // p pass, f fail, u unknown, n pending, after each run and restart
    QTest::addColumn<QString>("verdicts");

    // Both strings have one letter per step, the restart included, so they must be equally long:
    // "FFF|FFF" and "ppfnnnf" are seven each.
    QTest::newRow("one bad sample is no failure") << 3 << 4 << "PFPP"
                                                  << "pppp";
    QTest::newRow("3 of 4") << 3 << 4 << "FFPF"
                            << "pppf";
    // After the fourth run the window is FFPF with three failures, so it fails. The fifth drops
    // the oldest F and leaves FPFP with two, so it passes again.
    QTest::newRow("3 of 4 slides out") << 3 << 4 << "FFPFPP"
                                       << "pppfpp";
    QTest::newRow("unknown never counts as failure") << 1 << 1 << "UFU"
                                                     << "ufu";
    // The unknown run shows as unknown but keeps its place in the window without erasing the
    // failure before it: F, U, F holds two failures, enough for 2 of 4.
    QTest::newRow("unknown between failures") << 2 << 4 << "FUF"
                                              << "puf";
    QTest::newRow("N=M=1 as ping") << 1 << 1 << "PFP"
                                   << "pfp";
    // After a recovery step only the runs since count.
    QTest::newRow("restarted failing check needs fresh failures") << 3 << 4 << "FFF|FFF"
                                                                  << "ppfnnnf";
    // After the restart, P and F leave two of the four places open, so three failures are still
    // possible and the check stays pending. The next P makes it one failure with one place open,
    // two at most, so it can pass.
    QTest::newRow("pending until its first runs cannot fail") << 3 << 4 << "FFF|PFP"
                                                              << "ppfnnnp";
    // The check was passing at the restart and stays so instead of turning pending. Had the old
    // runs been kept, FFPF would make three failures of four and the last letter would be f.
    QTest::newRow("stale failures do not join fresh ones") << 3 << 4 << "FFP|F"
                                                           << "ppppp";
    // Three unknown runs leave the verdict pending; the fourth fills the window of four without a
    // failure or a pass, and the verdict becomes unknown.
    QTest::newRow("unknown runs leave it pending, then unknown") << 3 << 4 << "FFF|UUUU"
                                                                 << "ppfnnnnu";
    // With a window of one, a single run after each restart settles the verdict, whichever way it
    // goes.
    QTest::newRow("1 of 1: the next run decides") << 1 << 1 << "F|PF|F"
                                                  << "fnpfnf";
}

void TestChecks::ruleNeedsSustainedFailures()
{
    QFETCH(int, failures);
    QFETCH(int, runs);
    QFETCH(QString, outcomes);
    QFETCH(QString, verdicts);
    StubCheck check(common(failures, runs));
    QSignalSpy changes(&check, &Check::verdictChanged);
    QString seen;
    for (const QChar c : outcomes) {
        if (c == QLatin1Char('|')) {
            // Takes effect at once: the verdict is read below without waiting for a signal.
            check.restartRuns();
        } else {
            check.next = outcomeOf(c);
            // A new spy for each run, set up before run(), so that the wait below is for this
            // run's result and not an earlier one.
            QSignalSpy ran(&check, &Check::ran);
            check.run(&pool);
            QVERIFY(ran.wait(5000));
        }
        const Verdict v = check.verdict();
        seen += v == Verdict::Passing   ? QLatin1Char('p')
                : v == Verdict::Failing ? QLatin1Char('f')
                : v == Verdict::Pending ? QLatin1Char('n')
                                        : QLatin1Char('u');
    }
    QCOMPARE(seen, verdicts);
    // One signal per change, never per run.
    int expectedChanges = 0;
    // The first entry counts as a change too, so a check's starting verdict has to differ from the
    // first letter of each row, be it p, f or u. A restart counts when it changes the verdict:
    // "ppfnnnf" goes p, f, n, f and gives four signals.
    for (int i = 0; i < verdicts.size(); ++i)
        expectedChanges += (i == 0 || verdicts.at(i) != verdicts.at(i - 1)) ? 1 : 0;
    QCOMPARE(changes.count(), expectedChanges);
}

void TestChecks::runIsOffTheCallersThreadAndBounded()
{
    // One unknown run decides the verdict here, and the limit of 100 ms keeps the wait for the
    // timeout short.
    StubCheck check(common(1, 1, 100));
    check.gate = std::make_shared<QSemaphore>(0);
    QElapsedTimer clock;
    clock.start();
    check.run(&pool);
    // The gate is closed, so a run() that did the work itself would not get past it; 500 ms is
    // slack for a busy machine.
    QVERIFY2(clock.elapsed() < 500, "run() waited for the run");
    QVERIFY(check.isRunning());
    QSignalSpy ran(&check, &Check::ran);
    // Waits for the time limit plus the check's own grace period, with five seconds to spare,
    // since the gate is still closed and no result can come from the job.
    QVERIFY(ran.wait(100 + Check::graceMs + 5000));
    QVERIFY(check.ranOn->load() != QThread::currentThreadId());
    QCOMPARE(check.lastOutcome(), Outcome::Unknown);
    QCOMPARE(check.verdict(), Verdict::Unknown);
    QVERIFY2(check.evidence().contains(QLatin1String("no result within")),
             qPrintable(check.evidence()));
    // Opens the gate so that the worker can end; without it waitForDone() would block for good.
    // One permit is enough for the one job.
    check.gate->release(10);
    pool.waitForDone();
}

void TestChecks::hungRunDoesNotPileUpAndLateResultIsDropped()
{
    StubCheck check(common(1, 1, 200));
    check.gate = std::make_shared<QSemaphore>(0);
    check.next = Outcome::Fail;
    QSignalSpy ran(&check, &Check::ran);
    // Past its time limit the hung run is unknown ...
    check.run(&pool);
    QVERIFY(ran.wait(200 + Check::graceMs + 5000));
    QVERIFY(check.evidence().contains(QLatin1String("no result within")));
    // ... and the next one waits for it: no second job queued behind it.
    check.run(&pool);
    // There is no wait before this line: a run asked for while the last job is still out has to
    // report itself inside run().
    QCOMPARE(ran.count(), 2);
    QVERIFY(check.evidence().contains(QLatin1String("still under way")));
    // Still the one hung job. A second one would have taken another thread or waited in the queue.
    QCOMPARE(pool.activeThreadCount(), 1);
    check.gate->release(10);
    pool.waitForDone();
    // The job is finished by now, but its result may still be queued for this thread. Running the
    // event loop gives it the chance to arrive, so the count below shows that it was dropped and
    // not merely late.
    QTest::qWait(50);
    QCOMPARE(ran.count(), 2); // the late failure counts for nothing
    QCOMPARE(check.verdict(), Verdict::Unknown);
    // Once it is back, runs go on.
    check.next = Outcome::Pass;
    // Without a gate the next job does not wait, so its pass comes back as a normal result.
    check.gate.reset();
    check.run(&pool);
    QVERIFY(ran.wait(5000));
    QCOMPARE(check.lastOutcome(), Outcome::Pass);
}

// A run that began before the restart saw the machine before the step:
// shown, never counted.
void TestChecks::runUnderWayAtRestartDoesNotCount()
{
    // With 1 of 1 a single counted run changes the verdict, so a stale failure that was counted by
    // mistake would show at once as failing.
    StubCheck check(common(1, 1));
    check.next = Outcome::Fail;
    QSignalSpy ran(&check, &Check::ran);
    check.run(&pool);
    QVERIFY(ran.wait(5000));
    QCOMPARE(check.verdict(), Verdict::Failing);
    check.gate = std::make_shared<QSemaphore>(0);
    check.run(&pool);
    // The order matters: the run has started and is held at the gate when the runs restart, so its
    // result arrives after the restart although it began before.
    check.restartRuns();
    QCOMPARE(check.verdict(), Verdict::Pending);
    check.gate->release();
    QVERIFY(ran.wait(5000));
    // The result is delivered and shown as the last outcome, yet the verdict stays pending and the
    // count of runs stays at zero.
    QCOMPARE(check.lastOutcome(), Outcome::Fail);
    QCOMPARE(check.verdict(), Verdict::Pending);
    QCOMPARE(check.runsCounted(), 0);
    // The one permit released above is used up, so the next run would hang on the old gate.
    check.gate.reset();
    check.run(&pool);
    QVERIFY(ran.wait(5000));
    QCOMPARE(check.verdict(), Verdict::Failing);
    QCOMPARE(Check::verdictName(Verdict::Pending), QStringLiteral("pending"));
}

void TestChecks::checkGoneWhileRunningIsQuiet()
{
    // Held outside the inner scope because the check, and with it its gate member, is destroyed
    // before the test opens the gate.
    auto gate = std::make_shared<QSemaphore>(0);
    {
        StubCheck check(common(1, 1));
        check.gate = gate;
        // The check goes out of scope while its job is blocked. Its destructor must not wait for
        // the job, since the gate opens only after this scope has ended.
        check.run(&pool);
    }
    gate->release();
    pool.waitForDone();
    QTest::qWait(50); // the result's delivery finds nobody and does nothing
}

void TestChecks::failureTextNamesCheckAndRuns()
{
    StubCheck check(common(2, 3));
    // A fixed clock makes the time in the text predictable. As both failures get the same time,
    // the test does not tell which of them "since" refers to.
    check.setClock([] { return QDateTime(QDate(2026, 5, 1), QTime(3, 12)); });
    check.next = Outcome::Fail;
    for (int i = 0; i < 2; ++i) {
        QSignalSpy ran(&check, &Check::ran);
        check.run(&pool);
        QVERIFY(ran.wait(5000));
    }
    QCOMPARE(check.verdict(), Verdict::Failing);
    // The second number is the runs made so far and not the configured window: two failures in two
    // runs read "2 of 2" although the rule is 2 of 3.
    QCOMPARE(check.failureText(), QStringLiteral("stub (stub) saw 1 for 2 of 2 runs since 03:12"));
}

void TestChecks::configGroups_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariantMap>("keys");
    QTest::addColumn<QString>("problem"); // empty: accepted

    // Builds a group as it would come out of an ini file, with numbers as text, so that the parser
    // has to convert and check them.
    const auto keys = [](std::initializer_list<std::pair<const char *, QVariant>> list) {
        QVariantMap map;
        for (const auto &kv : list)
            map.insert(QString::fromLatin1(kv.first), kv.second);
        return map;
    };
    // The last column is only the start of the expected message, so the rows leave the rest of the
    // wording free.
    QTest::newRow("http") << "web" << keys({{"Kind", "http"}, {"Url", "http://127.0.0.1:8080/"}})
                          << "";
    QTest::newRow("no kind") << "web" << keys({{"Url", "http://x/"}})
                             << "check web: Kind= is required";
    QTest::newRow("unknown kind") << "web" << keys({{"Kind", "smtp"}})
                                  << "check web: Kind= \"smtp\" is not one of";
    QTest::newRow("bad url") << "web" << keys({{"Kind", "http"}, {"Url", "ftp://x/"}})
                             << "check web: Url= \"ftp://x/\" is not an http or https URL";
    QTest::newRow("bad status") << "web"
                                << keys({{"Kind", "http"}, {"Url", "http://x/"}, {"Status", "abc"}})
                                << "check web: Status=";
    QTest::newRow("bad interval")
        << "web" << keys({{"Kind", "http"}, {"Url", "http://x/"}, {"Interval_s", "0"}})
        << "check web: Interval_s= \"0\" is not a whole number";
    // Each number is acceptable alone; the pair is refused because five failures can never occur
    // within four runs.
    QTest::newRow("failures over runs")
        << "web" << keys({{"Kind", "http"}, {"Url", "http://x/"}, {"Failures", "5"}, {"Runs", "4"}})
        << "check web: Failures= 5 is more than Runs=4";
    QTest::newRow("unknown key") << "web"
                                 << keys({{"Kind", "http"}, {"Url", "http://x/"}, {"Uri", "y"}})
                                 << "check web: Uri= is not a key of a http check";
    QTest::newRow("disk withhold refused")
        << "root" << keys({{"Kind", "disk"}, {"Action", "withhold"}})
        << "check root: Action= withhold is refused for a disk check";
    QTest::newRow("temperature withhold refused")
        << "cpu" << keys({{"Kind", "temperature"}, {"Max_celsius", "90"}, {"Action", "withhold"}})
        << "check cpu: Action= withhold is refused for a temperature check";
    // Kind= alone is enough for a disk check, while the load row below shows a kind that has to be
    // given its limit.
    QTest::newRow("disk reports") << "root" << keys({{"Kind", "disk"}}) << "";
    QTest::newRow("load off until set")
        << "load" << keys({{"Kind", "load"}}) << "check load: Max_per_core= is required";
    QTest::newRow("load never below 1 per core")
        << "load" << keys({{"Kind", "load"}, {"Max_per_core", "0.5"}})
        << "check load: Max_per_core= \"0.5\" is not a number from 1 to";
    QTest::newRow("command relative") << "app" << keys({{"Kind", "command"}, {"Command", "true"}})
                                      << "check app: Command= \"true\" is not an absolute path";
    QTest::newRow("process both")
        << "app" << keys({{"Kind", "process"}, {"Pid_file", "/run/a.pid"}, {"Executable", "a"}})
        << "check app: Pid_file= give either";
    QTest::newRow("ping is reserved") << "ping" << keys({{"Kind", "dns"}, {"Name", "localhost"}})
                                      << "check ping: the name ping is";
    QTest::newRow("bad action")
        << "web" << keys({{"Kind", "http"}, {"Url", "http://x/"}, {"Action", "reboot"}})
        << "check web: Action= \"reboot\" is not withhold or report";
}

void TestChecks::configGroups()
{
    QFETCH(QString, name);
    QFETCH(QVariantMap, keys);
    QFETCH(QString, problem);
    TestPlatform platform;
    // What the settings say, whatever this system can run.
    platform.unavailableKinds = [] { return QStringList(); };
    CheckConfig::Spec spec;
    QStringList problems;
    const bool usable = CheckConfig::parse(name, keys, &platform, &spec, &problems);
    QCOMPARE(usable, problem.isEmpty());
    if (!problem.isEmpty()) {
        // Only the first problem is compared, so the parser has to report the expected one before
        // others it may find.
        QVERIFY2(!problems.isEmpty() && problems.first().startsWith(problem),
                 qPrintable(problems.join(QLatin1Char('\n'))));
        return;
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    // create() hands over a plain pointer; the unique_ptr takes ownership so that the check is
    // freed however the test ends.
    std::unique_ptr<Check> check(CheckConfig::create(spec));
    QVERIFY(check);
    QCOMPARE(check->name(), name);
    // The accepted rows set no Action=, so this tests the default: a check withholds unless its
    // kind can only report. The http row gives true, the disk row false.
    QCOMPARE(check->withholds(), !CheckConfig::isReportOnly(spec.kind));
}

void TestChecks::settingsReadGroupsWithOverlay()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("tarvelle-monitor.conf"));
    {
        // The inner scope matters: QSettings writes its changes out when it is destroyed, and the
        // file has to be complete before MonitorSettings reads it.
        QSettings ini(file, QSettings::IniFormat);
        ini.setValue(QStringLiteral("Ping_mode"), true);
        ini.setValue(QStringLiteral("check.web/Kind"), QStringLiteral("http"));
        ini.setValue(QStringLiteral("check.web/Url"), QStringLiteral("http://127.0.0.1:1/"));
        ini.setValue(QStringLiteral("check.bad/Kind"), QStringLiteral("file"));
        ini.setValue(QStringLiteral("check.hot/Kind"), QStringLiteral("temperature"));
        ini.setValue(QStringLiteral("check.hot/Action"), QStringLiteral("withhold"));
        ini.setValue(QStringLiteral("check.hot/Max_celsius"), 80);
    }
    const QString overlay = dir.filePath(QStringLiteral("settings.ini"));
    {
        QSettings ini(overlay, QSettings::IniFormat);
        // The overlay is merged key by key: it adds Runs= to web and Path= to bad, while Kind= and
        // Url= still come from the main file.
        ini.setValue(QStringLiteral("check.web/Runs"), 6);
        ini.setValue(QStringLiteral("check.bad/Path"), QStringLiteral("/run/app.alive"));
    }
    MonitorSettings settings(file);
    settings.setOverlay(overlay);
    TestPlatform platform;
    // What the settings say, whatever this system can run.
    platform.unavailableKinds = [] { return QStringList(); };
    QStringList problems;
    const QVector<CheckConfig::Spec> specs = settings.checks(&platform, &problems);
    // Three groups go in and two come out: hot is refused for its Action=, and its problem must
    // not cost the other two.
    QCOMPARE(specs.size(), 2);
    // bad comes before web although web was written first.
    QCOMPARE(specs.at(0).common.name, QStringLiteral("bad"));
    QCOMPARE(specs.at(1).common.name, QStringLiteral("web"));
    QCOMPARE(specs.at(1).common.runs, 6);
    QCOMPARE(problems.size(), 1);
    QVERIFY2(problems.first().startsWith(QLatin1String("check hot: Action=")),
             qPrintable(problems.first()));
    // The problem is reported in two places: in the caller's list and in the settings' own.
    QVERIFY(settings.problems().contains(problems.first()));
    QVERIFY(settings.pingMode()); // nothing else is lost
}

// Every example of docs/checks.md is a check the monitor runs, and each
// kind has one.
void TestChecks::documentedExamplesAreUsable()
{
    QFile doc(QStringLiteral(CHECKS_DOC));
    QVERIFY(doc.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(doc.readAll());
    // The lazy match stops at the first closing fence, so each block is captured by itself; the
    // option lets the dot run across line ends.
    QRegularExpression block(QStringLiteral("```ini\n(.*?)```"),
                             QRegularExpression::DotMatchesEverythingOption);
    QTemporaryDir dir;
    QStringList kinds;
    QRegularExpressionMatchIterator blocks = block.globalMatch(text);
    int examples = 0;
    while (blocks.hasNext()) {
        const QString ini = blocks.next().captured(1);
        // Each example gets a file of its own, so groups from one block cannot complete or hide
        // those of another.
        const QString path = dir.filePath(QStringLiteral("example%1.conf").arg(++examples));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ini.toUtf8());
        file.close();
        TestPlatform platform;
        // What the settings say, whatever this system can run.
        platform.unavailableKinds = [] { return QStringList(); };
        QStringList problems;
        const QVector<CheckConfig::Spec> specs = MonitorSettings(path).checks(&platform, &problems);
        // A build without TLS (the Windows one) refuses https plainly: the
        // example is still one of its kind.
        const auto withoutTls =
            std::remove_if(problems.begin(), problems.end(), [](const QString &problem) {
                return problem.contains(QLatin1String("is not available in this build"));
            });
        if (withoutTls != problems.end()) {
            // Only the complaints about the build are dropped; another problem in the same example
            // still fails the test.
            problems.erase(withoutTls, problems.end());
            QVERIFY2(problems.isEmpty(), qPrintable(ini + problems.join(QLatin1Char('\n'))));
            // The refused check has no Spec to take the kind from, so it is read from the text,
            // from the first line that starts with Kind=.
            kinds << QRegularExpression(QStringLiteral("^Kind=(\\w+)"),
                                        QRegularExpression::MultilineOption)
                         .match(ini)
                         .captured(1);
            continue;
        }
        QVERIFY2(problems.isEmpty(), qPrintable(ini + problems.join(QLatin1Char('\n'))));
        QVERIFY2(!specs.isEmpty(), qPrintable(ini));
        for (const CheckConfig::Spec &spec : specs)
            kinds << spec.kind;
    }
    // This also catches a pattern that no longer finds the blocks: with no examples read, the
    // first kind would already be missing.
    for (const QString &kind : CheckConfig::kinds())
        QVERIFY2(kinds.contains(kind), qPrintable(kind));
}

void TestChecks::setWithholdsOnlyThroughWithholdingChecks()
{
    TestPlatform platform;
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("never-touched"));
    // Makes checks that are bound to fail on their first run: the file is never created, and the
    // disk check asks for 100 percent free space. With 1 of 1 that one run is enough.
    const auto spec = [&](const QString &name, const QString &kind, const QString &action) {
        QVariantMap keys{{QStringLiteral("Kind"), kind},
                         {QStringLiteral("Action"), action},
                         {QStringLiteral("Failures"), 1},
                         {QStringLiteral("Runs"), 1}};
        if (kind == QLatin1String("file"))
            keys.insert(QStringLiteral("Path"), missing);
        else
            keys.insert(QStringLiteral("Min_free_pct"), 100);
        CheckConfig::Spec made;
        QStringList problems;
        // QVERIFY2 leaves the function with a plain return, which does not fit a lambda that
        // returns a Spec, so it sits in a void one of its own. After a failure the outer lambda
        // still goes on and returns what it has.
        [&] {
            QVERIFY2(CheckConfig::parse(name, keys, &platform, &made, &problems),
                     qPrintable(problems.join(QLatin1Char('\n'))));
        }();
        return made;
    };
    CheckSet set;
    set.setSpecs({spec(QStringLiteral("alive"), QStringLiteral("file"), QStringLiteral("report")),
                  spec(QStringLiteral("full"), QStringLiteral("disk"), QStringLiteral("report"))});
    QVERIFY(!set.hasWithholding());
    QSignalSpy changes(&set, &CheckSet::verdictChanged);
    set.start();
    // One change per check, from its starting verdict to failing. The macro keeps the event loop
    // running meanwhile, which the results need in order to arrive.
    QTRY_COMPARE_WITH_TIMEOUT(changes.count(), 2, 10000);
    QCOMPARE(set.find(QStringLiteral("alive"))->verdict(), Verdict::Failing);
    QCOMPARE(set.find(QStringLiteral("full"))->verdict(), Verdict::Failing);
    // Both checks fail, but both only report, so nothing is withheld.
    QVERIFY(set.withholdingFailures().isEmpty());

    // Same name and kind but another action, so the spec is no longer the same. The set was
    // started before and start() is not called again: the new check has to be run by the set
    // itself.
    set.setSpecs(
        {spec(QStringLiteral("alive"), QStringLiteral("file"), QStringLiteral("withhold"))});
    QVERIFY(set.hasWithholding());
    QTRY_VERIFY_WITH_TIMEOUT(!set.withholdingFailures().isEmpty(), 10000);
    QVERIFY2(set.withholdingFailures().first().startsWith(QLatin1String("alive (file) ")),
             qPrintable(set.withholdingFailures().first()));
}

void TestChecks::unchangedSpecKeepsItsVerdict()
{
    TestPlatform platform;
    QTemporaryDir dir;
    CheckConfig::Spec spec;
    QStringList problems;
    QVERIFY(CheckConfig::parse(QStringLiteral("alive"),
                               {{QStringLiteral("Kind"), QStringLiteral("file")},
                                {QStringLiteral("Path"), dir.filePath(QStringLiteral("x"))},
                                {QStringLiteral("Failures"), 1},
                                {QStringLiteral("Runs"), 1}},
                               &platform, &spec, &problems));
    CheckSet set;
    set.setSpecs({spec});
    set.start();
    // Points into the set, which owns the check; it stays valid only as long as the set keeps this
    // very object.
    Check *const before = set.find(QStringLiteral("alive"));
    QTRY_COMPARE_WITH_TIMEOUT(before->verdict(), Verdict::Failing, 10000);
    set.setSpecs({spec});
    // The pointers are compared first because before may be used below only if the check was kept.
    QCOMPARE(set.find(QStringLiteral("alive")), before);
    // Read without running the event loop in between, so a rebuilt check could not have got its
    // verdict back from a new run.
    QCOMPARE(before->verdict(), Verdict::Failing);
}

// The generated moc code is included after this because the test class is defined in a .cpp file;
// it needs the full class definition above it.
TARVELLE_CORE_TEST_MAIN(TestChecks)
#include "tst_checks.moc"
