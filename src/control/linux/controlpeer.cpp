/*
 * Decides what a connected client may do from the credentials the kernel recorded for its socket.
 * Root and the user this process runs as have full rights; members of the command group may send
 * commands but not change the configuration. standingOf() gives only the client's standing, while
 * the constructor also finds its program and the reason for a refusal. Both ask inGroup(), which
 * tries the primary group, then the groups the process holds, then the group database.
 */
#include "control/controlpeer.h"

#include <QFile>
#include <QVector>

#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const char defaultCommandGroup[] = "dialout";

// The full path, not the 15 characters of comm: /proc/<pid>/exe, or where
// that cannot be read (another user's process) the first word of cmdline.
QString programOf(pid_t pid)
{
    const QString proc = QStringLiteral("/proc/%1/").arg(pid);
    const QString exe = QFile::symLinkTarget(proc + QStringLiteral("exe"));
    if (!exe.isEmpty())
        return exe;
    QFile cmdline(proc + QStringLiteral("cmdline"));
    if (!cmdline.open(QIODevice::ReadOnly))
        return QString();
    // Zero bytes part the arguments in cmdline, so "/usr/bin/app", zero, "--verbose" gives
    // /usr/bin/app. An empty file gives an empty name.
    const QByteArray first = cmdline.read(4096).split('\0').value(0);
    return QString::fromLocal8Bit(first);
}

QString userName(uid_t uid)
{
    struct passwd entry;
    struct passwd *found = nullptr;
    QByteArray buffer(16384, Qt::Uninitialized);
    // A user without an entry is no error to getpwuid_r: it returns 0 and leaves found null, so
    // both are tested. The name lies in buffer and is copied out before that goes.
    if (::getpwuid_r(uid, &entry, buffer.data(), size_t(buffer.size()), &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    return QString();
}

bool groupId(const QString &name, gid_t *gid)
{
    struct group entry;
    struct group *found = nullptr;
    QByteArray buffer(65536, Qt::Uninitialized);
    // An entry too large for the buffer fails as well and counts as an unknown group, which grants
    // nothing.
    if (::getgrnam_r(name.toLocal8Bit().constData(), &entry, buffer.data(), size_t(buffer.size()),
                     &found) != 0 ||
        !found)
        return false;
    *gid = found->gr_gid;
    return true;
}

// The groups the peer process holds now; the group database when the kernel
// cannot tell (before Linux 4.13).
bool peerGroups(int fd, const struct ucred &credentials, QVector<gid_t> *groups)
{
    socklen_t length = socklen_t(64 * sizeof(gid_t));
    // The first try has room for 64 groups. When that is too small the kernel fails with ERANGE
    // and writes the needed bytes into length: 100 groups make it 400, and the second try has room
    // for 100. On success length is what was filled, so the list shrinks to fit.
    for (int attempt = 0; attempt < 2; ++attempt) {
        groups->resize(int(length / sizeof(gid_t)));
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERGROUPS, groups->data(), &length) == 0) {
            groups->resize(int(length / sizeof(gid_t)));
            return true;
        }
        if (errno != ERANGE)
            break;
    }
    const QString name = userName(credentials.uid);
    if (name.isEmpty())
        return false;
    int count = 64;
    // The same two steps, counted in entries: getgrouplist returns -1 and sets count to the number
    // it needs.
    for (int attempt = 0; attempt < 2; ++attempt) {
        groups->resize(count);
        if (::getgrouplist(name.toLocal8Bit().constData(), credentials.gid, groups->data(),
                           &count) >= 0) {
            groups->resize(count);
            return true;
        }
    }
    return false;
}

QString userText(uid_t uid)
{
    const QString name = userName(uid);
    return name.isEmpty() ? QStringLiteral("uid %1").arg(uid)
                          : QStringLiteral("uid %1 (%2)").arg(uid).arg(name);
}

QString groupOrDefault(const QString &commandGroup)
{
    return commandGroup.isEmpty() ? QLatin1String(defaultCommandGroup) : commandGroup;
}

bool inGroup(int fd, const struct ucred &credentials, const QString &group)
{
    gid_t wanted = 0;
    if (!groupId(group, &wanted))
        return false;
    QVector<gid_t> groups;
    // The primary group is compared by itself because the kernel's list holds the supplementary
    // groups only. If no list can be had, the peer counts as no member.
    return credentials.gid == wanted ||
           (peerGroups(fd, credentials, &groups) && groups.contains(wanted));
}
} // namespace

ControlAdmission::Peer ControlPeer::standingOf(qintptr descriptor, const QString &commandGroup)
{
    const int fd = int(descriptor);
    ControlAdmission::Peer peer;
    struct ucred credentials = {};
    socklen_t length = sizeof(credentials);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) {
        peer.user = peer.who = QStringLiteral("an unknown peer");
        return peer;
    }
    // user is the bare number, such as "1000"; who is for people to read, such as "uid 1000
    // (backup)", or "uid 1000" when there is no name.
    peer.user = QString::number(credentials.uid);
    peer.who = userText(credentials.uid);
    if (credentials.uid == 0 || credentials.uid == ::geteuid())
        peer.standing = ControlAdmission::Standing::Owner;
    else if (inGroup(fd, credentials, groupOrDefault(commandGroup)))
        peer.standing = ControlAdmission::Standing::PortGroup;
    return peer;
}

ControlPeer::ControlPeer(qintptr descriptor, const QString &commandGroup, const QString &appGroup)
{
    const int fd = int(descriptor);
    struct ucred credentials = {};
    socklen_t length = sizeof(credentials);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) {
        who = QStringLiteral("an unknown peer");
        why = QStringLiteral("the peer's credentials could not be read");
        return;
    }
    const QString name = userName(credentials.uid);
    peerUser = name.isEmpty() ? QStringLiteral("uid %1").arg(credentials.uid) : name;
    programPath = programOf(credentials.pid);
    who = QStringLiteral("%1, pid %2").arg(userText(credentials.uid)).arg(credentials.pid);

    // The owner's own user runs it anyway (a user's tray program or service).
    if (credentials.uid == 0 || credentials.uid == ::geteuid()) {
        // Returning here skips the group lookups, so appGroupMember keeps its initial value for
        // root and the owner's user.
        allowed = administrator = true;
        return;
    }
    // An empty appGroup means no group at all, whereas an empty commandGroup stands for the
    // default one.
    appGroupMember = !appGroup.isEmpty() && inGroup(fd, credentials, appGroup);
    const QString group = groupOrDefault(commandGroup);
    // The refusal is written first and cleared if the peer turns out to be a member, so a reason
    // remains only where commands are refused.
    why = QStringLiteral("commands are for root and the members of group %1").arg(group);
    allowed = inGroup(fd, credentials, group);
    if (allowed)
        why.clear();
}

// Tests administrator, not allowed: a member of the command group may send commands and still gets
// this refusal.
QString ControlPeer::configurationRefusal() const
{
    if (administrator)
        return QString();
    const QString owner = userName(::geteuid());
    return QStringLiteral("changes to the configuration are for root and user %1")
        .arg(owner.isEmpty() ? QString::number(::geteuid()) : owner);
}

// Whoever may open the port through its group may also command: a device of group uucp gives
// "uucp". An empty path, a missing device, group root or a group without a name falls back to the
// default. stat follows links, so a link to the device gives the device's own group.
QString ControlPeer::commandGroupFor(const QString &portPath)
{
    struct stat info;
    if (!portPath.isEmpty() && ::stat(QFile::encodeName(portPath).constData(), &info) == 0 &&
        info.st_gid != 0) {
        struct group entry;
        struct group *found = nullptr;
        QByteArray buffer(65536, Qt::Uninitialized);
        if (::getgrgid_r(info.st_gid, &entry, buffer.data(), size_t(buffer.size()), &found) == 0 &&
            found)
            return QString::fromLocal8Bit(found->gr_name);
    }
    return QLatin1String(defaultCommandGroup);
}
