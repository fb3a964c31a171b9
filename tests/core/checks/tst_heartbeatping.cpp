/*
 * Calls Heartbeat::tick() directly and watches what follows from three sides: the heartbeat's
 * signals, the requests that reach a PtyBoard, and the processes a shell script named ping leaves
 * behind. init() builds everything afresh for each test, with the script's directory first on
 * PATH, and cleanup() takes it down in reverse. The script notes its process id as a file name,
 * which is how tests learn that a ping has started and later that it is gone. Most waits poll with
 * a deadline; the fixed ones give a late, unwanted signal time to appear.
 */
#include "core/board/boardlink.h"
#include "core/checks/check.h"
#include "core/checks/checkset.h"
#include "core/heartbeat/heartbeat.h"
#include "coretestmain.h"
#include "debugcapture.h"
#include "ptyboard.h"
#include "testplatform.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>

#include <csignal>
#include <memory>
#include <sys/types.h>

namespace
{
// The debug messages expected for a tick's ping verdict, compared whole and in order with what
// DebugCapture collected.
const QString alive = QStringLiteral("it's alive");
const QString dead = QStringLiteral("it's dead");
const QString hanging = QStringLiteral("127.0.0.5");

// Reads Linux's /proc. An ended child keeps its entry there until its parent has reaped it, so
// true means both ended and reaped.
bool processGone(qint64 pid)
{
    return !QFile::exists(QStringLiteral("/proc/%1").arg(pid));
}
} // namespace

// The heartbeat's ping step against a stand-in ping: a tick only starts the
// check, and the verdict, or the lack of one by the next tick, decides the
// tick's heartbeat.
class TestHeartbeatPing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void hangingPingLeavesLoopServing();
    void unfinishedCheckCountsAsNoAnswerAtNextTick_data();
    void unfinishedCheckCountsAsNoAnswerAtNextTick();
    void stopDropsCheckQuietly();
    void hostsAndOtherChecksJudgedTogether_data();
    void hostsAndOtherChecksJudgedTogether();

private:
    // Each run notes its process id; 127.0.0.1 answers, 127.0.0.5 hangs,
    // anything else stays silent.
    void installStub();
    QList<qint64> stubPids() const;
    // Requests the board got, up to a marker sent now.
    QList<QByteArray> flush();

    QByteArray systemPath;
    // Declared before the link and the heartbeat, which are built with it, so it is destroyed
    // after them.
    TestPlatform platform;
    std::unique_ptr<QTemporaryDir> stubDir;
    std::unique_ptr<PtyBoard> board;
    std::unique_ptr<BoardLink> link;
    std::unique_ptr<Heartbeat> heartbeat;
};

void TestHeartbeatPing::initTestCase()
{
    // Read once, before init() changes PATH, so each test puts its directory in front of the
    // original value and not of the last test's.
    systemPath = qgetenv("PATH");
}

void TestHeartbeatPing::init()
{
    // A new directory for each test, so run.* files of an earlier test are not counted in this
    // one.
    stubDir = std::make_unique<QTemporaryDir>();
    QVERIFY(stubDir->isValid());
    installStub();
    // The system's directories stay on PATH behind the script's own, because the script needs
    // sleep from them.
    qputenv("PATH", stubDir->path().toLocal8Bit() + ':' + systemPath);
    board = std::make_unique<PtyBoard>();
    QVERIFY(board->isValid());
    link = std::make_unique<BoardLink>(platform);
    link->setPort(board->portName());
    heartbeat = std::make_unique<Heartbeat>(link.get(), platform);
}

void TestHeartbeatPing::cleanup()
{
    // Users go before what they use: the heartbeat holds a pointer to the link, and the link has
    // the board's port open or set.
    heartbeat.reset();
    link.reset();
    board.reset();
    qputenv("PATH", systemPath);
    // Stubs that outlived a failed test are ended by the ids they noted.
    const QList<qint64> pids = stubPids();
    for (const qint64 pid : pids) {
        if (!processGone(pid))
            ::kill(pid_t(pid), SIGKILL);
    }
    // Last, because stubPids() reads the process ids from this directory.
    stubDir.reset();
}

void TestHeartbeatPing::installStub()
{
    QFile stub(stubDir->filePath(QStringLiteral("ping")));
    QVERIFY(stub.open(QIODevice::WriteOnly));
    const QString script = QStringLiteral("#!/bin/sh\n"
                                          ": > '%1/run.'$$\n"
                                          "for address; do :; done\n"
                                          "case \"$address\" in\n"
                                          "127.0.0.1) exit 0 ;;\n"
                                          "127.0.0.5) exec sleep 30 ;;\n"
                                          "*) exit 1 ;;\n"
                                          "esac\n")
                               .arg(stubDir->path());
    stub.write(script.toLocal8Bit());
    // Closed before its first run: the text may still be buffered until then, and Linux refuses to
    // execute a file that is open for writing.
    stub.close();
    QVERIFY(stub.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                QFileDevice::ExeOwner));
}

QList<qint64> TestHeartbeatPing::stubPids() const
{
    QList<qint64> pids;
    if (!stubDir)
        return pids;
    const QStringList names = QDir(stubDir->path()).entryList({QStringLiteral("run.*")});
    // The id is what follows the last dot: run.4242 gives 4242. Names are not in order of start,
    // so callers take first() only once they know there is a single one.
    for (const QString &name : names)
        pids << name.section(QLatin1Char('.'), -1).toLongLong();
    return pids;
}

// Requests reach the board in the order sent, so once the marker is there, so is whatever went
// before it. The marker is dropped from the result and the board cleared, so a second call would
// return only newer requests. On a timeout the returned text matches no expected list, which fails
// the caller's comparison.
QList<QByteArray> TestHeartbeatPing::flush()
{
    // Channel 9 is no channel of the board's: the request only marks the point.
    link->send(BoardRequest::set(9));
    if (!QTest::qWaitFor([&] { return board->requestBytes().contains("~S9"); }, 5000))
        return {"<marker never arrived>"};
    QList<QByteArray> got = board->requestBytes();
    got.removeLast();
    board->clear();
    return got;
}

void TestHeartbeatPing::hangingPingLeavesLoopServing()
{
    heartbeat->setPingSetup({true, hanging, 200});
    QSignalSpy sent(heartbeat.get(), &Heartbeat::heartbeatSent);
    QSignalSpy withheld(heartbeat.get(), &Heartbeat::heartbeatWithheld);
    QSignalSpy checked(heartbeat.get(), &Heartbeat::checkFinished);
    // Counts how often the event loop gets round to a 10 ms timer; a tick that blocked until ping
    // ended would hold the count near zero.
    int timerFires = 0;
    QTimer keepsServing;
    connect(&keepsServing, &QTimer::timeout, this, [&timerFires] { ++timerFires; });
    keepsServing.start(10);
    DebugCapture debug;

    QElapsedTimer clock;
    clock.start();
    heartbeat->tick();
    const qint64 tickMs = clock.elapsed();
    // Far below the 1200 ms ping is given, far above a loaded machine's hiccups.
    QVERIFY2(tickMs < 500, qPrintable(QStringLiteral("the tick took %1 ms").arg(tickMs)));
    QVERIFY(heartbeat->isChecking());
    // The tick has only started the check, so it has neither sent nor withheld yet.
    QCOMPARE(withheld.count() + sent.count(), 0);

    // Killed at 200 ms + 1 s: the tick's heartbeat is withheld then.
    QTRY_COMPARE_WITH_TIMEOUT(withheld.count(), 1, 5000);
    const qint64 verdictMs = clock.elapsed();
    // The lower bound is 100 ms under the 1200 ms deadline, and shows that the ping was given its
    // time rather than dropped early.
    QVERIFY2(verdictMs >= 1100 && verdictMs < 4000, qPrintable(QString::number(verdictMs)));
    QCOMPARE(withheld.at(0).at(0).toString(), QStringLiteral("no answer from 127.0.0.5"));
    QCOMPARE(checked.count(), 1);
    const auto results = checked.at(0).at(0).value<QVector<HostCheck::TargetResult>>();
    QCOMPARE(results.size(), 1);
    QCOMPARE(HostCheck::describe(results.at(0)), QStringLiteral("127.0.0.5: no answer"));
    // The event loop went on meanwhile: at 10 ms a fire, well over 20.
    QVERIFY2(timerFires >= 20, qPrintable(QStringLiteral("%1 timer fires").arg(timerFires)));
    QCOMPARE(sent.count(), 0);
    // Withholding is seen at the board too: nothing came before the marker.
    QCOMPARE(flush(), QList<QByteArray>());
    QCOMPARE(debug.messages(), QStringList{dead});
    const QList<qint64> pids = stubPids();
    QCOMPARE(pids.size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(processGone(pids.first()), 2000);
}

void TestHeartbeatPing::unfinishedCheckCountsAsNoAnswerAtNextTick_data()
{
    QTest::addColumn<bool>("nextPingMode");
    QTest::addColumn<QStringList>("verdicts");

    // A tick without ping mode logs no verdict of its own, so the only message is the one for the
    // abandoned check.
    QTest::newRow("next tick without ping mode sends at once") << false << QStringList{dead};
    QTest::newRow("next tick checks afresh") << true << QStringList{dead, alive};
}

void TestHeartbeatPing::unfinishedCheckCountsAsNoAnswerAtNextTick()
{
    QFETCH(bool, nextPingMode);
    QFETCH(QStringList, verdicts);

    // A long wait: the check would run 6 s, far longer than the test lets it.
    heartbeat->setPingSetup({true, hanging, 5000});
    QSignalSpy sent(heartbeat.get(), &Heartbeat::heartbeatSent);
    QSignalSpy withheld(heartbeat.get(), &Heartbeat::heartbeatWithheld);
    QSignalSpy checked(heartbeat.get(), &Heartbeat::checkFinished);
    DebugCapture debug;
    heartbeat->tick();
    // The script must have noted its id before the next tick abandons it, or there would be no
    // process to follow to its end.
    QTRY_COMPARE_WITH_TIMEOUT(stubPids().size(), 1, 2000);
    const qint64 firstPid = stubPids().first();
    QCOMPARE(withheld.count() + sent.count(), 0);

    heartbeat->setPingSetup({nextPingMode, QStringLiteral("127.0.0.1"), 1500});
    heartbeat->tick();
    // The first tick's verdict comes as the next tick begins, before its own.
    QCOMPARE(withheld.count(), 1);
    QCOMPARE(withheld.at(0).at(0).toString(), QStringLiteral("no answer from 127.0.0.5"));
    QCOMPARE(checked.count(), 1);
    QCOMPARE(checked.at(0).at(0).value<QVector<HostCheck::TargetResult>>().at(0).outcome,
             HostCheck::Outcome::NoAnswer);
    // Without ping mode the heartbeat is sent inside tick() itself; with it, the sending waits for
    // the script's answer, which the next line allows for.
    QCOMPARE(sent.count(), nextPingMode ? 0 : 1);
    QTRY_COMPARE_WITH_TIMEOUT(sent.count(), 1, 5000);
    QCOMPARE(withheld.count(), 1);
    // Two ticks, but a single feed: the first tick's heartbeat was withheld.
    QCOMPARE(flush(), QList<QByteArray>{"~U"});
    QCOMPARE(debug.messages(), verdicts);
    // The abandoned ping is killed, and its end reports nothing.
    QTRY_VERIFY_WITH_TIMEOUT(processGone(firstPid), 2000);
    QTest::qWait(200);
    // One withheld and one sent: the killed ping's end has added neither.
    QCOMPARE(withheld.count() + sent.count(), 2);
    QVERIFY(!heartbeat->isChecking());
}

void TestHeartbeatPing::stopDropsCheckQuietly()
{
    heartbeat->setPingSetup({true, hanging, 200});
    QSignalSpy sent(heartbeat.get(), &Heartbeat::heartbeatSent);
    QSignalSpy withheld(heartbeat.get(), &Heartbeat::heartbeatWithheld);
    heartbeat->tick();
    // Stopping is tried on a ping that is really running, so that its end below is the work of
    // stop().
    QTRY_COMPARE_WITH_TIMEOUT(stubPids().size(), 1, 2000);
    heartbeat->stop();
    QVERIFY(!heartbeat->isChecking());
    QTRY_VERIFY_WITH_TIMEOUT(processGone(stubPids().first()), 2000);
    // Past the kill deadline the check would have had.
    QTest::qWait(1300);
    QCOMPARE(withheld.count() + sent.count(), 0);
    QCOMPARE(flush(), QList<QByteArray>());
}

// A tick feeds only when the hosts answer and no withholding check fails;
// the hosts' words come first, the checks' after them. The ping check
// records the tick's outcome; a check that only reports never withholds.
void TestHeartbeatPing::hostsAndOtherChecksJudgedTogether_data()
{
    QTest::addColumn<QString>("hosts");
    QTest::addColumn<QString>("action"); // of a file check that fails
    QTest::addColumn<QString>("why");    // empty: fed

    QTest::newRow("hosts answer, no other check") << "127.0.0.1"
                                                  << ""
                                                  << "";
    // The reasons are prefixes: after "app (file) " comes the check's own evidence, which the rows
    // leave open.
    QTest::newRow("hosts answer, a check fails") << "127.0.0.1"
                                                 << "withhold"
                                                 << "app (file) ";
    QTest::newRow("hosts answer, a report-only check fails") << "127.0.0.1"
                                                             << "report"
                                                             << "";
    QTest::newRow("both fail") << "127.0.0.9"
                               << "withhold"
                               << "no answer from 127.0.0.9; app (file) ";
    QTest::newRow("no ping mode, a check fails") << ""
                                                 << "withhold"
                                                 << "app (file) ";
}

void TestHeartbeatPing::hostsAndOtherChecksJudgedTogether()
{
    QFETCH(QString, hosts);
    QFETCH(QString, action);
    QFETCH(QString, why);
    CheckSet checks;
    heartbeat->setCheckSet(&checks);
    if (!action.isEmpty()) {
        CheckConfig::Spec spec;
        QStringList problems;
        QVERIFY(
            CheckConfig::parse(QStringLiteral("app"),
                               {{QStringLiteral("Kind"), QStringLiteral("file")},
                                {QStringLiteral("Action"), action},
                                {QStringLiteral("Path"), stubDir->filePath(QStringLiteral("gone"))},
                                {QStringLiteral("Failures"), 1},
                                {QStringLiteral("Runs"), 1}},
                               &platform, &spec, &problems));
        checks.setSpecs({spec});
        checks.start();
        // The tick must find a verdict already reached; before the first run has ended there would
        // be no failure to withhold for.
        QTRY_COMPARE_WITH_TIMEOUT(checks.find(QStringLiteral("app"))->verdict(),
                                  Check::Verdict::Failing, 5000);
    }
    // The set gets a ping check only in rows with hosts, which is why ping() is asked for under
    // the same condition below.
    if (!hosts.isEmpty())
        checks.setPing(QStringLiteral("ping"));
    heartbeat->setPingSetup({!hosts.isEmpty(), hosts, 200});
    QSignalSpy sent(heartbeat.get(), &Heartbeat::heartbeatSent);
    QSignalSpy withheld(heartbeat.get(), &Heartbeat::heartbeatWithheld);
    heartbeat->tick();
    // Waits for either result, so a wrong one fails at once in the comparison below instead of
    // running into the timeout.
    QTRY_COMPARE_WITH_TIMEOUT(sent.count() + withheld.count(), 1, 5000);
    if (why.isEmpty()) {
        QCOMPARE(sent.count(), 1);
    } else {
        QCOMPARE(withheld.count(), 1);
        const QString said = withheld.at(0).at(0).toString();
        QVERIFY2(said.startsWith(why), qPrintable(said));
    }
    if (!hosts.isEmpty()) {
        Check *const ping = checks.ping();
        // The ping check follows the hosts alone. In the row "hosts answer, a check fails" the
        // heartbeat is withheld, yet ping is Passing.
        QCOMPARE(ping->verdict(), hosts == QLatin1String("127.0.0.1") ? Check::Verdict::Passing
                                                                      : Check::Verdict::Failing);
        // Only the start is compared, since the time an answer took varies.
        QVERIFY2(ping->evidence().startsWith(hosts == QLatin1String("127.0.0.1")
                                                 ? QStringLiteral("127.0.0.1: answered in")
                                                 : QStringLiteral("no answer from 127.0.0.9")),
                 qPrintable(ping->evidence()));
    }
    // The set is a local and ends with this function, while the heartbeat lives on until
    // cleanup().
    heartbeat->setCheckSet(nullptr);
}

TARVELLE_CORE_TEST_MAIN(TestHeartbeatPing)
#include "tst_heartbeatping.moc"
