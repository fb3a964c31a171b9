#pragma once

#include <QHostAddress>
#include <QObject>

// Echo requests sent by the program itself, one family (IPv4 or IPv6) to a
// socket, with their answers reported through the event loop: nothing in it
// waits. Ping mode costs a socket's wake-up per target this way instead of a
// program started on every tick. Made by the platform (linux/, windows/),
// used on the thread that made it. Several requests may be out at once;
// each is told from the others by its sequence number and its target, and
// anything else that arrives is ignored.
class EchoSocket : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Sends one echo request to address and returns its sequence number;
    // answered() with it follows only when an answer comes from that address.
    // replyWaitMs bounds the wait where the system needs to know it; the
    // caller's own timer decides when to stop waiting. -1 when the request
    // could not even leave (no route to the address, ...): no answer follows.
    virtual int send(const QHostAddress &address, int replyWaitMs) = 0;
    // Stops waiting for a request's answer: a late one is ignored.
    virtual void forget(quint16 sequence) = 0;

signals:
    void answered(quint16 sequence);
};
