#include "core/checks/hostprobe.h"

#include "core/platform/echosocket.h"
#include "core/platform/platform.h"
#include "core/platform/spawnedprocess.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkProxy>
#include <QTcpSocket>

HostProbe::HostProbe(const Platform &platform, Kind kind, const QString &host, quint16 port,
                     int replyWaitMs, EchoSockets echoSockets, QObject *parent)
    : QObject(parent), platform(platform), kind(kind), host(host), port(port),
      replyWaitMs(replyWaitMs), echoSockets(std::move(echoSockets))
{
    deadline.setSingleShot(true);
    // The reply wait is ping's own -W: a coarse timer could end it 5 % early.
    deadline.setTimerType(Qt::PreciseTimer);
    connect(&deadline, &QTimer::timeout, this, [this] { settle(false); });
}

// A ping still running is killed and reaped by its SpawnedProcess.
HostProbe::~HostProbe()
{
    if (process)
        process->disconnect(this);
    if (lookupId >= 0)
        QHostInfo::abortHostLookup(lookupId);
    if (echo && echoSequence >= 0)
        echo->forget(quint16(echoSequence));
}

void HostProbe::launch()
{
    clock.start();
    if (kind == Kind::Ping)
        launchPing();
    else
        launchTcp();
}

void HostProbe::launchPing()
{
    if (!echoSockets) {
        launchCommand();
        return;
    }
    const QHostAddress address(host.trimmed());
    if (!address.isNull()) {
        if (EchoSocket *socket = echoSockets(address.protocol()))
            sendEcho(socket, address);
        else
            launchCommand();
        return;
    }
    // A name, looked up as ping would look it up (the system's resolver, its
    // first address), within the time ping would have had for it.
    if (!echoSockets(QAbstractSocket::IPv4Protocol) &&
        !echoSockets(QAbstractSocket::IPv6Protocol)) {
        launchCommand();
        return;
    }
    deadline.start(replyWaitMs + pingGraceMs);
    lookupId = QHostInfo::lookupHost(host.trimmed(), this, &HostProbe::lookedUp);
}

void HostProbe::lookedUp(const QHostInfo &info)
{
    lookupId = -1;
    if (done)
        return;
    const QList<QHostAddress> addresses = info.addresses();
    if (info.error() != QHostInfo::NoError || addresses.isEmpty()) {
        settle(false); // no such host: ping would fail too
        return;
    }
    const QHostAddress &address = addresses.first();
    if (EchoSocket *socket = echoSockets(address.protocol()))
        sendEcho(socket, address);
    else
        launchCommand(); // this family only by the command, which looks the name up again
}

void HostProbe::sendEcho(EchoSocket *socket, const QHostAddress &address)
{
    echo = socket;
    connect(socket, &EchoSocket::answered, this, [this](quint16 sequence) {
        if (int(sequence) == echoSequence) {
            echoSequence = -1;
            settle(true);
        }
    });
    echoSequence = socket->send(address, replyWaitMs);
    if (echoSequence < 0) {
        settle(false); // it could not leave: ping would have failed at once
        return;
    }
    // ping's own reply wait, from the request's leaving, within what the
    // name lookup left of the whole.
    const int left = deadline.isActive() ? deadline.remainingTime() : replyWaitMs;
    deadline.start(qMin(left, replyWaitMs));
}

void HostProbe::launchCommand()
{
    process = new SpawnedProcess(this);
    connect(process, &SpawnedProcess::finished, this, [this](int code, bool normalExit) {
        settle(normalExit && code == 0);
        releaseWhenGone(); // also after a kill, when settle() came first
    });
    // Started afresh: the whole time a ping run may take.
    deadline.start(qMax(0, replyWaitMs + pingGraceMs - int(clock.elapsed())));
    if (!process->start(QStringLiteral("ping"), platform.pingArguments(replyWaitMs, host)))
        settle(false);
}

void HostProbe::launchTcp()
{
    socket = new QTcpSocket(this);
    // Straight to the target: a proxy answering would say nothing about it.
    socket->setProxy(QNetworkProxy::NoProxy);
    connect(socket, &QTcpSocket::connected, this, [this] { settle(true); });
    connect(socket, &QTcpSocket::errorOccurred, this, [this] { settle(false); });
    deadline.start(replyWaitMs);
    socket->connectToHost(host, port);
}

void HostProbe::settle(bool answered)
{
    if (done)
        return;
    done = true;
    deadline.stop();
    if (socket)
        socket->abort();
    if (lookupId >= 0) {
        QHostInfo::abortHostLookup(lookupId);
        lookupId = -1;
    }
    if (echo) {
        echo->disconnect(this);
        if (echoSequence >= 0)
            echo->forget(quint16(echoSequence));
        echoSequence = -1;
    }
    if (process && process->isRunning())
        process->kill(); // a signal only: the program is reaped when it reports its end
    emit settled(answered, clock.elapsed());
    releaseWhenGone();
}

void HostProbe::dismiss()
{
    disconnect(this, &HostProbe::settled, nullptr, nullptr);
    settle(false);
}

void HostProbe::releaseWhenGone()
{
    // Deleting a program that still runs would wait for it.
    if (done && (!process || !process->isRunning()))
        deleteLater();
}
