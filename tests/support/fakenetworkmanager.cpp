/*
 * Runs the NetworkManager script as a child process on a bus somebody else started, and steers it
 * with blocking D-Bus calls. start() stores the address and the connection name that the later
 * calls need, so it comes first. Script output and failed calls gather in logText for log().
 */
#include "fakenetworkmanager.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QProcess>

namespace
{
constexpr int startWaitMs = 10000;
constexpr int controlCallTimeoutMs = 5000;
} // namespace

FakeNetworkManager::FakeNetworkManager(QObject *parent)
    : QObject(parent), process(new QProcess(this))
{
}

FakeNetworkManager::~FakeNetworkManager()
{
    stop();
}

bool FakeNetworkManager::start(const QString &busAddress, const QString &device)
{
    address = busAddress;
    // Connection names are process-wide, so the address is part of this one: a fake on another bus
    // gets a connection of its own.
    connectionName = QStringLiteral("fakenm-control@") + address;
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start(QStringLiteral(FAKE_LOGIND_PYTHON),
                   {QStringLiteral(FAKE_NETWORKMANAGER_SCRIPT), address, device});
    if (!process->waitForStarted(startWaitMs))
        return false;
    QByteArray seen;
    QElapsedTimer clock;
    clock.start();
    while (!seen.contains('\n') && clock.elapsed() < startWaitMs &&
           process->state() == QProcess::Running) {
        process->waitForReadyRead(100);
        seen += process->readAllStandardOutput();
    }
    logText += QString::fromLocal8Bit(seen);
    // Channels are merged, so an error printed before READY makes this false, as does an exit or
    // 10 s without output.
    return seen.startsWith("READY");
}

void FakeNetworkManager::stop()
{
    // Empty until start() has run, so stopping a fake that was never started touches no
    // connection.
    if (!connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(connectionName);
    if (process->state() == QProcess::NotRunning)
        return;
    process->terminate();
    if (!process->waitForFinished(5000)) {
        process->kill();
        process->waitForFinished(5000);
    }
}

bool FakeNetworkManager::callControl(const QString &method, const QVariantList &arguments,
                                     QVariantList *replyArguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.NetworkManager"),
        QStringLiteral("/org/freedesktop/NetworkManager"),
        QStringLiteral("org.tarvelle.test.FakeNetworkManager"), method);
    call.setArguments(arguments);
    // Opens the connection on the first call and finds it again by name on later ones.
    const QDBusMessage reply = QDBusConnection::connectToBus(address, connectionName)
                                   .call(call, QDBus::Block, controlCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        logText += QStringLiteral("control %1: %2\n").arg(method, reply.errorMessage());
        return false;
    }
    if (replyArguments)
        *replyArguments = reply.arguments();
    return true;
}

bool FakeNetworkManager::setMode(const QString &mode)
{
    return callControl(QStringLiteral("SetMode"), {mode});
}

QStringList FakeNetworkManager::calls()
{
    QVariantList reply;
    // An empty list can also mean that the query failed; the reason is then in the log.
    if (!callControl(QStringLiteral("Calls"), {}, &reply) || reply.isEmpty())
        return {};
    return reply.first().toStringList();
}

QString FakeNetworkManager::log() const
{
    // Takes the output out of the process buffer, so the next call no longer includes it.
    return logText + (process->isOpen() ? QString::fromLocal8Bit(process->readAll()) : QString());
}
