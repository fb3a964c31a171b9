/*
 * Binds a Unix datagram socket, abstract or as a file, and records each datagram with its text,
 * arrival time and sender's pid. The event loop runs readPending() through a notifier; messages(),
 * clear() and waitForLine() also call it directly, to pick up what is already queued. Each
 * datagram emits received(), which lets waitForLine() look again. A failed setup returns before fd
 * is set.
 */
#include "notifysocket.h"

#include "testtimescale.h"

#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <QUuid>

#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

NotifySocket::NotifySocket(Naming naming, QObject *parent)
    : QObject(parent), createdMs(QDateTime::currentMSecsSinceEpoch())
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socklen_t length = 0;
    if (naming == Naming::Abstract) {
        socketAddress = "@tarvelle-notify-" + QUuid::createUuid().toByteArray(QUuid::Id128);
        // The "@" only stands for the leading zero byte of an abstract name, so sun_path[0] stays
        // 0.
        std::memcpy(address.sun_path + 1, socketAddress.constData() + 1,
                    size_t(socketAddress.size() - 1));
        // Every byte within the length counts in an abstract name, so it must be exact: 17
        // characters of prefix and 32 hex digits make 49, plus the offset of sun_path.
        length = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(socketAddress.size()));
    } else {
        if (!dir.isValid())
            return;
        socketAddress = QFile::encodeName(dir.path() + QStringLiteral("/notify"));
        // Equal is refused too, to leave room for the terminating zero.
        if (size_t(socketAddress.size()) >= sizeof(address.sun_path))
            return;
        std::memcpy(address.sun_path, socketAddress.constData(), size_t(socketAddress.size()));
        length = socklen_t(sizeof(address));
    }

    const int socketFd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socketFd < 0)
        return;
    const int on = 1;
    // Credentials are switched on before bind, so no datagram can arrive without them.
    if (::setsockopt(socketFd, SOL_SOCKET, SO_PASSCRED, &on, sizeof(on)) != 0 ||
        ::bind(socketFd, reinterpret_cast<const sockaddr *>(&address), length) != 0) {
        ::close(socketFd);
        return;
    }
    fd = socketFd;
    notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &NotifySocket::readPending);
}

NotifySocket::~NotifySocket()
{
    if (fd >= 0)
        ::close(fd);
}

void NotifySocket::readPending()
{
    if (fd < 0)
        return;
    for (;;) {
        char buffer[4096];
        iovec part{buffer, sizeof(buffer)};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
        msghdr header{};
        header.msg_iov = &part;
        header.msg_iovlen = 1;
        header.msg_control = control;
        header.msg_controllen = sizeof(control);
        const ssize_t size = ::recvmsg(fd, &header, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
        // The normal way out: the socket does not block and fails once the queue is empty. An
        // empty datagram has size 0 and is still recorded.
        if (size < 0)
            return;
        Message message;
        message.text = QByteArray(buffer, int(size));
        // The time of reading, not of sending; a datagram that waited in the queue gets the later
        // time.
        message.atMs = QDateTime::currentMSecsSinceEpoch() - createdMs;
        for (cmsghdr *c = CMSG_FIRSTHDR(&header); c; c = CMSG_NXTHDR(&header, c)) {
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS) {
                ucred credentials;
                std::memcpy(&credentials, CMSG_DATA(c), sizeof(credentials));
                message.senderPid = credentials.pid;
            }
        }
        // Recorded before the signal, since waitForLine() searches the record when it fires.
        recorded.append(message);
        emit received(message.text);
    }
}

QList<NotifySocket::Message> NotifySocket::messages()
{
    readPending();
    return recorded;
}

void NotifySocket::clear()
{
    readPending();
    recorded.clear();
}

int NotifySocket::indexOfLine(const QByteArray &line) const
{
    for (int i = 0; i < recorded.size(); ++i) {
        // Matches whole lines: "READY=1\nSTATUS=up" contains "READY=1" but not "READY".
        if (recorded.at(i).text.split('\n').contains(line))
            return i;
    }
    return -1;
}

int NotifySocket::waitForLine(const QByteArray &line, int timeoutMs)
{
    // Earlier messages count as well; call clear() first to wait for a new one.
    readPending();
    int index = indexOfLine(line);
    if (index >= 0 || fd < 0)
        return index;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &NotifySocket::received, &loop, [&] {
        index = indexOfLine(line);
        if (index >= 0)
            loop.quit();
    });
    deadline.start(scaledWaitMs(timeoutMs));
    loop.exec();
    return index;
}
