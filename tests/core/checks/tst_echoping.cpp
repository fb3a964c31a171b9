#include "core/checks/hostcheck.h"
#include "core/platform/echosocket.h"
#include "coretestmain.h"
#include "testplatform.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <QProcess>

#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <memory>

using Outcome = HostCheck::Outcome;
using Results = QVector<HostCheck::TargetResult>;

namespace
{
// A network namespace of the calling thread's own while it lives (threads
// started meanwhile, such as a check's, are in it too): loopback up, and
// 203.0.113.0/24 (for documentation) routed into loopback, where echo
// requests are dropped unanswered; no other route. Made afresh, it lets no
// group open an ICMP datagram socket (net.ipv4.ping_group_range).
class PrivateNetwork
{
public:
    PrivateNetwork()
    {
        home = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        if (home < 0 || ::unshare(CLONE_NEWNET) != 0)
            return;
        ready = QProcess::execute(QStringLiteral("ip"), {"link", "set", "lo", "up"}) == 0 &&
                QProcess::execute(QStringLiteral("ip"),
                                  {"route", "add", "203.0.113.0/24", "dev", "lo"}) == 0;
    }
    ~PrivateNetwork()
    {
        if (home >= 0) {
            ::setns(home, CLONE_NEWNET);
            ::close(home);
        }
    }
    PrivateNetwork(const PrivateNetwork &) = delete;
    PrivateNetwork &operator=(const PrivateNetwork &) = delete;

    bool ready = false;

private:
    int home = -1;
};

// What the system lets the process send: a datagram socket (its group in
// the range), a raw one (CAP_NET_RAW among the effective capabilities of the
// calling thread, which a thread started later inherits), or neither.
enum class Allowed { Datagram, Raw, Nothing };

bool setRawCapability(bool on)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    const quint32 bit = 1U << CAP_NET_RAW;
    data[0].effective = on ? data[0].effective | bit : data[0].effective & ~bit;
    return ::syscall(SYS_capset, &header, data) == 0;
}

// Called in a fresh network namespace.
bool allow(Allowed allowed)
{
    if (allowed == Allowed::Datagram) {
        // The namespace's root group, the process's own. The datagram
        // socket is the one tried first; without CAP_NET_RAW it is the only one.
        QFile range(QStringLiteral("/proc/sys/net/ipv4/ping_group_range"));
        if (!range.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || range.write("0 0\n") != 4)
            return false;
    }
    return setRawCapability(allowed == Allowed::Raw);
}

QStringList outcomes(const Results &results)
{
    QStringList names;
    for (const HostCheck::TargetResult &result : results)
        names << (result.outcome == Outcome::Answered   ? QStringLiteral("answered")
                  : result.outcome == Outcome::NoAnswer ? QStringLiteral("no answer")
                                                        : QStringLiteral("refused"));
    return names;
}
} // namespace

// Ping mode's echo requests on the system's own ICMP sockets, in a user
// namespace of the test's own (echo-namespace.sh) and a network namespace
// for each case (PrivateNetwork): loopback answers, 203.0.113.0/24 never
// does, anything else has no route. The kind of socket is what the case
// allows.
class TestEchoPing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void echoOnEachKindOfSocket_data();
    void echoOnEachKindOfSocket();
    void refusedSocketFallsBackToTheCommand();

private:
    // A check on the machine's own sockets; ping on PATH is the test's stub.
    std::unique_ptr<HostCheck> makeCheck();
    Results runCheck(HostCheck &check, const QString &targets, HostCheck::Rule rule, bool *passed);

    TestPlatform platform;
    QTemporaryDir stubDir;
    QByteArray systemPath;
};

void TestEchoPing::initTestCase()
{
    if (qEnvironmentVariable("TARVELLE_IN_ECHO_NAMESPACE") != QLatin1String("1"))
        QSKIP("runs only in its namespace (echo-namespace.sh)");
    platform.echoSocket = [](QAbstractSocket::NetworkLayerProtocol family, QObject *parent,
                             QString *reason) {
        return Platform::system().createEchoSocket(family, parent, reason);
    };
    // A stand-in for ping that notes its arguments and answers: a test that
    // should have used the socket would find it called.
    QVERIFY(stubDir.isValid());
    QFile stub(stubDir.filePath(QStringLiteral("ping")));
    QVERIFY(stub.open(QIODevice::WriteOnly));
    stub.write(
        QStringLiteral("#!/bin/sh\necho \"$*\" >> '%1/calls'\n").arg(stubDir.path()).toLocal8Bit());
    stub.close();
    QVERIFY(stub.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    systemPath = qgetenv("PATH");
    qputenv("PATH", stubDir.path().toLocal8Bit() + ':' + systemPath);
}

void TestEchoPing::cleanup()
{
    QFile::remove(stubDir.filePath(QStringLiteral("calls")));
    QVERIFY(setRawCapability(true)); // as the namespace began
}

std::unique_ptr<HostCheck> TestEchoPing::makeCheck()
{
    auto check = std::make_unique<HostCheck>(platform);
    check->setReplyWaitMs(400);
    return check;
}

Results TestEchoPing::runCheck(HostCheck &check, const QString &targets, HostCheck::Rule rule,
                               bool *passed)
{
    check.setTargets(targets);
    check.setRule(rule);
    QSignalSpy spy(&check, &HostCheck::finished);
    check.start();
    if (!spy.wait(5000))
        return {};
    *passed = spy.at(0).at(0).toBool();
    return spy.at(0).at(1).value<Results>();
}

void TestEchoPing::echoOnEachKindOfSocket_data()
{
    QTest::addColumn<int>("allowed");
    QTest::addColumn<QString>("targets");
    QTest::addColumn<HostCheck::Rule>("rule");
    QTest::addColumn<bool>("passes");
    QTest::addColumn<QStringList>("outcomes");

    const struct {
        const char *name;
        Allowed allowed;
    } kinds[] = {{"datagram", Allowed::Datagram}, {"raw", Allowed::Raw}};
    const QStringList answered{QStringLiteral("answered")};
    const QStringList silent{QStringLiteral("no answer")};
    for (const auto &kind : kinds) {
        const auto row = [&](const char *what) -> QTestData & {
            return QTest::addRow("%s, %s", kind.name, what) << int(kind.allowed);
        };
        row("IPv4 loopback") << QStringLiteral("127.0.0.1") << HostCheck::Rule::AnyAnswers << true
                             << answered;
        row("IPv6 loopback") << QStringLiteral("::1") << HostCheck::Rule::AnyAnswers << true
                             << answered;
        // The answers of one socket, told apart by target: one answering
        // host does not answer for a silent one.
        row("loopback and a silent host, all")
            << QStringLiteral("127.0.0.1, 203.0.113.7") << HostCheck::Rule::AllAnswer << false
            << QStringList{answered + silent};
        row("a silent host and loopback, any")
            << QStringLiteral("203.0.113.7, 127.0.0.2") << HostCheck::Rule::AnyAnswers << true
            << QStringList{silent + answered};
        row("no route") << QStringLiteral("192.0.2.1") << HostCheck::Rule::AnyAnswers << false
                        << silent;
        row("no IPv6 route") << QStringLiteral("2001:db8::1") << HostCheck::Rule::AnyAnswers
                             << false << silent;
    }
}

void TestEchoPing::echoOnEachKindOfSocket()
{
    QFETCH(int, allowed);
    QFETCH(QString, targets);
    QFETCH(HostCheck::Rule, rule);
    QFETCH(bool, passes);
    QFETCH(QStringList, outcomes);
    PrivateNetwork network;
    QVERIFY(network.ready);
    QVERIFY(allow(Allowed(allowed)));
    std::unique_ptr<HostCheck> check = makeCheck();

    // Twice, on the sockets the first check opened.
    for (int run = 0; run < 2; ++run) {
        bool passed = !passes;
        const Results results = runCheck(*check, targets, rule, &passed);
        QCOMPARE(::outcomes(results), outcomes);
        QCOMPARE(passed, passes);
        for (const HostCheck::TargetResult &result : results) {
            if (result.entry.startsWith(QLatin1String("203.")))
                // Silence is waited out, within the reply wait and ping's grace.
                QVERIFY2(result.elapsedMs >= 390 && result.elapsedMs < 400 + 1000,
                         qPrintable(QString::number(result.elapsedMs)));
            else
                // An answer, or a request that could not leave, is known at once.
                QVERIFY2(result.elapsedMs < 390, qPrintable(QString::number(result.elapsedMs)));
        }
    }
    QVERIFY2(!QFile::exists(stubDir.filePath(QStringLiteral("calls"))),
             "the ping command ran where the socket could answer");
}

// Neither a datagram socket (the group is outside the range) nor a raw one
// (no CAP_NET_RAW): the ping command checks the targets, chosen once.
void TestEchoPing::refusedSocketFallsBackToTheCommand()
{
    PrivateNetwork network;
    QVERIFY(network.ready);
    QVERIFY(allow(Allowed::Nothing));
    QString reason;
    QObject parent;
    QCOMPARE(Platform::system().createEchoSocket(QAbstractSocket::IPv4Protocol, &parent, &reason),
             nullptr);
    QVERIFY2(!reason.isEmpty(), "no reason given");

    QTest::ignoreMessage(
        QtInfoMsg,
        qPrintable(QStringLiteral("Ping mode runs the ping command for IPv4 targets: ") + reason));
    std::unique_ptr<HostCheck> check = makeCheck();
    for (int run = 0; run < 2; ++run) {
        bool passed = false;
        const Results results =
            runCheck(*check, QStringLiteral("203.0.113.7"), HostCheck::Rule::AnyAnswers, &passed);
        QCOMPARE(::outcomes(results), QStringList{QStringLiteral("answered")}); // the stub's word
        QVERIFY(passed);
    }
    QFile calls(stubDir.filePath(QStringLiteral("calls")));
    QVERIFY(calls.open(QIODevice::ReadOnly));
    QCOMPARE(calls.readAll(), QByteArray("-c 1 -W 0.4 203.0.113.7\n-c 1 -W 0.4 203.0.113.7\n"));
}

TARVELLE_CORE_TEST_MAIN(TestEchoPing)
#include "tst_echoping.moc"
