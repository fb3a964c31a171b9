/*
 * Receives service notifications on a datagram socket in a private folder and turns them into
 * signals. open() makes the folder, the socket and the notifier; from then on the event loop calls
 * readPending(), which drains the socket, drops messages from other users and hands the rest to
 * handle(). The status text is kept between messages, and the destructor takes the socket and the
 * folder away again.
 */
#include "control/appnotifysocket.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

AppNotifySocket::AppNotifySocket(QObject *parent) : QObject(parent) {}

AppNotifySocket::~AppNotifySocket()
{
    if (fd >= 0)
        ::close(fd);
    // The socket file goes before the folder, since rmdir only removes an empty one. Each is
    // tested on its own because open() can fail after the folder is made but before the socket is
    // bound.
    if (!socketPath.isEmpty())
        QFile::remove(socketPath);
    if (!folder.isEmpty())
        QDir().rmdir(folder);
}

bool AppNotifySocket::open(QString *error)
{
    // mkdtemp makes the folder 0700: only this user (and root) reaches the
    // socket inside, whatever the socket's own mode.
    const QByteArray base = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR") &&
                                    QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).exists()
                                ? qgetenv("XDG_RUNTIME_DIR")
                                : QByteArrayLiteral("/tmp");
    QByteArray pattern = base + "/tarvelle-app-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        *error = QStringLiteral("cannot make a folder for NOTIFY_SOCKET: %1")
                     .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // mkdtemp has replaced the X's in place, so pattern now holds the real folder name.
    folder = QFile::decodeName(pattern);
    const QByteArray path = pattern + "/notify";
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // The comparison is >= to keep one byte for the closing zero, which the zeroed address already
    // holds: a sun_path of 108 bytes takes a path of at most 107.
    if (size_t(path.size()) >= sizeof(address.sun_path)) {
        *error = QStringLiteral("the path for NOTIFY_SOCKET is too long");
        return false;
    }
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const int on = 1;
    // SO_PASSCRED is set before bind, so that no message can arrive before the kernel attaches
    // credentials.
    if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof(on)) != 0 ||
        ::bind(fd, reinterpret_cast<const struct sockaddr *>(&address), sizeof(address)) != 0) {
        *error = QStringLiteral("cannot make NOTIFY_SOCKET: %1")
                     .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    socketPath = QFile::decodeName(path);
    notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &AppNotifySocket::readPending);
    return true;
}

void AppNotifySocket::readPending()
{
    for (;;) {
        QByteArray buffer(maxMessageBytes, Qt::Uninitialized);
        struct iovec part = {buffer.data(), size_t(buffer.size())};
        // The union gives the byte space the alignment that a cmsghdr needs.
        union {
            struct cmsghdr header;
            char space[CMSG_SPACE(sizeof(struct ucred))];
        } control = {};
        struct msghdr message = {};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = &control;
        message.msg_controllen = sizeof(control);
        // An empty queue makes this fail at once instead of blocking, which ends the loop. With
        // MSG_TRUNC the result is the datagram's full length, even when the buffer was shorter.
        const ssize_t got = ::recvmsg(fd, &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC | MSG_TRUNC);
        if (got < 0)
            return;
        const struct ucred *credentials = nullptr;
        for (struct cmsghdr *header = CMSG_FIRSTHDR(&message); header;
             header = CMSG_NXTHDR(&message, header)) {
            if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_CREDENTIALS &&
                header->cmsg_len == CMSG_LEN(sizeof(struct ucred)))
                credentials = reinterpret_cast<const struct ucred *>(CMSG_DATA(header));
        }
        if (!credentials || credentials->uid != ::getuid()) {
            emit refused(
                credentials
                    ? QStringLiteral("a message from uid %1 was left unread").arg(credentials->uid)
                    : QStringLiteral("a message without credentials was left unread"));
            continue;
        }
        // Hence the minimum: were the limit 100 bytes, a datagram of 250 would give got = 250 but
        // leave only 100 in the buffer.
        buffer.truncate(int(qMin<ssize_t>(got, maxMessageBytes)));
        handle(buffer);
    }
}

void AppNotifySocket::handle(const QByteArray &message)
{
    // The flags are acted on after the last line, so a STATUS= that follows WATCHDOG=1 in the same
    // message still goes out with the kick. A trigger wins over a kick, and a status alone emits
    // nothing.
    bool kick = false;
    bool trigger = false;
    for (const QByteArray &line : message.split('\n')) {
        if (line == "WATCHDOG=1")
            kick = true;
        else if (line == "WATCHDOG=trigger")
            trigger = true;
        else if (line.startsWith("STATUS="))
            lastStatus = QString::fromUtf8(line.mid(7));
        else if (line.startsWith("EXTEND_TIMEOUT_USEC=")) {
            // 20 is the length of "EXTEND_TIMEOUT_USEC=". "5000000" after it is passed on at once;
            // zero, a negative number or other text is ignored.
            bool ok = false;
            const qint64 microseconds = line.mid(20).toLongLong(&ok);
            if (ok && microseconds > 0)
                emit extended(microseconds);
        }
    }
    if (trigger)
        emit triggered(lastStatus);
    else if (kick)
        emit kicked(lastStatus);
}
