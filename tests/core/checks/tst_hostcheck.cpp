/*
 * Tests HostCheck against a shell script named ping that is put first on PATH, so the address
 * alone decides how a ping behaves. The script leaves a file per process, from which the tests
 * read what was pinged, with which arguments, and which processes must be gone afterwards. A
 * typical test sets targets and reply wait, attaches a QSignalSpy, calls start() and runs the
 * event loop until finished() arrives. TCP entries are tried against local servers instead. PATH
 * and the default locale belong to the whole process, so they are saved once and put back after
 * each test.
 */
#include "core/checks/hostcheck.h"
#include "coretestmain.h"
#include "debugcapture.h"
#include "testplatform.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocale>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTimer>

#include <csignal>
#include <ctime>
#include <memory>
#include <sys/types.h>
#include <unistd.h>

using Outcome = HostCheck::Outcome;
using Rule = HostCheck::Rule;
using Results = QVector<HostCheck::TargetResult>;

namespace
{
// The whole debug output expected of a check: this text after a pass, the next one after a failure
// or an abandoned check.
const QString alive = QStringLiteral("it's alive");
const QString dead = QStringLiteral("it's dead");

// There is no default label, so a compiler that checks enum switches can point out an outcome
// added later. Refused breaks out to the final return, which gives every path a value.
QString outcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Answered:
        return QStringLiteral("answered");
    case Outcome::NoAnswer:
        return QStringLiteral("no answer");
    case Outcome::Refused:
        break;
    }
    return QStringLiteral("refused");
}

// Keeps the order of the results, so comparing the names also checks that results follow the order
// of the entries.
QStringList outcomeNames(const Results &results)
{
    QStringList names;
    for (const HostCheck::TargetResult &result : results)
        names << outcomeName(result.outcome);
    return names;
}

// finished() carries the verdict as argument 0 and the results as argument 1. The index must be
// below spy.count(), so wait for the signal before calling this.
Results resultsOf(const QSignalSpy &spy, int index = 0)
{
    return spy.at(index).at(1).value<Results>();
}

// A killed process keeps its /proc entry until its parent has reaped it, so true means reaped as
// well as dead.
bool processGone(qint64 pid)
{
    return !QFile::exists(QStringLiteral("/proc/%1").arg(pid));
}
} // namespace

// QtTest runs init() and cleanup() around each data row, so every row starts with a fresh stub
// directory and no noted runs.
class TestHostCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void checks_data();
    void checks();
    void tcpTargets_data();
    void tcpTargets();
    void slowPing_data();
    void slowPing();
    void abandon_data();
    void abandon();
    void pingArguments_data();
    void pingArguments();
    void pingArgumentsAreThePlatforms();
    void describeAndSummary();
    void stallWhileHanging();
    void longListIsBounded();
    void realPingToLoopback();

private:
    // A stand-in for ping, first on PATH. Each run notes its arguments in a
    // file named by its process id, then behaves as the address (its last
    // argument) says: 127.0.0.1 and localhost answer, 127.0.0.3 fails,
    // 127.0.0.4 crashes, 127.0.0.5 and 127.0.0.6 hang, 127.0.0.7 answers
    // late, 127.0.0.8 answers after 0.2 s; anything else stays silent.
    void installStub();
    // Process id -> arguments of every run so far.
    QMap<qint64, QStringList> stubRuns() const;
    // The last argument of each run, sorted, because process ids need not follow the order of the
    // targets.
    QStringList pingedAddresses() const;

    QByteArray systemPath;
    QLocale systemLocale;
    // Holds the stub and its run files. It is null before the first init() and after cleanup(), a
    // state stubRuns() has to cope with.
    std::unique_ptr<QTemporaryDir> stubDir;
    TestPlatform platform;
};

// Runs once, ahead of the first init(), so the saved PATH does not yet contain a stub directory.
void TestHostCheck::initTestCase()
{
    systemPath = qgetenv("PATH");
    systemLocale = QLocale();
}

void TestHostCheck::init()
{
    stubDir = std::make_unique<QTemporaryDir>();
    QVERIFY(stubDir->isValid());
    installStub();
    // The stub needs sleep; whatever else is on PATH comes after it.
    qputenv("PATH", stubDir->path().toLocal8Bit() + ':' + systemPath);
}

// Runs after failed tests too, so neither the changed PATH nor a locale set by pingArguments()
// reaches the next row.
void TestHostCheck::cleanup()
{
    qputenv("PATH", systemPath);
    QLocale::setDefault(systemLocale);
    // Stubs that outlived a failed test are ended by the ids they noted.
    const QList<qint64> pids = stubRuns().keys();
    for (const qint64 pid : pids) {
        if (!processGone(pid))
            ::kill(pid_t(pid), SIGKILL);
    }
    // Removes the directory together with the run files, so it must come after the process ids
    // have been read from them.
    stubDir.reset();
}

void TestHostCheck::installStub()
{
    QFile stub(stubDir->filePath(QStringLiteral("ping")));
    QVERIFY(stub.open(QIODevice::WriteOnly));
    // The loop over the arguments does nothing but leave the last one in address. The hanging case
    // uses exec so that sleep takes over the shell's process id: killing the noted id then ends
    // the sleep itself and leaves no child behind. The directory is in single quotes, while $$
    // stays outside them so that the shell expands it.
    const QString script = QStringLiteral("#!/bin/sh\n"
                                          "printf '%s\\n' \"$@\" > '%1/run.tmp.'$$\n"
                                          "mv '%1/run.tmp.'$$ '%1/run.'$$\n"
                                          "for address; do :; done\n"
                                          "case \"$address\" in\n"
                                          "127.0.0.1|localhost) exit 0 ;;\n"
                                          "127.0.0.3) exit 2 ;;\n"
                                          "127.0.0.4) kill -KILL $$ ;;\n"
                                          "127.0.0.5|127.0.0.6) exec sleep 30 ;;\n"
                                          "127.0.0.7) sleep 0.7; exit 0 ;;\n"
                                          "127.0.0.8) sleep 0.2; exit 0 ;;\n"
                                          "*) exit 1 ;;\n"
                                          "esac\n")
                               .arg(stubDir->path());
    stub.write(script.toLocal8Bit());
    // Closing writes out the buffered text. Linux may also refuse to execute a file that is still
    // open for writing.
    stub.close();
    QVERIFY(stub.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                QFileDevice::ExeOwner));
}

// Reads the directory anew on each call, so the answer covers the runs noted up to that moment.
// The keys come out in ascending order.
QMap<qint64, QStringList> TestHostCheck::stubRuns() const
{
    QMap<qint64, QStringList> runs;
    if (!stubDir)
        return runs;
    const QDir dir(stubDir->path());
    for (const QString &name : dir.entryList({QStringLiteral("run.*")}, QDir::Files)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // One argument per line: "-c\n1\n" splits into "-c", "1" and an empty string, which the
        // next line drops.
        QStringList args = QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'));
        args.removeLast(); // after the last line's end
        // The process id is whatever follows the last dot, so "run.4711" gives 4711.
        runs.insert(name.section(QLatin1Char('.'), -1).toLongLong(), args);
    }
    return runs;
}

QStringList TestHostCheck::pingedAddresses() const
{
    QStringList addresses;
    for (const QStringList &args : stubRuns())
        addresses << args.value(args.size() - 1);
    addresses.sort();
    return addresses;
}

// The outcomes are listed in the order of the entries, whereas the pinged addresses are listed
// sorted, as pingedAddresses() returns them.
void TestHostCheck::checks_data()
{
    QTest::addColumn<QString>("targets");
    QTest::addColumn<Rule>("rule");
    QTest::addColumn<bool>("pingInstalled");
    QTest::addColumn<bool>("passed");
    QTest::addColumn<QStringList>("outcomes");
    QTest::addColumn<QStringList>("pinged");

    const QStringList none;
    const QString answered = QStringLiteral("answered");
    const QString silent = QStringLiteral("no answer");
    const QString refused = QStringLiteral("refused");
    const Rule any = Rule::AnyAnswers;
    const Rule all = Rule::AllAnswer;

    QTest::newRow("host answers") << "127.0.0.1" << any << true << true << QStringList{answered}
                                  << QStringList{"127.0.0.1"};
    QTest::newRow("host silent") << "127.0.0.2" << any << true << false << QStringList{silent}
                                 << QStringList{"127.0.0.2"};
    QTest::newRow("ping fails") << "127.0.0.3" << any << true << false << QStringList{silent}
                                << QStringList{"127.0.0.3"};
    QTest::newRow("ping crashes") << "127.0.0.4" << any << true << false << QStringList{silent}
                                  << QStringList{"127.0.0.4"};
    // A ping that cannot be found counts as no answer, not as a refused entry, and no run is
    // noted.
    QTest::newRow("no ping program")
        << "127.0.0.1" << any << false << false << QStringList{silent} << none;
    QTest::newRow("any: one of two answers")
        << "127.0.0.2,127.0.0.1" << any << true << true << QStringList{silent, answered}
        << QStringList{"127.0.0.1", "127.0.0.2"};
    QTest::newRow("any: none answers")
        << "127.0.0.2,127.0.0.3" << any << true << false << QStringList{silent, silent}
        << QStringList{"127.0.0.2", "127.0.0.3"};
    QTest::newRow("all: one of two answers")
        << "127.0.0.2,127.0.0.1" << all << true << false << QStringList{silent, answered}
        << QStringList{"127.0.0.1", "127.0.0.2"};
    QTest::newRow("all: both answer")
        << "127.0.0.1,localhost" << all << true << true << QStringList{answered, answered}
        << QStringList{"127.0.0.1", "localhost"};
    // Under AllAnswer a refused entry is left out of the count, so the one usable target decides
    // the verdict.
    QTest::newRow("all: a refused entry does not count")
        << "127.0.0.1,-f" << all << true << true << QStringList{answered, refused}
        << QStringList{"127.0.0.1"};
    QTest::newRow("unsafe entries refused on their own, the others run")
        << " 127.0.0.2 , -c 9 x,127.0.0.1,, a b" << any << true << true
        << QStringList{silent, refused, answered, refused, refused}
        << QStringList{"127.0.0.1", "127.0.0.2"};
    QTest::newRow("only refused entries")
        << "-f,a b" << any << true << false << QStringList{refused, refused} << none;
    // With nothing left to count, AllAnswer must fail rather than pass for want of a silent
    // target.
    QTest::newRow("all: only refused entries")
        << "-f" << all << true << false << QStringList{refused} << none;
    // An empty list still yields one refused result, not an empty result vector.
    QTest::newRow("empty") << "" << any << true << false << QStringList{refused} << none;
    QTest::newRow("blank") << "   " << any << true << false << QStringList{refused} << none;
}

void TestHostCheck::checks()
{
    QFETCH(QString, targets);
    QFETCH(Rule, rule);
    QFETCH(bool, pingInstalled);
    QFETCH(bool, passed);
    QFETCH(QStringList, outcomes);
    QFETCH(QStringList, pinged);

    QTemporaryDir emptyDir;
    // Replaces PATH altogether. Taking away only the stub would let a ping installed on the
    // machine be found. The empty directory lives until the end of the test, as the check looks
    // for ping while it runs.
    if (!pingInstalled)
        qputenv("PATH", emptyDir.path().toLocal8Bit());

    HostCheck check(platform);
    check.setTargets(targets);
    check.setRule(rule);
    QSignalSpy spy(&check, &HostCheck::finished);
    // Set up before start(), like the spy, so that nothing the check reports can be missed.
    DebugCapture debug;
    check.start();
    QVERIFY(check.isRunning());
    QCOMPARE(spy.count(), 0); // never from within start()
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 5000);
    QVERIFY(!check.isRunning());
    QCOMPARE(spy.at(0).at(0).toBool(), passed);
    QCOMPARE(outcomeNames(resultsOf(spy)), outcomes);
    // Compares the whole list, so a second verdict message or any other captured output fails the
    // test as well.
    QCOMPARE(debug.messages(), QStringList{passed ? alive : dead});
    QCOMPARE(pingedAddresses(), pinged);
}

void TestHostCheck::tcpTargets_data()
{
    QTest::addColumn<QString>("entry"); // %4: a listening IPv4 port, %6: IPv6, %c: closed
    QTest::addColumn<QString>("outcome");

    QTest::newRow("listening") << "tcp:127.0.0.1:%4"
                               << "answered";
    QTest::newRow("listening, upper-case prefix") << "TCP:127.0.0.1:%4"
                                                  << "answered";
    QTest::newRow("listening on ::1") << "tcp:[::1]:%6"
                                      << "answered";
    QTest::newRow("by name") << "tcp:localhost:%4"
                             << "answered";
    // Nothing listens on this port, so the failed connection is a missing answer. The entry itself
    // is well formed and must not be refused.
    QTest::newRow("closed port") << "tcp:127.0.0.1:%c"
                                 << "no answer";
    // Each entry breaks one part of the form: the port is missing, empty, outside 1 to 65535 (0
    // and 65536) or not made of digits alone; the host is empty, starts with a dash or is an IPv6
    // address without proper brackets; or brackets enclose something that is no IPv6 address. The
    // text also serves as the row's name.
    const char *const malformed[] = {
        "tcp:127.0.0.1",     "tcp:127.0.0.1:",
        "tcp:127.0.0.1:0",   "tcp:127.0.0.1:65536",
        "tcp:127.0.0.1:+80", "tcp:127.0.0.1:8x",
        "tcp::80",           "tcp:::1:80",
        "tcp:[::1]80",       "tcp:[::1:80",
        "tcp:[]:80",         "tcp:[127.0.0.1]:80",
        "tcp:-127.0.0.1:80", "tcp:",
    };
    for (const char *entry : malformed)
        QTest::newRow(entry) << entry << "refused";
}

void TestHostCheck::tcpTargets()
{
    QFETCH(QString, entry);
    QFETCH(QString, outcome);

    // listen() without a port lets the system pick a free one, so test runs side by side do not
    // collide.
    QTcpServer server4;
    QVERIFY(server4.listen(QHostAddress::LocalHost));
    QTcpServer server6;
    // The IPv6 server is opened only for the row that uses it, so a machine without ::1 skips that
    // row alone.
    if (entry.contains(QLatin1String("%6")) && !server6.listen(QHostAddress::LocalHostIPv6))
        QSKIP("no IPv6 loopback here");
    // Listening and closing again yields a port number that was free a moment ago. It differs from
    // the port of server4, which is still open.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 closedPort = closed.serverPort();
    closed.close();
    entry.replace(QLatin1String("%4"), QString::number(server4.serverPort()));
    entry.replace(QLatin1String("%6"), QString::number(server6.serverPort()));
    entry.replace(QLatin1String("%c"), QString::number(closedPort));

    HostCheck check(platform);
    check.setTargets(entry);
    check.setReplyWaitMs(1000);
    QSignalSpy spy(&check, &HostCheck::finished);
    check.start();
    // This holds for refused entries too: their verdict is known at once but still arrives through
    // the event loop.
    QCOMPARE(spy.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 5000);
    QCOMPARE(outcomeNames(resultsOf(spy)), QStringList{outcome});
    QCOMPARE(spy.at(0).at(0).toBool(), outcome == QLatin1String("answered"));
    QVERIFY(pingedAddresses().isEmpty()); // a TCP entry never reaches ping
}

void TestHostCheck::slowPing_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("outcome");
    // Set 100 ms below the expected time, 700 ms for the late answer and 1200 ms for the kill, to
    // allow for timers that fire a little early.
    QTest::addColumn<int>("minMs");

    // With a 200 ms reply wait ping gets 1200 ms in all.
    QTest::newRow("answers late, within the grace") << "127.0.0.7"
                                                    << "answered" << 600;
    QTest::newRow("never ends: killed") << "127.0.0.5"
                                        << "no answer" << 1100;
}

// Shows that a slow ping holds up neither start() nor the event loop, and that the check gives up
// on it at the deadline.
void TestHostCheck::slowPing()
{
    QFETCH(QString, address);
    QFETCH(QString, outcome);
    QFETCH(int, minMs);

    HostCheck check(platform);
    check.setTargets(address);
    check.setReplyWaitMs(200);
    QSignalSpy spy(&check, &HostCheck::finished);
    // Counts the fires of an unrelated timer. They can only add up if the check returns to the
    // event loop while ping is running.
    int timerFires = 0;
    QTimer keepsServing;
    connect(&keepsServing, &QTimer::timeout, this, [&timerFires] { ++timerFires; });
    keepsServing.start(10);

    QElapsedTimer clock;
    clock.start();
    check.start();
    const qint64 startMs = clock.elapsed();
    // Far below the 1200 ms a waiting start() would take, far above the
    // preemption a loaded machine adds.
    QVERIFY2(startMs < 500, qPrintable(QStringLiteral("start() took %1 ms").arg(startMs)));
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 5000);
    const qint64 tookMs = clock.elapsed();
    QVERIFY2(tookMs >= minMs && tookMs < 4000,
             qPrintable(QStringLiteral("the check took %1 ms").arg(tookMs)));
    // The event loop went on while ping ran: at 10 ms a tick, well over 20.
    QVERIFY2(timerFires >= 20, qPrintable(QStringLiteral("%1 timer ticks").arg(timerFires)));
    QCOMPARE(outcomeNames(resultsOf(spy)), QStringList{outcome});
    // The time reported for the target has to cover the wait as well, not just the time measured
    // around the check.
    QVERIFY(resultsOf(spy).at(0).elapsedMs >= minMs);

    // A ping cut short is gone, not left running.
    const QList<qint64> pids = stubRuns().keys();
    QCOMPARE(pids.size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(processGone(pids.first()), 2000);
}

void TestHostCheck::abandon_data()
{
    QTest::addColumn<QString>("targets");
    QTest::addColumn<QString>("how"); // abandon, restart or destroy

    const QString hanging = QStringLiteral("127.0.0.5,127.0.0.6");
    QTest::newRow("abandon()") << hanging << "abandon";
    QTest::newRow("start() again") << hanging << "restart";
    QTest::newRow("destroyed") << hanging << "destroy";
    // The refused entry settles the verdict inside start(), but the signal is still pending.
    // abandon() must keep it from being delivered.
    QTest::newRow("abandon() before a verdict already due") << "-f"
                                                            << "abandon";
}

void TestHostCheck::abandon()
{
    QFETCH(QString, targets);
    QFETCH(QString, how);

    // Held by pointer so that the "destroy" row can delete the check while its pings hang. The spy
    // stays usable and keeps its count.
    auto check = std::make_unique<HostCheck>(platform);
    check->setTargets(targets);
    check->setReplyWaitMs(200);
    QSignalSpy spy(check.get(), &HostCheck::finished);
    DebugCapture debug;
    QElapsedTimer sinceStart;
    sinceStart.start();
    check->start();
    // Both stubs must have noted their ids before the check is dropped, or firstPids would miss a
    // process that has to be gone later. The "-f" row starts no ping and has nothing to wait for.
    if (targets.contains(QLatin1String("127.0.0.5")))
        QTRY_COMPARE_WITH_TIMEOUT(stubRuns().size(), 2, 3000);
    const QList<qint64> firstPids = stubRuns().keys();

    if (how == QLatin1String("abandon")) {
        QElapsedTimer clock;
        clock.start();
        const Results results = check->abandon();
        QVERIFY2(clock.elapsed() < 500,
                 qPrintable(QStringLiteral("abandon() took %1 ms").arg(clock.elapsed())));
        QVERIFY(!check->isRunning());
        QStringList expected;
        // Entries still running come back as no answer and refused ones stay refused: the hanging
        // pair gives two times "no answer", "-f" gives "refused".
        for (const QString &entry : targets.split(QLatin1Char(',')))
            expected << (HostCheck::isSafeAddress(entry) ? "no answer" : "refused");
        QCOMPARE(outcomeNames(results), expected);
        QCOMPARE(debug.messages(), QStringList{dead});
        QVERIFY(check->abandon().isEmpty()); // nothing left to abandon
        // Still a single message: abandoning an idle check logs nothing.
        QCOMPARE(debug.messages(), QStringList{dead});
    } else if (how == QLatin1String("restart")) {
        // Starting again while running drops the first check, which logs its failure at once but
        // emits no signal.
        check->start();
        QVERIFY(check->isRunning());
        QCOMPARE(debug.messages(), QStringList{dead});
    } else {
        check.reset();
    }

    for (const qint64 pid : firstPids)
        QTRY_VERIFY_WITH_TIMEOUT(processGone(pid), 2000);
    if (how == QLatin1String("restart")) {
        // Only the new check reports, after its own kill deadline.
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 5000);
        QCOMPARE(outcomeNames(resultsOf(spy)), QStringList({"no answer", "no answer"}));
        QCOMPARE(debug.messages(), QStringList({dead, dead}));
    }
    // Past every deadline of the abandoned check (its kill, 1200 ms after its
    // start): it stayed silent.
    QTest::qWait(int(qMax<qint64>(0, 1500 - sinceStart.elapsed())));
    // The restarted check accounts for the one signal. Abandoned and destroyed checks must never
    // emit.
    QCOMPARE(spy.count(), how == QLatin1String("restart") ? 1 : 0);
}

// The wait is given in milliseconds but passed to ping in seconds with a decimal point, so 50
// becomes "0.05" and 1234 becomes "1.234". An empty locale column leaves the default locale alone.
void TestHostCheck::pingArguments_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("waitMs");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("args");

    QTest::newRow("200 ms") << "127.0.0.1" << 200 << ""
                            << QStringList{"-c", "1", "-W", "0.2", "127.0.0.1"};
    QTest::newRow("address trimmed")
        << "  ::1 " << 50 << "" << QStringList{"-c", "1", "-W", "0.05", "::1"};
    QTest::newRow("1500 ms under a decimal-comma locale")
        << "localhost" << 1500 << "de_DE" << QStringList{"-c", "1", "-W", "1.5", "localhost"};
    QTest::newRow("1234 ms under a decimal-comma locale")
        << "localhost" << 1234 << "de_DE" << QStringList{"-c", "1", "-W", "1.234", "localhost"};
    // A wait of 0 is raised to the smallest step, 1 ms, instead of being passed on as 0.
    QTest::newRow("no wait is never 'no limit'")
        << "127.0.0.1" << 0 << "" << QStringList{"-c", "1", "-W", "0.001", "127.0.0.1"};
}

void TestHostCheck::pingArguments()
{
    QFETCH(QString, address);
    QFETCH(int, waitMs);
    QFETCH(QString, locale);
    QFETCH(QStringList, args);

    // Must come before the check runs, as the arguments have to ignore the default locale.
    // cleanup() sets the old one again.
    if (!locale.isEmpty())
        QLocale::setDefault(QLocale(locale));
    HostCheck check(platform);
    check.setTargets(address);
    check.setReplyWaitMs(waitMs);
    QSignalSpy spy(&check, &HostCheck::finished);
    check.start();
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 5000);
    const QList<QStringList> runs = stubRuns().values();
    // Comparing the full list also proves that ping ran exactly once. The outcome is not looked
    // at: the stub stays silent for ::1.
    QCOMPARE(runs, QList<QStringList>{args});
}

// Ping is run as the platform the check was given spells it.
void TestHostCheck::pingArgumentsAreThePlatforms()
{
    // Declared ahead of the check so that it outlives it.
    TestPlatform other;
    other.ping = [](int replyWaitMs, const QString &address) {
        return QStringList{QStringLiteral("-n"), QStringLiteral("1"), QStringLiteral("-w"),
                           QString::number(replyWaitMs), address.trimmed()};
    };
    HostCheck check(other);
    check.setTargets(QStringLiteral(" 127.0.0.1"));
    check.setReplyWaitMs(300);
    QSignalSpy spy(&check, &HostCheck::finished);
    check.start();
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 5000);
    QCOMPARE(stubRuns().values(),
             QList<QStringList>{QStringList({"-n", "1", "-w", "300", "127.0.0.1"})});
}

void TestHostCheck::describeAndSummary()
{
    // The fields are the address, the outcome and the elapsed milliseconds. The sample mixes all
    // outcomes and includes an empty address, which has to be printed visibly.
    const Results results{{"192.0.2.1", Outcome::Answered, 12},
                          {"127.0.0.2", Outcome::NoAnswer, 1200},
                          {"-f", Outcome::Refused, 0},
                          {"tcp:127.0.0.1:9", Outcome::NoAnswer, 3},
                          {"", Outcome::Refused, 0}};
    QStringList described;
    for (const HostCheck::TargetResult &result : results)
        described << HostCheck::describe(result);
    // Only an answer shows its time; the 1200 ms of the silent target is left out.
    QCOMPARE(described, QStringList({"192.0.2.1: answered in 12 ms", "127.0.0.2: no answer",
                                     "-f: refused entry", "tcp:127.0.0.1:9: no answer",
                                     "(empty): refused entry"}));
    // Groups the failures by outcome, each group in list order, and leaves out the target that
    // answered.
    QCOMPARE(HostCheck::failureSummary(results),
             QStringLiteral("no answer from 127.0.0.2, tcp:127.0.0.1:9; refused -f, (empty)"));
    QCOMPARE(HostCheck::failureSummary(results.mid(1, 1)),
             QStringLiteral("no answer from 127.0.0.2"));
    // With no failure the summary is empty.
    QCOMPARE(HostCheck::failureSummary(results.mid(0, 1)), QString());
}

// The calling thread's longest stall while checks against hanging programs
// come and go: start() itself, abandon() (kills), and the longest stretch
// between two fires of a 1 ms timer across whole checks, launches, kills at
// the deadline and reaping included. Each is taken as wall time and as the
// thread's own CPU time: on a loaded machine the wall figure mostly shows
// other processes running.
void TestHostCheck::stallWhileHanging()
{
    HostCheck check(platform);
    check.setTargets(QStringLiteral("127.0.0.5,127.0.0.6,127.0.0.5"));
    check.setReplyWaitMs(200);
    QSignalSpy spy(&check, &HostCheck::finished);

    // Holds the largest values seen so far. The two may come from different moments, since
    // takeMax() raises each on its own.
    struct Stall {
        qint64 wallNs = 0;
        qint64 cpuNs = 0;
    };
    // Counts only the time the calling thread spent on a processor, so waiting and other processes
    // do not add to it.
    const auto threadCpuNs = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    };
    Stall startStall, abandonStall, gap;
    QElapsedTimer wall;
    qint64 cpuMark = 0;
    const auto mark = [&] {
        wall.start();
        cpuMark = threadCpuNs();
    };
    const auto takeMax = [&](Stall &stall) {
        stall.wallNs = qMax(stall.wallNs, wall.nsecsElapsed());
        stall.cpuNs = qMax(stall.cpuNs, threadCpuNs() - cpuMark);
    };
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    // Every fire measures the stretch since the previous mark and begins the next one, so anything
    // blocking the loop shows up as a long gap.
    connect(&ticker, &QTimer::timeout, this, [&] {
        takeMax(gap);
        mark();
    });

    // Only the loop runs while the ticker measures: no test code in between.
    const auto serveFor = [](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    };
    const int rounds = 4;
    for (int round = 0; round < rounds; ++round) {
        mark();
        check.start();
        takeMax(startStall);
        // Marks afresh before the ticker starts, otherwise the first gap would include start(),
        // which is measured separately.
        mark();
        ticker.start(1);
        // Every other round is abandoned halfway, the rest run to the kill
        // (200 ms + 1 s) and the reaping after it.
        if (round % 2 == 1) {
            serveFor(500);
            ticker.stop();
            // With the ticker stopped and a new mark taken, abandon() is charged to its own figure
            // and not to the gap.
            mark();
            check.abandon();
            takeMax(abandonStall);
            mark();
            ticker.start(1);
            serveFor(300);
        } else {
            serveFor(1600);
        }
        ticker.stop();
        QVERIFY(!check.isRunning());
        // Run files pile up over the rounds, so this covers the processes of earlier rounds too.
        const QList<qint64> pids = stubRuns().keys();
        for (const qint64 pid : pids)
            QTRY_VERIFY_WITH_TIMEOUT(processGone(pid), 2000);
    }
    // Rounds 0 and 2 run to their deadline and report; rounds 1 and 3 are abandoned and stay
    // silent, which makes 2 signals out of 4 rounds.
    QCOMPARE(spy.count(), rounds / 2);

    const double ms = 1e6;
    qInfo("longest stall, wall (thread CPU) ms: start() %.2f (%.2f), abandon() %.2f (%.2f), "
          "between 1 ms timer fires %.2f (%.2f); 3 hanging pings a check, %d checks",
          startStall.wallNs / ms, startStall.cpuNs / ms, abandonStall.wallNs / ms,
          abandonStall.cpuNs / ms, gap.wallNs / ms, gap.cpuNs / ms, rounds);
    // Wall time on a shared machine is mostly other processes running: its
    // bounds only tell a stall from a wait for a program (1200 ms here). The
    // thread's own CPU time is the tight measure.
    QVERIFY(startStall.wallNs < 500 * 1000000LL);
    QVERIFY(abandonStall.wallNs < 500 * 1000000LL);
    // Must stay below the 1200 ms that waiting for a hanging ping would take, or such a wait would
    // pass unnoticed.
    QVERIFY(gap.wallNs < 800 * 1000000LL);
    QVERIFY(startStall.cpuNs < 20 * 1000000LL);
    QVERIFY(abandonStall.cpuNs < 20 * 1000000LL);
    QVERIFY(gap.cpuNs < 20 * 1000000LL);
}

namespace
{
// The programs this process has started that still exist, zombies included.
int childCount()
{
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    // The kernel lists children per thread, as process ids separated by blanks, so the lists of
    // all threads are added up.
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(tasks.filePath(task + QStringLiteral("/children")));
        if (children.open(QIODevice::ReadOnly))
            count += QString::fromLatin1(children.readAll()).split(' ', Qt::SkipEmptyParts).size();
    }
    return count;
}
} // namespace

// A thousand targets that all answer: the first 16 are checked, a few at a
// time, and the check ends well inside one tick.
void TestHostCheck::longListIsBounded()
{
    if (!QFile::exists(QStringLiteral("/proc/self/task/%1/children").arg(::getpid())))
        QSKIP("the kernel does not list a task's children");
    QStringList targets;
    for (int i = 0; i < 1000; ++i)
        targets << QStringLiteral("127.0.0.8");
    // The text must match exactly: QtTest also fails the test if the announced warning does not
    // appear.
    QTest::ignoreMessage(QtWarningMsg, "1000 ping targets given; only the first 16 are checked");
    HostCheck check(platform);
    check.setTargets(targets.join(QLatin1Char(',')));
    check.setReplyWaitMs(200);
    QSignalSpy spy(&check, &HostCheck::finished);
    int mostChildren = 0;
    // Samples every 5 ms while each stub sleeps 200 ms, so running programs are seen many times
    // over.
    QTimer sampler;
    connect(&sampler, &QTimer::timeout, this,
            [&mostChildren] { mostChildren = qMax(mostChildren, childCount()); });
    sampler.start(5);

    QElapsedTimer clock;
    clock.start();
    check.start();
    // This limit also proves that pings overlap: 16 runs of 0.2 s one after another would need 3.2
    // s.
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 3000);
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(spy.at(0).at(0).toBool());
    QStringList answered;
    for (int i = 0; i < HostCheck::maxTargets; ++i)
        answered << QStringLiteral("answered");
    QCOMPARE(outcomeNames(resultsOf(spy)), answered);
    // One run for each checked target, though all have the same address: duplicates are not
    // merged, and entries past the limit start nothing.
    QCOMPARE(stubRuns().size(), HostCheck::maxTargets);
    QVERIFY2(mostChildren >= 1 && mostChildren <= HostProbeRunner::maxRunning,
             qPrintable(QStringLiteral("%1 programs at once").arg(mostChildren)));
}

void TestHostCheck::realPingToLoopback()
{
    // Takes the stub off PATH again, so that the machine's own ping is found.
    qputenv("PATH", systemPath);
    const QString ping = QStandardPaths::findExecutable(QStringLiteral("ping"));
    if (ping.isEmpty())
        QSKIP("no ping program on this machine");
    // Tries ping directly first. Where it is missing, blocked or gets no reply, the test is
    // skipped, so a later failure points to the check and not to the machine.
    QProcess probe;
    probe.start(ping, {"-c", "1", "-W", "1", "127.0.0.1"});
    if (!probe.waitForFinished(5000) || probe.exitStatus() != QProcess::NormalExit ||
        probe.exitCode() != 0)
        QSKIP("ping to 127.0.0.1 is not permitted here");

    HostCheck check(platform);
    check.setTargets(QStringLiteral("127.0.0.1"));
    check.setReplyWaitMs(1000);
    QSignalSpy spy(&check, &HostCheck::finished);
    check.start();
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 5000);
    QVERIFY(spy.at(0).at(0).toBool());
}

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
TARVELLE_CORE_TEST_MAIN(TestHostCheck)
#include "tst_hostcheck.moc"
