/* The limit the benchmark holds the programs to: the least a process can do
 * to feed the board on a serial line. Each tick it makes the check of its
 * mode (none, a TCP port that must accept, an in-process ICMP echo), writes
 * the heartbeat request, polls for the reply and reads it. A request left
 * unanswered, or a line that fails, closes the device; the next tick opens
 * it again, and while the device is gone that open is all a tick costs.
 *
 * The bytes are the board's own: "~W5" (the period, once at the start), "~U" (the heartbeat),
 * answered by "~A"; the reply is waited for as long as the programs wait for it (50 ms).
 *
 * tarvelle-bench-limit --port PATH [--tcp HOST:PORT | --ping HOST]
 */
#include "probe.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

enum { intervalMs = 3000, replyWaitMs = 50, pingWaitMs = 1000 };

static int openDevice(const char *path)
{
    int fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct termios t;
    if (tcgetattr(fd, &t) != 0) {
        close(fd);
        return -1;
    }
    cfmakeraw(&t);
    cfsetispeed(&t, B9600);
    cfsetospeed(&t, B9600);
    if (tcsetattr(fd, TCSANOW, &t) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

/* Writes request and waits for the board's acknowledgement; 0 when the line
 * failed or the board did not answer in time. */
static int exchange(int fd, const char *request)
{
    const size_t length = strlen(request);
    if (write(fd, request, length) != (ssize_t)length)
        return 0;
    struct pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, replyWaitMs) <= 0 || !(p.revents & POLLIN))
        return 0;
    char reply[64];
    const ssize_t n = read(fd, reply, sizeof reply - 1);
    if (n <= 0)
        return 0;
    reply[n] = '\0';
    return strstr(reply, "~A") != NULL;
}

int main(int argc, char **argv)
{
    const char *path = NULL, *tcpHost = NULL, *pingHost = NULL;
    int tcpPort = 0;
    char hostBuffer[64] = {0};
    for (int i = 1; i + 1 < argc; i += 2) {
        if (strcmp(argv[i], "--port") == 0) {
            path = argv[i + 1];
        } else if (strcmp(argv[i], "--ping") == 0) {
            pingHost = argv[i + 1];
        } else if (strcmp(argv[i], "--tcp") == 0) {
            const char *colon = strrchr(argv[i + 1], ':');
            if (!colon || (size_t)(colon - argv[i + 1]) >= sizeof hostBuffer)
                return 2;
            memcpy(hostBuffer, argv[i + 1], (size_t)(colon - argv[i + 1]));
            tcpHost = hostBuffer;
            tcpPort = atoi(colon + 1);
        } else {
            return 2;
        }
    }
    if (!path) {
        fprintf(stderr, "usage: %s --port PATH [--tcp HOST:PORT | --ping HOST]\n", argv[0]);
        return 2;
    }
    int icmp = -1;
    if (pingHost && (icmp = probe_icmp_open()) < 0) {
        perror("no ICMP socket");
        return 1;
    }

    /* The period once at the start, answered or not, as the programs send
     * theirs whatever their checks say: a board that missed it keeps the one
     * it has, and the limit is the heartbeat's cost. */
    int fd = openDevice(path);
    if (fd >= 0)
        exchange(fd, "~W5");
    unsigned short sequence = 0;
    struct timespec next;
    clock_gettime(CLOCK_MONOTONIC, &next);
    for (;;) {
        if (tcpHost && !probe_tcp(tcpHost, tcpPort)) {
            /* withheld: the check failed, no heartbeat */
        } else if (pingHost && !probe_icmp_echo(icmp, pingHost, ++sequence, pingWaitMs)) {
            /* withheld */
        } else {
            if (fd < 0)
                fd = openDevice(path);
            if (fd >= 0 && !exchange(fd, "~U")) {
                close(fd);
                fd = -1;
            }
        }
        next.tv_sec += intervalMs / 1000;
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, NULL) == EINTR) {
        }
    }
}
