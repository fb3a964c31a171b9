/*
 * Runs a unit check against a scripted systemd manager and compares its outcome and the start of
 * its evidence with a table. The setup starts a private bus, points this process's system bus
 * address at it, launches the script as a child and registers two units. A row then builds a new
 * check from configuration entries and runs it on the shared thread pool. Bus, child and pool live
 * for the whole run, so the row that freezes the child has to wake it before the next one starts.
 */
#include "core/checks/check.h"
#include "core/checks/checkconfig.h"
#include "coretestmain.h"
#include "fakelogind.h"
#include "testplatform.h"

#include <QDBusMessage>
#include <QProcess>
#include <QSignalSpy>
#include <QThreadPool>

#include <csignal>
#include <memory>

// The unit check as the system's platform asks systemd over the system bus,
// here a private bus with a stand-in for systemd's manager on it
// (fake_systemd.py: LoadUnit and the unit's states, as systemd answers
// them): an active unit, a failed one, one that does not exist, a manager
// that has stopped answering, and no bus at all.
class TestUnitCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void unitStates_data();
    void unitStates();

private:
    bool setUnit(const QString &name, const QString &active, const QString &sub);
    Check::Result runOnce(const QString &unit);

    FakeLogind bus;
    QProcess systemd;
    QThreadPool pool;
};

void TestUnitCheck::initTestCase()
{
    QVERIFY(bus.startBus());
    // Before the first use of the system bus in this process: Qt reads the
    // address once.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address().toLocal8Bit());
    // Error output joins the same stream, so a traceback from the script turns up as the actual
    // value in the READY comparison below.
    systemd.setProcessChannelMode(QProcess::MergedChannels);
    systemd.start(QStringLiteral(FAKE_SYSTEMD_PYTHON),
                  {QStringLiteral(FAKE_SYSTEMD_SCRIPT), bus.address()});
    QVERIFY(systemd.waitForStarted());
    QVERIFY(systemd.waitForReadyRead(20000));
    QCOMPARE(systemd.readLine().trimmed(), QByteArray("READY"));
    QVERIFY(setUnit(QStringLiteral("app.service"), QStringLiteral("active"),
                    QStringLiteral("running")));
    QVERIFY(setUnit(QStringLiteral("broken.service"), QStringLiteral("failed"),
                    QStringLiteral("failed")));
}

void TestUnitCheck::cleanupTestCase()
{
    // A stopped process keeps SIGTERM pending until it is continued, so SIGCONT goes first; on a
    // running one it changes nothing.
    if (systemd.state() != QProcess::NotRunning) {
        ::kill(pid_t(systemd.processId()), SIGCONT);
        systemd.terminate();
        systemd.waitForFinished();
    }
    bus.stop();
}

bool TestUnitCheck::setUnit(const QString &name, const QString &active, const QString &sub)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.systemd1"), QStringLiteral("/org/freedesktop/systemd1"),
        QStringLiteral("org.tarvelle.test.FakeSystemd"), QStringLiteral("SetUnit"));
    call << name << active << sub;
    // The call blocks. An error reply and a timeout both come back as an error message, so both
    // give false.
    return bus.clientConnection(QStringLiteral("control")).call(call).type() ==
           QDBusMessage::ReplyMessage;
}

// A rejected configuration and a check that never reports both return Unknown with a text of their
// own. That text does not start with the expected evidence, so even the row that expects Unknown
// fails and prints it.
Check::Result TestUnitCheck::runOnce(const QString &unit)
{
    TestPlatform platform;
    CheckConfig::Spec spec;
    QStringList problems;
    if (!CheckConfig::parse(QStringLiteral("service"),
                            {{QStringLiteral("Kind"), QStringLiteral("unit")},
                             {QStringLiteral("Unit"), unit},
                             {QStringLiteral("Time_limit_s"), 1}},
                            &platform, &spec, &problems))
        return {Check::Outcome::Unknown, problems.join(QLatin1Char('\n'))};
    std::unique_ptr<Check> check(CheckConfig::create(spec));
    // Connected before run(), so the result cannot come before the spy listens. The wait is twenty
    // times the one-second limit set above.
    QSignalSpy ran(check.get(), &Check::ran);
    check->run(&pool);
    if (!ran.wait(20000))
        return {Check::Outcome::Unknown, QStringLiteral("NO RESULT")};
    return {check->lastOutcome(), check->evidence()};
}

void TestUnitCheck::unitStates_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("evidence");

    QTest::newRow("active") << "app.service" << false << int(Check::Outcome::Pass)
                            << "app.service is active (running), loaded";
    QTest::newRow("failed") << "broken.service" << false << int(Check::Outcome::Fail)
                            << "broken.service is failed (failed), loaded";
    // This name is never passed to setUnit(), unlike the two units above.
    QTest::newRow("no such unit") << "gone.service" << false << int(Check::Outcome::Fail)
                                  << "gone.service is inactive (dead), not-found";
    // The comparison is by prefix, so whatever follows the colon is left open.
    QTest::newRow("manager silent")
        << "app.service" << true << int(Check::Outcome::Unknown) << "app.service: ";
}

void TestUnitCheck::unitStates()
{
    QFETCH(QString, unit);
    QFETCH(bool, silent);
    QFETCH(int, outcome);
    QFETCH(QString, evidence);
    // SIGSTOP leaves the process and its bus connection in place, so a call waits for an answer
    // instead of failing at once as it would after an exit.
    if (silent)
        QCOMPARE(::kill(pid_t(systemd.processId()), SIGSTOP), 0);
    const Check::Result result = runOnce(unit);
    // Woken before the comparisons: a failing one returns from this method and would leave the
    // child frozen for later rows.
    if (silent)
        QCOMPARE(::kill(pid_t(systemd.processId()), SIGCONT), 0);
    QVERIFY2(result.evidence.startsWith(evidence), qPrintable(result.evidence));
    QCOMPARE(int(result.outcome), outcome);
}

TARVELLE_CORE_TEST_MAIN(TestUnitCheck)
#include "tst_unitcheck.moc"
