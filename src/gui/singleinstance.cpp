#include "gui/singleinstance.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QtGlobal>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace
{
const QByteArray activateMessage = QByteArrayLiteral("activate\n");
// From the installer, before it replaces the program's files.
const QByteArray quitMessage = QByteArrayLiteral("quit\n");
constexpr int connectTimeoutMs = 2000;
constexpr int lockTimeoutMs = 5000;

// Where the start-up lock lives: beside the socket.
QString lockFilePath(const QString &serverName)
{
#ifdef Q_OS_WIN
    const QString base = QDir::tempPath() + QLatin1Char('/') + serverName;
#else
    const QString base = QDir::isAbsolutePath(serverName)
                             ? serverName
                             : QDir::tempPath() + QLatin1Char('/') + serverName;
#endif
    return base + QStringLiteral(".lock");
}

enum class Answer { Asked, NobodyListening, Unclear };

// Connects to a first instance and hands it the request.
Answer askFirstInstance(const QString &serverName)
{
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(connectTimeoutMs)) {
        switch (socket.error()) {
        case QLocalSocket::ServerNotFoundError:
        case QLocalSocket::ConnectionRefusedError:
            return Answer::NobodyListening;
        default:
            // A slow or busy listener is still a listener: its socket stays.
            return Answer::Unclear;
        }
    }
    socket.write(activateMessage);
    socket.waitForBytesWritten(connectTimeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(connectTimeoutMs);
    return Answer::Asked;
}
} // namespace

SingleInstance::SingleInstance(const QString &serverName, QObject *parent)
    : QObject(parent), name(serverName)
{
}

SingleInstance::~SingleInstance()
{
    // Closing removes the socket file, so the next start finds nothing stale.
    if (server)
        server->close();
}

QString SingleInstance::defaultServerName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("tarvelle-monitor-") + qEnvironmentVariable("USERNAME");
#else
    const QByteArray configHome =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toUtf8();
    const QString settingsTag = QString::fromLatin1(
        QCryptographicHash::hash(configHome, QCryptographicHash::Sha1).toHex().left(12));
    const QString base = QStringLiteral("tarvelle-monitor-%1-%2").arg(getuid()).arg(settingsTag);
    // The runtime folder is the user's own; the temporary folder is shared,
    // where the uid in the name keeps users apart.
    const QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtimeDir.isEmpty() && QFileInfo(runtimeDir).isDir())
        return runtimeDir + QLatin1Char('/') + base;
    return base;
#endif
}

SingleInstance::Role SingleInstance::start()
{
    if (server && server->isListening())
        return Role::First;

    // Two starts at once must not both find nothing and then take the
    // socket from each other: the check and the listen happen under a lock.
    // Without the lock (say, another user's file in the way) go on anyway.
    QLockFile lock(lockFilePath(name));
    lock.setStaleLockTime(0);
    const bool locked = lock.tryLock(lockTimeoutMs);
    if (!locked)
        qWarning("SingleInstance: no start-up lock at %s", qPrintable(lockFilePath(name)));

    const Answer answer = askFirstInstance(name);
    if (answer == Answer::Asked)
        return Role::Second;
    if (answer == Answer::Unclear) {
        // Listening would put a new socket over the one that did not answer.
        qWarning("SingleInstance: no answer at %s; running without it", qPrintable(name));
        return Role::First;
    }
    // Refused: whatever is at the name is left over from a crash.
    QLocalServer::removeServer(name);
    if (!server) {
        server = new QLocalServer(this);
        server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    }
    if (!server->listen(name))
        qWarning("SingleInstance: cannot listen at %s: %s", qPrintable(name),
                 qPrintable(server->errorString()));
    return Role::First;
}

bool SingleInstance::isListening() const
{
    return server && server->isListening();
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket *socket = server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // Requests are short lines; anything else is dropped.
            while (socket->canReadLine()) {
                const QByteArray line = socket->readLine(64);
                if (line == activateMessage)
                    emit activationRequested();
                else if (line == quitMessage)
                    emit quitRequested();
            }
            if (socket->bytesAvailable() > 64)
                socket->abort();
        });
    }
}
