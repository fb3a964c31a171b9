/* The checks the benchmark's reference feeders make before a heartbeat, in
 * plain C so that the C feeder and the bare Qt loops pay the same for them:
 * a TCP connection to a port that refuses (heartbeats withheld) and an ICMP
 * echo, sent in-process (ping mode). */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* 1 when host:port accepts a TCP connection, 0 when it refuses or fails. */
int probe_tcp(const char *host, int port);

/* Opens the socket an echo request goes out on: an unprivileged ICMP socket
 * where ping_group_range allows it, else a raw one (CAP_NET_RAW). -1 when
 * neither may be had. */
int probe_icmp_open(void);

/* 1 when host answers the echo request numbered sequence on fd within
 * timeoutMs. */
int probe_icmp_echo(int fd, const char *host, unsigned short sequence, int timeoutMs);

#ifdef __cplusplus
}
#endif
