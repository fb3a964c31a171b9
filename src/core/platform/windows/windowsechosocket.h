#pragma once

#include "core/platform/echosocket.h"

#include <QAbstractSocket>
#include <QHash>
#include <QThreadPool>

// Echo requests through the system's ICMP helper (iphlpapi's IcmpSendEcho
// and Icmp6SendEcho2), which any user may send. Each request waits for its
// answer on a worker of the socket's own, within its reply wait, and reports
// back through the event loop: the caller's thread never waits.
class WindowsEchoSocket : public EchoSocket
{
    Q_OBJECT

public:
    // nullptr with the system's reason when no ICMP handle can be had.
    static WindowsEchoSocket *open(QAbstractSocket::NetworkLayerProtocol family, QObject *parent,
                                   QString *reason);
    // Teardown only: the requests still out end within their reply waits.
    ~WindowsEchoSocket() override;

    int send(const QHostAddress &address, int replyWaitMs) override;
    void forget(quint16 sequence) override;

private:
    WindowsEchoSocket(void *icmp, bool ipv6, QObject *parent);
    void complete(quint16 sequence, bool answered);

    void *icmp;
    bool ipv6;
    quint16 nextSequence = 0;
    QHash<quint16, QHostAddress> waiting; // by sequence
    QThreadPool workers;
};
