#include "core/checks/hostprobe.h"

#include "core/platform/platform.h"
#include "core/platform/spawnedprocess.h"

#include <QNetworkProxy>
#include <QTcpSocket>

HostProbe::HostProbe(const Platform &platform, Kind kind, const QString &host, quint16 port,
                     int replyWaitMs, QObject *parent)
    : QObject(parent), platform(platform), kind(kind), host(host), port(port),
      replyWaitMs(replyWaitMs)
{
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, this, [this] { settle(false); });
}

// A ping still running is killed and reaped by its SpawnedProcess.
HostProbe::~HostProbe()
{
    if (process)
        process->disconnect(this);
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
    process = new SpawnedProcess(this);
    connect(process, &SpawnedProcess::finished, this, [this](int code, bool normalExit) {
        settle(normalExit && code == 0);
        releaseWhenGone(); // also after a kill, when settle() came first
    });
    deadline.start(replyWaitMs + pingGraceMs);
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
