#pragma once

#include "referenceoptions.h"

#include <QByteArray>

// The check a bare Qt reference makes before each heartbeat: none, a TCP
// port that must accept, or an in-process ICMP echo. The same C code as the
// C feeder's, so that the check costs all of them alike.
class ReferenceChecks
{
public:
    explicit ReferenceChecks(const ReferenceOptions &options);
    ~ReferenceChecks();
    ReferenceChecks(const ReferenceChecks &) = delete;
    ReferenceChecks &operator=(const ReferenceChecks &) = delete;

    // False when ping mode has no socket to send its echo on.
    bool ready() const { return pingHost.isEmpty() || icmp >= 0; }
    // Whether this tick's heartbeat may go out.
    bool pass();

private:
    QByteArray tcpHost;
    int tcpPort = 0;
    QByteArray pingHost;
    int icmp = -1;
    unsigned short sequence = 0;
};
