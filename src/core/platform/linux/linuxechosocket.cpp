#include "core/platform/linux/linuxechosocket.h"

#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <linux/icmp.h>
#include <netinet/icmp6.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
constexpr unsigned char echoRequest4 = 8;
constexpr unsigned char echoReply4 = 0;
constexpr unsigned char echoRequest6 = 128;
constexpr unsigned char echoReply6 = 129;
constexpr int headerSize = 8; // type, code, checksum, identifier, sequence
constexpr int payloadSize = 16;

quint16 internetChecksum(const unsigned char *data, int size)
{
    quint32 sum = 0;
    for (int i = 0; i + 1 < size; i += 2)
        sum += quint32(data[i]) << 8 | data[i + 1];
    if (size % 2)
        sum += quint32(data[size - 1]) << 8;
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return quint16(~sum);
}

int openSocket(bool ipv6, int type)
{
    return ::socket(ipv6 ? AF_INET6 : AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC,
                    ipv6 ? IPPROTO_ICMPV6 : IPPROTO_ICMP);
}

// A raw socket gets every ICMP message the machine receives: the kernel
// passes it echo replies only, so that other traffic never wakes the program.
bool filterToEchoReplies(int fd, bool ipv6)
{
    if (ipv6) {
        icmp6_filter filter;
        ICMP6_FILTER_SETBLOCKALL(&filter);
        ICMP6_FILTER_SETPASS(ICMP6_ECHO_REPLY, &filter);
        return ::setsockopt(fd, IPPROTO_ICMPV6, ICMP6_FILTER, &filter, sizeof filter) == 0;
    }
    icmp_filter filter{};
    filter.data = ~(1U << ICMP_ECHOREPLY); // a set bit blocks its type
    return ::setsockopt(fd, SOL_RAW, ICMP_FILTER, &filter, sizeof filter) == 0;
}
} // namespace

LinuxEchoSocket *LinuxEchoSocket::open(QAbstractSocket::NetworkLayerProtocol family,
                                       QObject *parent, QString *reason)
{
    const bool ipv6 = family == QAbstractSocket::IPv6Protocol;
    int fd = openSocket(ipv6, SOCK_DGRAM);
    if (fd >= 0)
        return new LinuxEchoSocket(fd, ipv6, false, parent);
    const int datagramError = errno;
    fd = openSocket(ipv6, SOCK_RAW);
    if (fd >= 0) {
        if (filterToEchoReplies(fd, ipv6))
            return new LinuxEchoSocket(fd, ipv6, true, parent);
        ::close(fd);
    }
    // The datagram socket's refusal says more: a raw one is for the privileged.
    if (reason)
        *reason = qt_error_string(datagramError);
    return nullptr;
}

LinuxEchoSocket::LinuxEchoSocket(int fd, bool ipv6, bool raw, QObject *parent)
    : EchoSocket(parent), fd(fd), ipv6(ipv6), raw(raw),
      identifier(quint16(QRandomGenerator::global()->generate())),
      notifier(new QSocketNotifier(fd, QSocketNotifier::Read, this))
{
    connect(notifier, &QSocketNotifier::activated, this, &LinuxEchoSocket::readAnswers);
}

LinuxEchoSocket::~LinuxEchoSocket()
{
    ::close(fd);
}

int LinuxEchoSocket::send(const QHostAddress &address, int)
{
    quint16 sequence = nextSequence++;
    while (waiting.contains(sequence)) // wrapped round onto one still out
        sequence = nextSequence++;
    sockaddr_storage to{};
    socklen_t toSize = 0;
    if (ipv6) {
        auto *to6 = reinterpret_cast<sockaddr_in6 *>(&to);
        to6->sin6_family = AF_INET6;
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&to6->sin6_addr, bytes.c, sizeof bytes.c);
        // A link-local address names its interface: "fe80::1%eth0" or "%2".
        const QString scope = address.scopeId();
        if (!scope.isEmpty()) {
            bool numeric = false;
            const uint index = scope.toUInt(&numeric);
            to6->sin6_scope_id =
                numeric ? index : uint(QNetworkInterface::interfaceIndexFromName(scope));
        }
        toSize = sizeof(sockaddr_in6);
    } else {
        auto *to4 = reinterpret_cast<sockaddr_in *>(&to);
        to4->sin_family = AF_INET;
        to4->sin_addr.s_addr = htonl(address.toIPv4Address());
        toSize = sizeof(sockaddr_in);
    }

    unsigned char packet[headerSize + payloadSize] = {};
    packet[0] = ipv6 ? echoRequest6 : echoRequest4;
    packet[4] = quint8(identifier >> 8);
    packet[5] = quint8(identifier);
    packet[6] = quint8(sequence >> 8);
    packet[7] = quint8(sequence);
    std::memcpy(packet + headerSize, "tarvelle-monitor", payloadSize);
    if (!ipv6) {
        // The kernel sums ICMPv6 itself, and a datagram socket's ICMP too.
        const quint16 sum = internetChecksum(packet, sizeof packet);
        packet[2] = quint8(sum >> 8);
        packet[3] = quint8(sum);
    }
    if (::sendto(fd, packet, sizeof packet, 0, reinterpret_cast<sockaddr *>(&to), toSize) < 0)
        return -1; // no route, a refused broadcast, a full send buffer: no answer
    waiting.insert(sequence, address);
    return sequence;
}

void LinuxEchoSocket::forget(quint16 sequence)
{
    waiting.remove(sequence);
}

void LinuxEchoSocket::readAnswers()
{
    // Everything there is: one wake-up for all answers that arrived together.
    for (;;) {
        unsigned char packet[1500];
        sockaddr_storage from{};
        socklen_t fromSize = sizeof from;
        const ssize_t size = ::recvfrom(fd, packet, sizeof packet, 0,
                                        reinterpret_cast<sockaddr *>(&from), &fromSize);
        if (size < 0) {
            if (errno == EINTR)
                continue;
            return; // EAGAIN: all read; anything else comes back at the next wake
        }
        QHostAddress source;
        source.setAddress(reinterpret_cast<sockaddr *>(&from));
        readAnswer(packet, size, source);
    }
}

void LinuxEchoSocket::readAnswer(const unsigned char *packet, qsizetype size,
                                 const QHostAddress &from)
{
    if (raw && !ipv6) {
        // A raw IPv4 socket hands over the IP header too.
        if (size < 20)
            return;
        const qsizetype ipHeader = (packet[0] & 0x0f) * 4;
        packet += ipHeader;
        size -= ipHeader;
    }
    if (size < headerSize || packet[0] != (ipv6 ? echoReply6 : echoReply4) || packet[1] != 0)
        return;
    const quint16 theirs = quint16(packet[4] << 8 | packet[5]);
    const quint16 sequence = quint16(packet[6] << 8 | packet[7]);
    // A raw socket also sees the answers to other programs' requests.
    if (raw && theirs != identifier)
        return;
    const auto request = waiting.constFind(sequence);
    if (request == waiting.cend() || !request->isEqual(from, QHostAddress::StrictConversion))
        return;
    waiting.erase(request);
    emit answered(sequence);
}
