/*
 * Checks how an external repair program is parsed, started, timed out and described, then how the
 * guard puts its result to use. The first half drives RepairCommand directly with small /bin/sh
 * scripts and reads the outcome from its finished signal. The second half builds a ResetGuard on
 * fixed boot id, uptime and clock values, feeds it failed and passed checks, and compares the
 * verdict, situation, journal and record on disk. The scripts are real processes, so the tests
 * must keep the event loop turning while they wait. Scripts that append to a file let a test count
 * how often the repair really ran.
 */
#include "core/resetguard/repaircommand.h"
#include "core/resetguard/resetguard.h"
#include "core/resetguard/resetrecord.h"
#include "coretestmain.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

using Ending = RepairCommand::Ending;
using Verdict = ResetGuard::Verdict;
using Situation = ResetGuard::Situation;

// Lets endings_data() store an Ending in a QVariant-backed test column and QFETCH read it back.
Q_DECLARE_METATYPE(RepairCommand::Ending)

// The repair command: an argument list started without a shell, never
// blocking, bounded in time, reported with its exit and the tail of its
// output; and the guard withholding only once it has ended and the checks
// still fail.
class TestRepairCommand : public QObject
{
    Q_OBJECT

private:
    // Shared by the guard tests and removed with the test object. Each test uses its own names
    // inside it, so a record or run count left by one cannot influence another.
    QTemporaryDir dir;

    // Reads the first emission, so call it only after a wait has succeeded: first() on an empty
    // spy is invalid.
    static RepairCommand::Result resultOf(const QSignalSpy &spy)
    {
        return spy.first().at(0).value<RepairCommand::Result>();
    }

    // The script travels as one argument, so only the sh named here interprets it.
    static QStringList shell(const QString &script)
    {
        return {QStringLiteral("/bin/sh"), QStringLiteral("-c"), script};
    }

    // A file that cannot be opened counts as 0 lines, which lets a caller poll before the script
    // has created it.
    static int linesIn(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        return file.readAll().count('\n');
    }

    // A guard past the hold-off after boot, with the given repair.
    static std::unique_ptr<ResetGuard> guardWith(const QString &folder, const QStringList &command,
                                                 int timeoutSeconds = 60)
    {
        // The sources are boot id, uptime in milliseconds and wall clock, with the last one left
        // empty. Seven minutes gives 420000 ms, beyond the hold-off that the last test meets at
        // 60000 ms.
        auto guard = std::make_unique<ResetGuard>(
            folder,
            ResetGuard::Sources{[] { return QStringLiteral("boot-1"); },
                                [] { return 7 * 60 * 1000LL; },
                                [] { return QDateTime(QDate(2026, 12, 16), QTime(10, 33)); },
                                {}});
        ResetGuard::Settings settings;
        settings.repairCommand = command;
        settings.repairTimeoutSeconds = timeoutSeconds;
        guard->setSettings(settings);
        guard->start();
        return guard;
    }

    // Searches the whole spy on each poll, so an entry journaled before the call counts as well as
    // one that arrives during the wait.
    static bool waitForJournal(QSignalSpy &journal, const QString &part)
    {
        const auto seen = [&] {
            for (const QList<QVariant> &arguments : journal) {
                if (arguments.at(0).toString().contains(part))
                    return true;
            }
            return false;
        };
        // qWaitFor processes events between polls; a plain sleep would keep the process's end from
        // being noticed.
        return QTest::qWaitFor(seen, 10000);
    }

private slots:
    void parse_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("problem");
        QTest::newRow("a line") << QStringList{"/sbin/ifup eth0"} << "/sbin/ifup"
                                << QStringList{"eth0"} << QString();
        QTest::newRow("quotes keep a word") << QStringList{"/bin/echo \"a b\" c"} << "/bin/echo"
                                            << QStringList{"a b", "c"} << QString();
        // With several elements each one is a word already: " a b " is trimmed but not split, and
        // the empty last element survives as an empty argument. A single element, as in the rows
        // above, is split like a command line.
        QTest::newRow("a list, trimmed") << QStringList{" /bin/echo", " a b ", ""} << "/bin/echo"
                                         << QStringList{"a b", ""} << QString();
        QTest::newRow("shell words stay words")
            << QStringList{"/bin/echo $HOME; `id` | x"} << "/bin/echo"
            << QStringList{"$HOME;", "`id`", "|", "x"} << QString();
        QTest::newRow("nothing") << QStringList{"   "} << QString() << QStringList()
                                 << "no program named";
        QTest::newRow("an option") << QStringList{"--help", "x"} << QString() << QStringList()
                                   << "the program --help looks like an option";
    }

    void parse()
    {
        QFETCH(QStringList, stored);
        QString program;
        QStringList arguments;
        QString refused;
        QFETCH(QString, problem);
        QCOMPARE(RepairCommand::parse(stored, &program, &arguments, &refused), problem.isEmpty());
        QCOMPARE(refused, problem);
        // For refused commands the expected program and arguments are empty, so parse() must not
        // leave half a result behind.
        QTEST(program, "program");
        QTEST(arguments, "arguments");
    }

    void endings_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<Ending>("ending");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("tail");
        QTest::newRow("success, both channels")
            << shell("echo one; echo two >&2; exit 0") << Ending::Exited << 0 << "one\ntwo";
        QTest::newRow("failure") << shell("echo broken; exit 3") << Ending::Exited << 3 << "broken";
        // $$ is the shell's own process id, so the script kills itself by signal and has no exit
        // code to report, hence -1.
        QTest::newRow("crash") << shell("kill -SEGV $$") << Ending::Crashed << -1 << QString();
        // Of 400 lines only the last five, 396 to 400, are expected, without the final newline.
        QTest::newRow("long output, the last lines kept")
            << shell("i=0; while [ $i -lt 400 ]; do i=$((i+1)); echo line $i; done")
            << Ending::Exited << 0 << "line 396\nline 397\nline 398\nline 399\nline 400";
        QTest::newRow("no shell in between") << QStringList{"/bin/echo", "$HOME;", "`touch x`"}
                                             << Ending::Exited << 0 << "$HOME; `touch x`";
        QTest::newRow("no such program")
            << QStringList{"/nonexistent/repair"} << Ending::FailedToStart << -1 << QString();
    }

    void endings()
    {
        QFETCH(QStringList, command);
        RepairCommand repair;
        QVERIFY(repair.setCommand(command));
        QSignalSpy finished(&repair, &RepairCommand::finished);
        QVERIFY(repair.start());
        // wait() needs an emission that happens after it is called. Even a program that cannot be
        // started must therefore be reported from the event loop, not from inside start().
        QVERIFY(finished.wait(10000));
        const RepairCommand::Result result = resultOf(finished);
        QTEST(result.ending, "ending");
        QTEST(result.exitCode, "exitCode");
        QTEST(result.outputTail, "tail");
        QFETCH(Ending, ending);
        QCOMPARE(result.error.isEmpty(), ending != Ending::FailedToStart);
        QVERIFY(!repair.isRunning());
        // Gives a second report for the same run time to show up before the count is checked.
        QTest::qWait(50);
        QCOMPARE(finished.size(), 1);
    }

    // start() returns at once; the time limit ends the wait on time, then
    // the program is terminated, and killed when it ignores that.
    void timeLimit()
    {
        RepairCommand repair;
        // An ignored signal stays ignored across exec, so sleep ignores TERM too. The exec also
        // leaves a single process to kill, and its 30 s outlast both 10 s waits, so a natural exit
        // cannot pass for a kill.
        QVERIFY(repair.setCommand(shell("trap '' TERM; echo started; exec sleep 30")));
        repair.setTimeLimitMs(300);
        QSignalSpy finished(&repair, &RepairCommand::finished);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(repair.start());
        QVERIFY(clock.elapsed() < 1000);
        QVERIFY(repair.isRunning());
        QVERIFY(!repair.start()); // one run at a time
        QVERIFY(finished.wait(10000));
        // The report is due at about 300 ms. Had it waited for the kill, it would come only after
        // the grace period.
        QVERIFY2(clock.elapsed() < RepairCommand::killGraceMs,
                 qPrintable(QString::number(clock.elapsed())));
        const RepairCommand::Result result = resultOf(finished);
        QCOMPARE(result.ending, Ending::TimedOut);
        QCOMPARE(result.outputTail, QStringLiteral("started"));
        QVERIFY(repair.isRunning()); // terminated, not gone yet
        QTRY_VERIFY_WITH_TIMEOUT(!repair.isRunning(), 10000);
        // The kill ends the process but must not produce a second report.
        QCOMPARE(finished.size(), 1);
        // The refusal above lasted only as long as the old process; the same object can be started
        // again.
        QVERIFY(repair.start());
    }

    void describe_data()
    {
        QTest::addColumn<int>("ending");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("tail");
        QTest::addColumn<QString>("text");
        // The 1600 ms set in describe() appear as 2 s, so the time is not truncated, and the line
        // break in the tail becomes " / ".
        QTest::newRow("exited") << int(Ending::Exited) << 0 << "one\ntwo"
                                << "exited with 0 after 2 s; output: one / two";
        QTest::newRow("timed out")
            << int(Ending::TimedOut) << -1 << QString() << "was stopped at its time limit of 2 s";
        QTest::newRow("crashed") << int(Ending::Crashed) << -1 << QString() << "crashed after 2 s";
        QTest::newRow("not started") << int(Ending::FailedToStart) << -1 << QString()
                                     << "could not be started: No such file or directory";
    }

    void describe()
    {
        QFETCH(int, ending);
        RepairCommand::Result result;
        result.ending = Ending(ending);
        QFETCH(int, exitCode);
        result.exitCode = exitCode;
        result.elapsedMs = 1600;
        QFETCH(QString, tail);
        result.outputTail = tail;
        // Set for all rows, though only the one that was not started may show it.
        result.error = QStringLiteral("No such file or directory");
        QTEST(RepairCommand::describe(result), "text");
    }

    // The repair runs once when the checks start failing; heartbeats go on
    // while it runs, and if the checks pass after it, nothing is withheld.
    void repairPreventsWithholding()
    {
        const QString folder = dir.filePath(QStringLiteral("prevents"));
        const QString runs = dir.filePath(QStringLiteral("prevents-runs"));
        // Each run appends one line, so the line count of the file is the number of runs.
        auto guard = guardWith(folder, shell("echo run >> '" + runs + "'; echo repaired"));
        // Attached after guardWith() has called start(), so the first entry seen here is the one
        // made by the failed check below.
        QSignalSpy journal(guard.get(), &ResetGuard::journalEvent);

        QCOMPARE(guard->checkFailed(QStringLiteral("no answer from 192.0.2.1")), Verdict::Feed);
        QCOMPARE(guard->situation(), Situation::Repairing);
        QVERIFY(guard->statusText().startsWith(QStringLiteral("Running the repair command")));
        QVERIFY(!ResetRecord::exists(folder));
        // The script contains spaces and is therefore shown in double quotes; the default timeout
        // of 60 s reads as 1 min.
        QCOMPARE(journal.first().at(0).toString(),
                 QStringLiteral("Checks fail (no answer from 192.0.2.1): running the repair "
                                "command /bin/sh -c \"echo run >> '%1'; echo repaired\" (time "
                                "limit 1 min)")
                     .arg(runs));
        // A further failure during the run still feeds and starts no second repair, which the
        // count of 1 below confirms.
        QCOMPARE(guard->checkFailed(QStringLiteral("no answer from 192.0.2.1")), Verdict::Feed);
        QVERIFY(waitForJournal(journal, QStringLiteral("exited with 0 after")));
        QVERIFY(journal.last().at(0).toString().endsWith(QStringLiteral("; output: repaired")));
        QCOMPARE(guard->checkPassed(), Verdict::Feed);
        QCOMPARE(guard->situation(), Situation::Idle);
        QVERIFY(!ResetRecord::exists(folder));
        QCOMPARE(linesIn(runs), 1);

        // A new failure repairs again; still failing after it, heartbeats
        // are withheld.
        QCOMPARE(guard->checkFailed(QStringLiteral("no answer from 192.0.2.1")), Verdict::Feed);
        // The second line proves only that the script has begun. The status text is awaited next
        // because a check made before the guard has seen the end would still return Feed.
        QTRY_COMPARE_WITH_TIMEOUT(linesIn(runs), 2, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(
            guard->statusText().startsWith(QStringLiteral("Repair command ended (exited with 0")),
            10000);
        QCOMPARE(guard->checkFailed(QStringLiteral("no answer from 192.0.2.1")), Verdict::Withhold);
        QVERIFY(ResetRecord::exists(folder));
        // Further failures stay withheld without another repair, so the count remains 2.
        QCOMPARE(guard->checkFailed(QStringLiteral("no answer from 192.0.2.1")), Verdict::Withhold);
        QCOMPARE(linesIn(runs), 2);
    }

    // Past its time limit the repair no longer holds the withholding back.
    void repairTimeLimit()
    {
        const QString folder = dir.filePath(QStringLiteral("limit"));
        // The 1 s limit falls long before the 30 s sleep could end by itself.
        auto guard = guardWith(folder, shell("exec sleep 30"), 1);
        QSignalSpy journal(guard.get(), &ResetGuard::journalEvent);
        QCOMPARE(guard->checkFailed(QStringLiteral("no answer from 192.0.2.1")), Verdict::Feed);
        QVERIFY(waitForJournal(journal, QStringLiteral("was stopped at its time limit of 1 s")));
        QCOMPARE(guard->checkFailed(QStringLiteral("no answer from 192.0.2.1")), Verdict::Withhold);
    }

    // Nothing is repaired where nothing would be withheld: during the
    // hold-off after boot, in report-only mode.
    void noRepairWhereNothingIsWithheld()
    {
        const QString runs = dir.filePath(QStringLiteral("none-runs"));
        const QStringList command = shell("echo run >> '" + runs + "'");

        // One minute of uptime keeps this guard inside the hold-off.
        ResetGuard holdOff(dir.filePath(QStringLiteral("none-holdoff")),
                           {[] { return QStringLiteral("boot-1"); },
                            [] { return 60 * 1000LL; },
                            [] { return QDateTime::currentDateTime(); },
                            {}});
        ResetGuard::Settings settings;
        settings.repairCommand = command;
        holdOff.setSettings(settings);
        holdOff.start();
        QCOMPARE(holdOff.checkFailed(QStringLiteral("no answer")), Verdict::Feed);
        QCOMPARE(holdOff.situation(), Situation::HoldOff);

        auto reportOnly = guardWith(dir.filePath(QStringLiteral("none-report")), command);
        // The settings still carry the repair command, so report-only mode is what must keep it
        // from running. They are applied to a guard that has already started.
        settings.reportOnly = true;
        reportOnly->setSettings(settings);
        QCOMPARE(reportOnly->checkFailed(QStringLiteral("no answer")), Verdict::Feed);
        QCOMPARE(reportOnly->situation(), Situation::ReportOnly);

        // Leaves a wrongly started shell time to create the file. Both guards use the same path,
        // so one check covers them.
        QTest::qWait(200);
        QVERIFY(!QFile::exists(runs));
    }
};

// The Q_OBJECT class lives in a .cpp file, so its moc output has to be included after it.
TARVELLE_CORE_TEST_MAIN(TestRepairCommand)
#include "tst_repaircommand.moc"
