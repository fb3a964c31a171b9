#include "core/platform/windows/windowsechosocket.h"

// In this order, each header needing the ones before it.
#include <winsock2.h>

#include <ws2tcpip.h>

#include <windows.h>

#include <iphlpapi.h>

#include <icmpapi.h>

#include <cstring>

namespace
{
// The system's ICMPV6_ECHO_REPLY, which MinGW's headers lack: its address
// is packed, the rest aligned as usual.
#pragma pack(push, 1)
struct Ipv6AddressEx {
    USHORT port;
    ULONG flowInfo;
    USHORT address[8];
    ULONG scopeId;
};
#pragma pack(pop)
struct Icmpv6EchoReply {
    Ipv6AddressEx address;
    ULONG status;
    unsigned int roundTripTime;
};

const char payload[] = "tarvelle-monitor";
constexpr WORD payloadSize = sizeof payload - 1;
// Room for one reply with the data echoed and an ICMP error's extra.
constexpr DWORD replySize =
    DWORD(qMax(sizeof(ICMP_ECHO_REPLY), sizeof(Icmpv6EchoReply))) + payloadSize + 8 + 64;

sockaddr_in6 ipv6Address(const QHostAddress &address)
{
    sockaddr_in6 result{};
    result.sin6_family = AF_INET6;
    if (!address.isNull()) {
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&result.sin6_addr, bytes.c, sizeof bytes.c);
        bool numeric = false;
        const uint scope = address.scopeId().toUInt(&numeric);
        if (numeric)
            result.sin6_scope_id = scope;
    }
    return result;
}

// One request and its wait, on a worker: whether an echo reply came from
// the address itself.
bool echoOnce(HANDLE icmp, bool ipv6, const QHostAddress &address, DWORD waitMs)
{
    char data[payloadSize];
    std::memcpy(data, payload, payloadSize);
    alignas(8) char reply[replySize] = {};
    if (ipv6) {
        sockaddr_in6 source = ipv6Address(QHostAddress());
        sockaddr_in6 target = ipv6Address(address);
        if (Icmp6SendEcho2(icmp, nullptr, nullptr, nullptr, &source, &target, data, payloadSize,
                           nullptr, reply, replySize, waitMs) == 0)
            return false;
        Icmpv6EchoReply echo;
        std::memcpy(&echo, reply, sizeof echo);
        Q_IPV6ADDR from;
        std::memcpy(from.c, echo.address.address, sizeof from.c);
        return echo.status == IP_SUCCESS &&
               QHostAddress(from).isEqual(QHostAddress(address.toIPv6Address()));
    }
    if (IcmpSendEcho(icmp, htonl(address.toIPv4Address()), data, payloadSize, nullptr, reply,
                     replySize, waitMs) == 0)
        return false;
    ICMP_ECHO_REPLY echo;
    std::memcpy(&echo, reply, sizeof echo);
    return echo.Status == IP_SUCCESS && ntohl(echo.Address) == address.toIPv4Address();
}
} // namespace

WindowsEchoSocket *WindowsEchoSocket::open(QAbstractSocket::NetworkLayerProtocol family,
                                           QObject *parent, QString *reason)
{
    const bool ipv6 = family == QAbstractSocket::IPv6Protocol;
    const HANDLE icmp = ipv6 ? Icmp6CreateFile() : IcmpCreateFile();
    if (icmp == INVALID_HANDLE_VALUE) {
        if (reason)
            *reason = qt_error_string(int(GetLastError()));
        return nullptr;
    }
    return new WindowsEchoSocket(icmp, ipv6, parent);
}

WindowsEchoSocket::WindowsEchoSocket(void *icmp, bool ipv6, QObject *parent)
    : EchoSocket(parent), icmp(icmp), ipv6(ipv6)
{
    // As many as a check runs probes at once; more only wait their turn.
    workers.setMaxThreadCount(4);
}

WindowsEchoSocket::~WindowsEchoSocket()
{
    workers.waitForDone();
    IcmpCloseHandle(icmp);
}

int WindowsEchoSocket::send(const QHostAddress &address, int replyWaitMs)
{
    quint16 sequence = nextSequence++;
    while (waiting.contains(sequence)) // wrapped round onto one still out
        sequence = nextSequence++;
    waiting.insert(sequence, address);
    const HANDLE handle = icmp;
    const bool six = ipv6;
    const DWORD waitMs = DWORD(qMax(1, replyWaitMs));
    // The worker ends before the socket does (the destructor waits for it),
    // and a report still queued then is dropped with the socket.
    workers.start([this, handle, six, address, waitMs, sequence] {
        const bool answered = echoOnce(handle, six, address, waitMs);
        QMetaObject::invokeMethod(
            this, [this, sequence, answered] { complete(sequence, answered); },
            Qt::QueuedConnection);
    });
    return sequence;
}

void WindowsEchoSocket::forget(quint16 sequence)
{
    waiting.remove(sequence);
}

void WindowsEchoSocket::complete(quint16 sequence, bool answered)
{
    if (!waiting.remove(sequence))
        return; // forgotten meanwhile
    if (answered)
        emit EchoSocket::answered(sequence);
}
