#include "control/controlowneridentity.h"

#include <pwd.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <vector>

namespace
{
// The system service's user (its unit's User=); systemd gives it, static or
// dynamic, a name in the user database while the service runs.
const char serviceUser[] = "tarvelle-monitord";

bool isServiceUser(uid_t uid)
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry{};
    passwd *found = nullptr;
    return getpwnam_r(serviceUser, &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
           found->pw_uid == uid;
}
} // namespace

QString ControlOwnerIdentity::distrust(qintptr descriptor, bool systemEndpoint)
{
    Q_UNUSED(systemEndpoint)
    ucred peer{};
    socklen_t length = sizeof(peer);
    if (getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0)
        return QStringLiteral("who serves it cannot be read");
    if (peer.uid == 0 || peer.uid == geteuid() || isServiceUser(peer.uid))
        return QString();
    return QStringLiteral("served by uid %1 (pid %2), neither root, the service's user nor this "
                          "user: not trusted")
        .arg(peer.uid)
        .arg(peer.pid);
}
