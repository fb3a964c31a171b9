/*
 * Works out where the control socket lies for each kind of owner and prepares the folder that
 * holds it. The path functions only build text from the environment and the settings folder, and
 * an empty result means that no such endpoint applies. prepareFolder() is the one that changes the
 * disk, and it has to succeed before a socket can be bound at the path.
 */
#include "control/controlendpointpaths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const char endpointName[] = "control";
const char folderName[] = "tarvelle-monitor";

QString inFolder(const QString &folder)
{
    return folder + QLatin1Char('/') + QLatin1String(endpointName);
}

QString runtimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // Where the session manager would have put it; Qt's own fallback in /tmp
    // is not what another process of this user finds.
    if (runtime.isEmpty())
        return QStringLiteral("/run/user/%1").arg(::geteuid());
    return runtime;
}
} // namespace

QString ControlEndpointPaths::systemPath()
{
    return inFolder(QStringLiteral("/run/") + QLatin1String(folderName));
}

QString ControlEndpointPaths::userPath()
{
    return inFolder(runtimeFolder() + QLatin1Char('/') + QLatin1String(folderName));
}

// A settings folder other than ~/.config gets an endpoint of its own, so that two instances with
// separate settings do not meet on one socket. The default folder gives an empty path.
QString ControlEndpointPaths::instancePath()
{
    // Where QSettings keeps the tray program's settings.
    const QString settings =
        QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    // Both sides are cleaned, so a trailing or doubled slash does not make the default folder look
    // like another one.
    if (settings == QDir::cleanPath(QDir::homePath() + QStringLiteral("/.config")))
        return QString();
    // Short, whatever the folder's length: a socket's path has 107 bytes.
    const QString tag = QString::fromLatin1(
        QCryptographicHash::hash(QFile::encodeName(settings), QCryptographicHash::Sha1)
            .toHex()
            .left(12));
    // For user 1000 this is /run/user/1000/tarvelle-monitor-, 12 hex digits and /control: 52
    // bytes.
    return inFolder(runtimeFolder() + QLatin1Char('/') + QLatin1String(folderName) +
                    QLatin1Char('-') + tag);
}

// "/run/a:/run/b" gives /run/a/control; an unset variable gives an empty path.
QString ControlEndpointPaths::serviceManagerPath()
{
    // systemd's RuntimeDirectory= may list several folders: the first is ours.
    const QString runtime =
        qEnvironmentVariable("RUNTIME_DIRECTORY").section(QLatin1Char(':'), 0, 0);
    return runtime.isEmpty() ? QString() : inFolder(runtime);
}

bool ControlEndpointPaths::prepareFolder(const QString &endpoint, ControlEndpoint::Scope scope,
                                         QString *error)
{
    const QString folder = QFileInfo(endpoint).absolutePath();
    const QByteArray path = QFile::encodeName(folder);
    const mode_t mode = scope == ControlEndpoint::Scope::User ? 0700 : 0755;
    // The folder is made without looking first, and EEXIST tells that it was there: no gap lies
    // between a test and the making.
    if (::mkdir(path.constData(), mode) == 0) {
        // Whatever the umask (the service's is 0077), clients must enter it.
        if (::chmod(path.constData(), mode) != 0) {
            *error = QStringLiteral("cannot open %1 to its clients: %2")
                         .arg(folder, QString::fromLocal8Bit(strerror(errno)));
            return false;
        }
    } else if (errno != EEXIST) {
        *error = QStringLiteral("cannot make %1: %2")
                     .arg(folder, QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    if (scope == ControlEndpoint::Scope::System)
        return true;
    struct stat info;
    // lstat does not follow links, so a symbolic link in the folder's place is refused even if it
    // leads to a folder.
    if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        *error = QStringLiteral("%1 is not a folder").arg(folder);
        return false;
    }
    // This comes before the chmod below, because an owner running as root could change the mode of
    // another user's folder.
    if (info.st_uid != ::geteuid()) {
        *error = QStringLiteral("%1 belongs to another user").arg(folder);
        return false;
    }
    // The mask takes in the setuid, setgid and sticky bits too: 0755 and 01700 are both set to
    // 0700.
    if ((info.st_mode & 07777) != 0700 && ::chmod(path.constData(), 0700) != 0) {
        *error = QStringLiteral("cannot make %1 private: %2")
                     .arg(folder, QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    return true;
}
