#include "core/checks/hostcheck.h"
#include "core/platform/echosocket.h"
#include "coretestmain.h"
#include "testplatform.h"

#include <QFile>
#include <QHostAddress>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <QProcess>

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>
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
                QProcess::execute(QStringLiteral("ip"), {"route", "add", "203.0.113.0/24", "dev",
                                                         "lo", "src", "127.0.0.1"}) == 0;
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

quint16 checksum(const QByteArray &data)
{
    quint32 sum = 0;
    for (int i = 0; i + 1 < data.size(); i += 2)
        sum += quint32(quint8(data[i])) << 8 | quint8(data[i + 1]);
    if (data.size() % 2)
        sum += quint32(quint8(data.back())) << 8;
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return quint16(~sum);
}

// The wire of loopback, seen and written as another program on the machine
// could: echo requests read as they leave, echo replies made up from any
// source, with any identifier and sequence, to 127.0.0.1.
class LoopbackWire
{
public:
    LoopbackWire()
        : capture(::socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, htons(ETH_P_IP))),
          forger(::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_RAW))
    {
        sockaddr_ll lo{};
        lo.sll_family = AF_PACKET;
        lo.sll_protocol = htons(ETH_P_IP);
        lo.sll_ifindex = int(::if_nametoindex("lo"));
        ready = capture >= 0 && forger >= 0 &&
                ::bind(capture, reinterpret_cast<sockaddr *>(&lo), sizeof lo) == 0;
    }
    ~LoopbackWire()
    {
        ::close(capture);
        ::close(forger);
    }
    LoopbackWire(const LoopbackWire &) = delete;
    LoopbackWire &operator=(const LoopbackWire &) = delete;

    struct Request {
        quint16 identifier = 0;
        quint16 sequence = 0;
        QByteArray payload;
    };
    // The next echo request to target; false when none passes within 2 s.
    bool nextRequest(const QByteArray &target, Request *request)
    {
        pollfd wait{capture, POLLIN, 0};
        while (::poll(&wait, 1, 2000) == 1) {
            unsigned char packet[2048];
            const ssize_t size = ::recv(capture, packet, sizeof packet, 0);
            const int header = size > 20 ? (packet[0] & 0x0f) * 4 : 0;
            if (header == 0 || size < header + 8 || packet[9] != IPPROTO_ICMP ||
                QByteArray(reinterpret_cast<char *>(packet + 16), 4) != target ||
                packet[header] != 8)
                continue;
            request->identifier = quint16(packet[header + 4] << 8 | packet[header + 5]);
            request->sequence = quint16(packet[header + 6] << 8 | packet[header + 7]);
            request->payload =
                QByteArray(reinterpret_cast<char *>(packet + header + 8), int(size) - header - 8);
            return true;
        }
        return false;
    }
    bool reply(const QByteArray &from, quint16 identifier, quint16 sequence,
               const QByteArray &payload)
    {
        QByteArray icmp(8, '\0');
        icmp[4] = char(identifier >> 8);
        icmp[5] = char(identifier);
        icmp[6] = char(sequence >> 8);
        icmp[7] = char(sequence);
        icmp += payload;
        const quint16 sum = checksum(icmp);
        icmp[2] = char(sum >> 8);
        icmp[3] = char(sum);
        QByteArray ip(20, '\0');
        ip[0] = 0x45;
        ip[2] = char((20 + icmp.size()) >> 8);
        ip[3] = char(20 + icmp.size());
        ip[8] = 64;
        ip[9] = IPPROTO_ICMP;
        ip.replace(12, 4, from);
        const QByteArray to("\x7f\0\0\x01", 4);
        ip.replace(16, 4, to);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        std::memcpy(&address.sin_addr, to.constData(), 4);
        const QByteArray packet = ip + icmp;
        return ::sendto(forger, packet.constData(), size_t(packet.size()), 0,
                        reinterpret_cast<sockaddr *>(&address), sizeof address) == packet.size();
    }

    bool ready = false;

private:
    int capture;
    int forger;
};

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
// for each case (PrivateNetwork): loopback answers, and its name
// loopback.tarvelle.test, 203.0.113.0/24 never does, anything else has no
// route. The kind of socket is what the case
// allows.
class TestEchoPing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void echoOnEachKindOfSocket_data();
    void echoOnEachKindOfSocket();
    void strayRepliesAreIgnored_data();
    void strayRepliesAreIgnored();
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
        // Looked up through the system's resolver (echo-namespace.sh's files).
        row("a name") << QStringLiteral("loopback.tarvelle.test") << HostCheck::Rule::AnyAnswers
                      << true << answered;
        row("an unknown name") << QStringLiteral("nowhere.tarvelle.test")
                               << HostCheck::Rule::AnyAnswers << false << silent;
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

void TestEchoPing::strayRepliesAreIgnored_data()
{
    QTest::addColumn<int>("allowed");
    QTest::addColumn<QString>("stray");
    for (const char *kind : {"datagram", "raw"}) {
        const int allowed = int(kind[0] == 'd' ? Allowed::Datagram : Allowed::Raw);
        for (const char *stray :
             {"another source", "another sequence", "another identifier", "a second answer"})
            QTest::addRow("%s, %s", kind, stray) << allowed << QString::fromLatin1(stray);
    }
}

// Replies that another program could send the socket: only the one from
// the request's target, to its identifier and sequence, answers it, once.
void TestEchoPing::strayRepliesAreIgnored()
{
    QFETCH(int, allowed);
    QFETCH(QString, stray);
    PrivateNetwork network;
    QVERIFY(network.ready);
    LoopbackWire wire;
    QVERIFY(wire.ready);
    QVERIFY(allow(Allowed(allowed)));
    QVERIFY(setRawCapability(true)); // the wire's; a datagram socket is still tried first
    QObject parent;
    QString reason;
    EchoSocket *socket =
        Platform::system().createEchoSocket(QAbstractSocket::IPv4Protocol, &parent, &reason);
    QVERIFY2(socket, qPrintable(reason));
    QSignalSpy answers(socket, &EchoSocket::answered);

    const QByteArray silent("\xcb\x00\x71\x07", 4); // 203.0.113.7, which never answers
    const int sequence = socket->send(QHostAddress(QStringLiteral("203.0.113.7")), 1000);
    QVERIFY(sequence >= 0);
    LoopbackWire::Request request;
    QVERIFY(wire.nextRequest(silent, &request));
    QCOMPARE(int(request.sequence), sequence);

    const auto answer = [&] {
        return wire.reply(silent, request.identifier, request.sequence, request.payload);
    };
    if (stray == QLatin1String("another source"))
        QVERIFY(wire.reply(QByteArray("\x7f\0\0\x01", 4), request.identifier, request.sequence,
                           request.payload));
    else if (stray == QLatin1String("another sequence"))
        QVERIFY(
            wire.reply(silent, request.identifier, quint16(request.sequence + 1), request.payload));
    else if (stray == QLatin1String("another identifier"))
        QVERIFY(
            wire.reply(silent, quint16(request.identifier + 1), request.sequence, request.payload));
    else
        QVERIFY(answer());
    QTest::qWait(200);
    const int beforeAnswer = stray == QLatin1String("a second answer") ? 1 : 0;
    QCOMPARE(answers.count(), beforeAnswer);

    QVERIFY(answer());
    QTRY_COMPARE(answers.count(), 1);
    QCOMPARE(answers.at(0).at(0).value<quint16>(), quint16(sequence));
    QTest::qWait(200);
    QCOMPARE(answers.count(), 1);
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
