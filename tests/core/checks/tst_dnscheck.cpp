/*
 * Runs a dns check end to end and compares its outcome and evidence with what a private dnsmasq
 * was told to answer. One dnsmasq serves all rows: initTestCase() starts it, or skips the tests,
 * and cleanupTestCase() ends it. Each row parses a spec, creates a check from it, runs it on the
 * shared thread pool and waits for its ran signal. The silent row suspends dnsmasq with SIGSTOP
 * for the length of the lookup and must resume it, since the process is shared.
 */
#include "core/checks/check.h"
#include "core/checks/checkconfig.h"
#include "coretestmain.h"
#include "testplatform.h"

#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QThreadPool>

#include <csignal>

// The dns check through the system's resolver, against Debian's dnsmasq on
// 127.0.0.1 in a network namespace of the test's own (dns-namespace.sh, in
// which /etc/resolv.conf names it): a name it knows, one it does not, and a
// resolver that has stopped answering.
class TestDnsCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void resolvesThroughTheSystemsResolver_data();
    void resolvesThroughTheSystemsResolver();

private:
    QProcess dnsmasq;
    // A member, so it outlives each row's check: a lookup can go on after the check has given its
    // verdict.
    QThreadPool pool;
};

void TestDnsCheck::initTestCase()
{
    // Elsewhere port 53 and /etc/resolv.conf would be the machine's own.
    if (qEnvironmentVariable("TARVELLE_IN_DNS_NAMESPACE") != QLatin1String("1"))
        QSKIP("runs only in its namespace (dns-namespace.sh)");
    QString program = QStandardPaths::findExecutable(QStringLiteral("dnsmasq"));
    // findExecutable() searches PATH, which for an ordinary user may lack /usr/sbin.
    if (program.isEmpty())
        program = QStandardPaths::findExecutable(QStringLiteral("dnsmasq"),
                                                 {QStringLiteral("/usr/sbin")});
    if (program.isEmpty())
        QSKIP("dnsmasq is not installed (Debian: dnsmasq-base)");
    dnsmasq.setProcessChannelMode(QProcess::ForwardedChannels);
    // With --no-resolv there is no upstream server, and --local keeps names under test from being
    // forwarded, so gone.tarvelle.test is denied at once instead of timing out.
    dnsmasq.start(program, {QStringLiteral("--keep-in-foreground"), QStringLiteral("--no-daemon"),
                            QStringLiteral("--listen-address=127.0.0.1"),
                            QStringLiteral("--bind-interfaces"), QStringLiteral("--port=53"),
                            QStringLiteral("--no-resolv"), QStringLiteral("--no-hosts"),
                            QStringLiteral("--user=root"), QStringLiteral("--pid-file"),
                            QStringLiteral("--local=/test/"),
                            QStringLiteral("--address=/app.tarvelle.test/192.0.2.7"),
                            QStringLiteral("--log-facility=-")});
    QVERIFY(dnsmasq.waitForStarted());
    QTest::qWait(300); // its socket is bound once it logs; a lookup retries anyway
}

void TestDnsCheck::cleanupTestCase()
{
    // With no process, processId() is 0, and kill() on 0 would signal the test's whole process
    // group. The SIGCONT is for a row that failed while dnsmasq was stopped: a stopped process
    // does not act on SIGTERM until it is resumed.
    if (dnsmasq.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(dnsmasq.processId()), SIGCONT);
    dnsmasq.terminate();
    dnsmasq.waitForFinished();
}

void TestDnsCheck::resolvesThroughTheSystemsResolver_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("evidence");

    QTest::newRow("known") << "app.tarvelle.test" << false << int(Check::Outcome::Pass)
                           << "app.tarvelle.test is 192.0.2.7";
    QTest::newRow("unknown") << "gone.tarvelle.test" << false << int(Check::Outcome::Fail)
                             << "gone.tarvelle.test does not resolve";
    // The name is one dnsmasq knows, so only its silence can fail the row; the 1 s is the spec's
    // Time_limit_s.
    QTest::newRow("resolver silent")
        << "app.tarvelle.test" << true << int(Check::Outcome::Fail) << "no result within 1 s";
}

void TestDnsCheck::resolvesThroughTheSystemsResolver()
{
    QFETCH(QString, name);
    QFETCH(bool, stopped);
    QFETCH(int, outcome);
    QFETCH(QString, evidence);
    TestPlatform platform;
    CheckConfig::Spec spec;
    QStringList problems;
    QVERIFY(CheckConfig::parse(QStringLiteral("resolver"),
                               {{QStringLiteral("Kind"), QStringLiteral("dns")},
                                {QStringLiteral("Name"), name},
                                {QStringLiteral("Time_limit_s"), 1}},
                               &platform, &spec, &problems));
    std::unique_ptr<Check> check(CheckConfig::create(spec));
    if (stopped)
        QCOMPARE(::kill(pid_t(dnsmasq.processId()), SIGSTOP), 0);
    QSignalSpy ran(check.get(), &Check::ran);
    check->run(&pool);
    QVERIFY(ran.wait(20000));
    if (stopped) {
        pool.waitForDone(); // the lookup's own end, after the verdict
        QCOMPARE(::kill(pid_t(dnsmasq.processId()), SIGCONT), 0);
    }
    // Compared only after dnsmasq is resumed, so a mismatch here does not leave it stopped. The
    // evidence goes first because its failure message shows what the check said.
    QVERIFY2(check->evidence().startsWith(evidence), qPrintable(check->evidence()));
    QCOMPARE(int(check->lastOutcome()), outcome);
}

TARVELLE_CORE_TEST_MAIN(TestDnsCheck)
#include "tst_dnscheck.moc"
