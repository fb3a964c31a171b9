#include "hostprobe.h"

#include "platform.h"

#include <QNetworkProxy>
#include <QProcess>
#include <QTcpSocket>

HostProbe::HostProbe(Kind kind, const QString &host, quint16 port, int replyWaitMs, QObject *parent)
    : QObject(parent), kind(kind), host(host), port(port), replyWaitMs(replyWaitMs)
{
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, this, [this] { settle(false); });
}

HostProbe::~HostProbe()
{
    if (process && process->state() != QProcess::NotRunning) {
        process->disconnect(this);
        process->kill();
        process->waitForFinished(pingGraceMs);
    }
}

QStringList HostProbe::pingArguments(int replyWaitMs, const QString &address)
{
    return Platform::system().pingArguments(replyWaitMs, address);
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
    process = new QProcess(this);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            [this](int code, QProcess::ExitStatus status) {
                settle(status == QProcess::NormalExit && code == 0);
                releaseWhenGone(); // also after a kill, when settle() came first
            });
    connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // A crash or a kill is followed by finished(); a failed start is not.
        if (error == QProcess::FailedToStart)
            settle(false);
    });
    deadline.start(replyWaitMs + pingGraceMs);
    process->start(QStringLiteral("ping"), pingArguments(replyWaitMs, host));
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
    if (process && process->state() != QProcess::NotRunning)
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
    // Deleting a QProcess that still runs would wait for it.
    if (done && (!process || process->state() == QProcess::NotRunning))
        deleteLater();
}
