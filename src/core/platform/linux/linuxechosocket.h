#pragma once

#include "core/platform/echosocket.h"

#include <QAbstractSocket>
#include <QHash>

class QSocketNotifier;

// Echo requests on an ICMP socket of the program's own: a datagram socket
// where net.ipv4.ping_group_range holds the process's group (the kernel then
// keeps the identifier and hands the socket only its own answers), else a
// raw socket where the process has CAP_NET_RAW (the service's unit passes it
// on), filtered in the kernel to echo replies and here by identifier.
class LinuxEchoSocket : public EchoSocket
{
    Q_OBJECT

public:
    // nullptr with the system's reason when neither kind of socket may be had.
    static LinuxEchoSocket *open(QAbstractSocket::NetworkLayerProtocol family, QObject *parent,
                                 QString *reason);
    ~LinuxEchoSocket() override;

    int send(const QHostAddress &address, int replyWaitMs) override;
    void forget(quint16 sequence) override;

private:
    LinuxEchoSocket(int fd, bool ipv6, bool raw, QObject *parent);
    void readAnswers();
    void readAnswer(const unsigned char *packet, qsizetype size, const QHostAddress &from);

    int fd;
    bool ipv6;
    bool raw;
    quint16 identifier; // a raw socket's own; a datagram socket's is the kernel's
    quint16 nextSequence = 0;
    QSocketNotifier *notifier;
    QHash<quint16, QHostAddress> waiting; // by sequence
};
