/*
 * Runs the one probe the options select, a TCP target taking precedence over a ping target.
 */
#include "referencechecks.h"

#include "probe.h"

#include <unistd.h>

ReferenceChecks::ReferenceChecks(const ReferenceOptions &options)
    : tcpHost(options.tcpHost.toLatin1()), tcpPort(options.tcpPort),
      pingHost(options.pingHost.toLatin1())
{
    if (!pingHost.isEmpty())
        icmp = probe_icmp_open();
}

ReferenceChecks::~ReferenceChecks()
{
    if (icmp >= 0)
        ::close(icmp);
}

bool ReferenceChecks::pass()
{
    if (!tcpHost.isEmpty())
        return probe_tcp(tcpHost.constData(), tcpPort) != 0;
    // Incrementing first numbers the first echo 1; the unsigned short wraps from 65535 to 0.
    if (!pingHost.isEmpty())
        return probe_icmp_echo(icmp, pingHost.constData(), ++sequence,
                               ReferenceOptions::pingWaitMs) != 0;
    return true;
}
