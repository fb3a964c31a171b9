#include "probe.h"

#include <arpa/inet.h>
#include <errno.h>
#include <linux/filter.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

/* Linux's raw ICMP filter (linux/icmp.h, which clashes with netinet's). */
#ifndef ICMP_FILTER
#define ICMP_FILTER 1
#endif
struct rawIcmpFilter {
    unsigned int data;
};

int probe_tcp(const char *host, int port)
{
    struct sockaddr_in to;
    memset(&to, 0, sizeof to);
    to.sin_family = AF_INET;
    to.sin_port = htons((unsigned short)port);
    if (inet_pton(AF_INET, host, &to.sin_addr) != 1)
        return 0;
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    /* On loopback a refusal comes back within the call itself. */
    int ok = connect(fd, (struct sockaddr *)&to, sizeof to) == 0;
    close(fd);
    return ok;
}

/* Whether fd is a raw socket: its replies then carry the IP header, and the
 * request itself comes back on loopback. */
static int isRaw(int fd)
{
    int type = 0;
    socklen_t len = sizeof type;
    return getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) == 0 && type == SOCK_RAW;
}

int probe_icmp_open(void)
{
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd >= 0)
        return fd;
    fd = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0)
        return -1;
    /* A raw socket sees every ICMP message of the host: the programs' own
     * pings beside it would wake it and cost it reads. Only echo replies
     * carrying this process's id get through. */
    struct rawIcmpFilter types = {~(1u << ICMP_ECHOREPLY)};
    setsockopt(fd, SOL_RAW, ICMP_FILTER, &types, sizeof types);
    struct sock_filter code[] = {
        BPF_STMT(BPF_LDX | BPF_B | BPF_MSH, 0),
        BPF_STMT(BPF_LD | BPF_H | BPF_IND, 4),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, (unsigned short)getpid(), 0, 1),
        BPF_STMT(BPF_RET | BPF_K, 0xffff),
        BPF_STMT(BPF_RET | BPF_K, 0),
    };
    struct sock_fprog program = {sizeof code / sizeof code[0], code};
    setsockopt(fd, SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program);
    return fd;
}

static unsigned short checksum(const void *data, size_t len)
{
    const unsigned char *p = data;
    unsigned long sum = 0;
    for (size_t i = 0; i + 1 < len; i += 2)
        sum += (unsigned)(p[i] << 8 | p[i + 1]);
    if (len & 1)
        sum += (unsigned)(p[len - 1] << 8);
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return htons((unsigned short)~sum);
}

static long long nowMs(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

int probe_icmp_echo(int fd, const char *host, unsigned short sequence, int timeoutMs)
{
    struct sockaddr_in to;
    memset(&to, 0, sizeof to);
    to.sin_family = AF_INET;
    if (fd < 0 || inet_pton(AF_INET, host, &to.sin_addr) != 1)
        return 0;
    const int raw = isRaw(fd);
    const unsigned short id = (unsigned short)getpid();
    struct icmphdr request;
    memset(&request, 0, sizeof request);
    request.type = ICMP_ECHO;
    request.un.echo.id = htons(id);
    request.un.echo.sequence = htons(sequence);
    request.checksum = checksum(&request, sizeof request);
    if (sendto(fd, &request, sizeof request, 0, (struct sockaddr *)&to, sizeof to) < 0)
        return 0;
    const long long deadline = nowMs() + timeoutMs;
    for (;;) {
        const long long left = deadline - nowMs();
        struct pollfd p = {fd, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, (int)left) <= 0)
            return 0;
        unsigned char buffer[1500];
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return 0;
        }
        size_t at = 0;
        if (raw) {
            if (n < (ssize_t)sizeof(struct iphdr))
                continue;
            at = (size_t)((const struct iphdr *)buffer)->ihl * 4;
        }
        if ((size_t)n < at + sizeof(struct icmphdr))
            continue;
        struct icmphdr reply;
        memcpy(&reply, buffer + at, sizeof reply);
        /* An unprivileged socket's kernel sets the id and matches it itself. */
        if (reply.type == ICMP_ECHOREPLY && ntohs(reply.un.echo.sequence) == sequence &&
            (!raw || ntohs(reply.un.echo.id) == id))
            return 1;
    }
}
