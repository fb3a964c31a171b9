#include "core/platform/linux/linuxplatform.h"

#include "core/platform/linux/autostartentry.h"
#include "core/platform/linux/inotifyportwatcher.h"
#include "core/platform/linux/linuxechosocket.h"
#include "core/platform/linux/linuxportinspector.h"
#include "core/platform/linux/logindreboot.h"
#include "core/platform/linux/logindsleepwatcher.h"
#include "core/platform/linux/networkmanagerreapply.h"
#include "core/platform/linux/rawserialline.h"
#include "core/platform/linux/serialportlock.h"
#include "core/platform/linux/sysfsserialports.h"
#include "core/resetguard/bootinfo.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <malloc.h>
#include <sys/statvfs.h>
#include <unistd.h>

#if defined(TARVELLE_HAVE_LIBSYSTEMD)
#include <systemd/sd-daemon.h>
#else
#include <cstddef>
#include <sys/socket.h>
#include <sys/un.h>
#endif

namespace
{
// One open and one read: the uptime is read at every check. /proc files
// report no size, so a bounded amount is read.
QByteArray readSmallFile(const char *path)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QByteArray();
    char text[256];
    const ssize_t length = ::read(fd, text, sizeof text);
    ::close(fd);
    return length > 0 ? QByteArray(text, int(length)) : QByteArray();
}

#if !defined(TARVELLE_HAVE_LIBSYSTEMD)
// The protocol without libsystemd: one datagram to a Unix socket, a path or,
// starting with '@', an abstract name.
bool sendNotifyDatagram(const QByteArray &message)
{
    const QByteArray name = qgetenv("NOTIFY_SOCKET");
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

const Platform &Platform::system()
{
    static const LinuxPlatform platform;
    return platform;
}

QVector<SerialPortEntry> LinuxPlatform::serialPorts() const
{
    return SysfsSerialPorts().list();
}

QString LinuxPlatform::stableNameFolder() const
{
    return QStringLiteral("/dev/serial/by-id");
}

bool LinuxPlatform::namesPort(const QString &stored, const SerialPortEntry &entry) const
{
    return stored == entry.portName || stored == entry.systemName ||
           stored == QStringLiteral("/dev/") + entry.systemName;
}

// An unplugged board is retried on every tick. Opening takes a lock file
// that is written through to disk, so a missing device node is reported
// the way a failed open would report it, without trying. A node that exists
// but may not be touched (EPERM: a service's device policy; EACCES: a folder
// on the way) is no missing one: the refusal is reported as such.
Platform::Presence LinuxPlatform::portPresence(const QString &port) const
{
    if (port.isEmpty())
        return Presence::Present;
    const QString path = port.startsWith(QLatin1Char('/')) ? port : QStringLiteral("/dev/") + port;
    if (::access(QFile::encodeName(path).constData(), F_OK) == 0)
        return Presence::Present;
    switch (errno) {
    case EPERM:
        return Presence::RefusedByPolicy;
    case EACCES:
        return Presence::Present; // the open tells how it is refused
    default:
        return Presence::Missing;
    }
}

QString LinuxPlatform::portHolder(const QString &port) const
{
    return SerialPortLock().holderDescription(port);
}

QString LinuxPlatform::openFailureHint(const QString &reason) const
{
    if (reason.contains(QLatin1String("Permission denied"), Qt::CaseInsensitive))
        return QCoreApplication::translate(
            "LinkState",
            "Join the dialout group (sudo usermod -aG dialout $USER), then log in again");
    return QString();
}

UsbIdentity LinuxPlatform::portIdentity(const QString &port) const
{
    // The stored name, then each link on the way: /dev/serial/by-id/... and
    // /dev/tarvelle-board lead to the tty that sysfs knows.
    const SysfsSerialPorts sysfs;
    QFileInfo at(InotifyPortWatcher::pathOf(port));
    for (int step = 0; step < 8; ++step) {
        if (sysfs.has(at.fileName()))
            return sysfs.identity(at.fileName());
        if (!at.isSymLink())
            break;
        at = QFileInfo(at.symLinkTarget());
    }
    return UsbIdentity();
}

QString LinuxPlatform::portWithIdentity(const UsbIdentity &) const
{
    // A board keeps its name through /dev/serial/by-id or the link that
    // tarvelle-monitorctl pin makes: nothing is taken by identity here.
    return QString();
}

PortWatcher *LinuxPlatform::createPortWatcher(QObject *parent) const
{
    return new InotifyPortWatcher(parent);
}

PortInspector *LinuxPlatform::createPortInspector(const DoctorSources &sources) const
{
    return new LinuxPortInspector(sources);
}

SleepWatcher *LinuxPlatform::createSleepWatcher(QObject *parent) const
{
    return new LogindSleepWatcher(parent);
}

bool LinuxPlatform::startsAtLogOn() const
{
    return AutostartEntry::isRegistered();
}

bool LinuxPlatform::setStartAtLogOn(bool on, const QString &executablePath) const
{
    return on ? AutostartEntry::add(executablePath) : AutostartEntry::remove();
}

bool LinuxPlatform::notifyServiceManager(const QByteArray &assignments) const
{
#if defined(TARVELLE_HAVE_LIBSYSTEMD)
    return sd_notify(0, assignments.constData()) > 0;
#else
    return sendNotifyDatagram(assignments);
#endif
}

qint64 LinuxPlatform::serviceWatchdogUsec() const
{
#if defined(TARVELLE_HAVE_LIBSYSTEMD)
    uint64_t usec = 0;
    return sd_watchdog_enabled(0, &usec) > 0 ? qint64(usec) : 0;
#else
    bool ok = false;
    if (qEnvironmentVariableIsSet("WATCHDOG_PID")) {
        const qint64 pid = qEnvironmentVariable("WATCHDOG_PID").toLongLong(&ok);
        if (!ok || pid != qint64(::getpid()))
            return 0;
    }
    const qint64 usec = qEnvironmentVariable("WATCHDOG_USEC").toLongLong(&ok);
    return ok && usec > 0 ? usec : 0;
#endif
}

QString LinuxPlatform::stateFolder() const
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // The XDG base directory rules say to ignore relative paths.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/tarvelle-monitor");
}

QStringList LinuxPlatform::pingArguments(int replyWaitMs, const QString &address) const
{
    // iputils takes seconds; QString::number always writes a dot, whatever
    // the locale ("0,2" would read as 0, which means no limit).
    return {QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-W"),
            QString::number(replyWaitMs / 1000.0), address.trimmed()};
}

EchoSocket *LinuxPlatform::createEchoSocket(QAbstractSocket::NetworkLayerProtocol family,
                                            QObject *parent, QString *reason) const
{
    return LinuxEchoSocket::open(family, parent, reason);
}

QString LinuxPlatform::bootId() const
{
    return BootInfo::parseBootId(readSmallFile("/proc/sys/kernel/random/boot_id"));
}

qint64 LinuxPlatform::uptimeMs() const
{
    // The file rather than the clock behind it (CLOCK_BOOTTIME), like the
    // boot id: whatever a mount namespace shows there, both agree.
    const QByteArray text = readSmallFile("/proc/uptime");
    if (!text.isEmpty())
        return BootInfo::parseUptimeMs(text);
    timespec now{};
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return -1;
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

NetworkReapply *LinuxPlatform::createNetworkReapply(QObject *parent) const
{
    return new NetworkManagerReapply(parent);
}

SystemReboot *LinuxPlatform::createSystemReboot(QObject *parent) const
{
    return new LogindReboot(parent);
}

void LinuxPlatform::syncDisks() const
{
    ::sync();
}

void LinuxPlatform::returnFreedMemory() const
{
    // glibc keeps freed memory in its arenas for the next allocation; a
    // hidden window makes none of the size its widgets freed.
    malloc_trim(0);
}

QStringList LinuxPlatform::unavailableCheckKinds() const
{
    return QStringList();
}

bool LinuxPlatform::diskSpace(const QString &path, DiskSpace *space, QString *error) const
{
    struct statvfs fs {
    };
    if (statvfs(QFile::encodeName(path).constData(), &fs) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const auto block = qint64(fs.f_frsize ? fs.f_frsize : fs.f_bsize);
    space->bytesFree = qint64(fs.f_bavail) * block;
    space->bytesTotal = qint64(fs.f_blocks) * block;
    // Some file systems (btrfs, vfat) count no inodes: they cannot run out.
    space->inodesFree = fs.f_files > 0 ? qint64(fs.f_favail) : -1;
    space->inodesTotal = fs.f_files > 0 ? qint64(fs.f_files) : -1;
    return true;
}

// Blocking calls on the shared system bus connection, which Qt makes safe
// from any thread; a check calls this from a pool thread.
Platform::ServiceState LinuxPlatform::serviceState(const QString &service, int timeoutMs,
                                                   QString *words) const
{
    const QString manager = QStringLiteral("org.freedesktop.systemd1");
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        *words = QCoreApplication::translate("LinuxPlatform", "no system bus: %1")
                     .arg(bus.lastError().message());
        return ServiceState::Unknown;
    }
    QDBusMessage load = QDBusMessage::createMethodCall(
        manager, QStringLiteral("/org/freedesktop/systemd1"),
        QStringLiteral("org.freedesktop.systemd1.Manager"), QStringLiteral("LoadUnit"));
    load << service;
    const QDBusMessage unit = bus.call(load, QDBus::Block, timeoutMs);
    if (unit.type() != QDBusMessage::ReplyMessage || unit.arguments().isEmpty()) {
        *words = unit.errorMessage().isEmpty() ? unit.errorName() : unit.errorMessage();
        // Only a unit systemd does not have fails; no answer, no right to
        // ask, no systemd on the bus: nobody can tell.
        return unit.errorName() == QLatin1String("org.freedesktop.systemd1.NoSuchUnit")
                   ? ServiceState::Inactive
                   : ServiceState::Unknown;
    }
    const QString path = unit.arguments().constFirst().value<QDBusObjectPath>().path();
    const QStringList states{QStringLiteral("ActiveState"), QStringLiteral("SubState"),
                             QStringLiteral("LoadState")};
    QStringList said;
    for (const QString &property : states) {
        // A message of its own for each: QDBusMessage's arguments are shared
        // between copies.
        QDBusMessage ask = QDBusMessage::createMethodCall(
            manager, path, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("Get"));
        ask << QStringLiteral("org.freedesktop.systemd1.Unit") << property;
        const QDBusMessage reply = bus.call(ask, QDBus::Block, timeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            *words = reply.errorMessage();
            return ServiceState::Unknown;
        }
        said << reply.arguments().constFirst().value<QDBusVariant>().variant().toString();
    }
    *words = QStringLiteral("%1 (%2), %3").arg(said.value(0), said.value(1), said.value(2));
    return said.value(0) == QLatin1String("active") || said.value(0) == QLatin1String("reloading")
               ? ServiceState::Active
               : ServiceState::Inactive;
}

std::unique_ptr<SerialLine> LinuxPlatform::createSerialLine() const
{
    return std::make_unique<RawSerialLine>();
}
