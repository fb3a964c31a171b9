/*
 * Reports the service's state to systemd and reads the watchdog interval systemd set for it. The
 * specific notifications all go through notify(), which uses libsystemd where built with it, a
 * datagram of its own on other Linux builds, and elsewhere returns false. watchdogUsec() is split
 * the same way, with 0 meaning that no watchdog applies to this process.
 */
#include "systemdnotifier.h"

#if defined(TARVELLE_HAVE_LIBSYSTEMD)
#include <systemd/sd-daemon.h>
#elif defined(Q_OS_LINUX)
#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace
{

#if !defined(TARVELLE_HAVE_LIBSYSTEMD) && defined(Q_OS_LINUX)
// The protocol without libsystemd: one datagram to a Unix socket, a path or,
// starting with '@', an abstract name.
bool sendNotifyDatagram(const QByteArray &message)
{
    const QByteArray name = qgetenv("NOTIFY_SOCKET");
    // An unset variable gives an empty name, so outside systemd this ends before a socket is made.
    if (name.isEmpty() || (name.at(0) != '/' && name.at(0) != '@'))
        return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const bool abstract = name.at(0) == '@';
    // A path needs room for its terminating zero; an abstract name does not.
    if (size_t(name.size()) + (abstract ? 0 : 1) > sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    if (abstract)
        address.sun_path[0] = '\0';
    // Each byte within the length is part of an abstract name, so no terminating zero may be
    // counted: "@run" adds 4 bytes, the path "/run" 5. That zero is already there, from the zeroed
    // address.
    const auto length =
        socklen_t(offsetof(sockaddr_un, sun_path) + size_t(name.size()) + (abstract ? 0 : 1));

    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const ssize_t sent = ::sendto(fd, message.constData(), size_t(message.size()), MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr *>(&address), length);
    ::close(fd);
    return sent == message.size();
}
#endif

} // namespace

SystemdNotifier::SystemdNotifier(QObject *parent) : QObject(parent) {}

bool SystemdNotifier::notify(const QByteArray &assignments)
{
#if defined(TARVELLE_HAVE_LIBSYSTEMD)
    // sd_notify() returns 0 when NOTIFY_SOCKET is unset and a negative error on failure; only a
    // positive result means the message was sent.
    return sd_notify(0, assignments.constData()) > 0;
#elif defined(Q_OS_LINUX)
    return sendNotifyDatagram(assignments);
#else
    Q_UNUSED(assignments)
    return false;
#endif
}

bool SystemdNotifier::notifyReady()
{
    return notify(QByteArrayLiteral("READY=1"));
}

bool SystemdNotifier::notifyWatchdog()
{
    return notify(QByteArrayLiteral("WATCHDOG=1"));
}

bool SystemdNotifier::notifyStatus(const QString &text)
{
    QString line = text;
    for (QChar &c : line) {
        // Newlines separate assignments, so one inside the text would start another: "a\nREADY=1"
        // goes out as "a READY=1".
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char(' ');
    }
    return notify("STATUS=" + line.toUtf8());
}

bool SystemdNotifier::notifyReloading()
{
    return notify(QByteArrayLiteral("RELOADING=1"));
}

bool SystemdNotifier::notifyStopping()
{
    return notify(QByteArrayLiteral("STOPPING=1"));
}

qint64 SystemdNotifier::watchdogUsec()
{
#if defined(TARVELLE_HAVE_LIBSYSTEMD)
    uint64_t usec = 0;
    return sd_watchdog_enabled(0, &usec) > 0 ? qint64(usec) : 0;
#elif defined(Q_OS_LINUX)
    bool ok = false;
    // Child processes inherit these variables; WATCHDOG_PID names the one process they are meant
    // for, and another gets 0. When it is unset, WATCHDOG_USEC alone decides.
    if (qEnvironmentVariableIsSet("WATCHDOG_PID")) {
        const qint64 pid = qEnvironmentVariable("WATCHDOG_PID").toLongLong(&ok);
        if (!ok || pid != qint64(::getpid()))
            return 0;
    }
    const qint64 usec = qEnvironmentVariable("WATCHDOG_USEC").toLongLong(&ok);
    return ok && usec > 0 ? usec : 0;
#else
    return 0;
#endif
}
