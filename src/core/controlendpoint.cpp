/*
 * Works out where the owner's control endpoint lies and where to look for it, and makes the folder
 * that holds it. ownerPath() picks one path for a scope and candidates() lists the places to try,
 * the system's first. Both rest on systemPath() and userPath(), so they agree unless an
 * environment variable overrides one side. prepareFolder() takes the endpoint's path and makes or
 * checks the folder around it.
 */
#include "controlendpoint.h"

#include <QDir>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace
{
#ifndef Q_OS_WIN
const char endpointName[] = "control";
const char folderName[] = "tarvelle-monitor";

QString firstRuntimeDirectory()
{
    const QString list = qEnvironmentVariable("RUNTIME_DIRECTORY");
    // systemd separates several runtime directories with colons; the first is used, and an unset
    // variable gives an empty string.
    return list.section(QLatin1Char(':'), 0, 0);
}

QString inFolder(const QString &folder)
{
    return folder + QLatin1Char('/') + QLatin1String(endpointName);
}
#endif
} // namespace

QString ControlEndpoint::ownerPath(Scope scope)
{
#ifdef Q_OS_WIN
    return scope == Scope::System ? systemPath() : userPath();
#else
    // A folder handed over by the service manager wins in either scope.
    const QString runtime = firstRuntimeDirectory();
    if (!runtime.isEmpty())
        return inFolder(runtime);
    return scope == Scope::System ? systemPath() : userPath();
#endif
}

QString ControlEndpoint::systemPath()
{
#ifdef Q_OS_WIN
    return QStringLiteral("tarvelle-monitor-control");
#else
    return inFolder(QStringLiteral("/run/") + QLatin1String(folderName));
#endif
}

QString ControlEndpoint::userPath()
{
#ifdef Q_OS_WIN
    return QStringLiteral("tarvelle-monitor-control-") + qEnvironmentVariable("USERNAME");
#else
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // Where the session manager would have put it; Qt's own fallback in /tmp
    // is not what another process of this user finds.
    if (runtime.isEmpty())
        runtime = QStringLiteral("/run/user/%1").arg(::geteuid());
    return inFolder(runtime + QLatin1Char('/') + QLatin1String(folderName));
#endif
}

QStringList ControlEndpoint::candidates()
{
    const QString chosen = qEnvironmentVariable("TARVELLE_CONTROL_ENDPOINTS");
    // The variable replaces both standard places instead of adding to them; its separator is ':'
    // on Unix and ';' on Windows.
    if (!chosen.isEmpty())
        return chosen.split(QDir::listSeparator(), Qt::SkipEmptyParts);
    return {systemPath(), userPath()};
}

bool ControlEndpoint::prepareFolder(const QString &endpoint, Scope scope, QString *error)
{
#ifdef Q_OS_WIN
    // The endpoint is a bare name on Windows, not a path, so there is no folder to make.
    Q_UNUSED(endpoint)
    Q_UNUSED(scope)
    Q_UNUSED(error)
    return true;
#else
    const QString folder = QFileInfo(endpoint).absolutePath();
    const QByteArray path = QFile::encodeName(folder);
    const mode_t mode = scope == Scope::User ? 0700 : 0755;
    // mkdir() makes the last folder only, so its parent must exist already.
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
    if (scope == Scope::System)
        return true;
    struct stat info;
    // lstat() does not follow a symbolic link, so a link in the folder's place is refused even
    // when it leads to a folder.
    if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        *error = QStringLiteral("%1 is not a folder").arg(folder);
        return false;
    }
    if (info.st_uid != ::geteuid()) {
        *error = QStringLiteral("%1 belongs to another user").arg(folder);
        return false;
    }
    // The mask takes in the set-id and sticky bits as well, so both 0755 and 01700 are set back to
    // 0700.
    if ((info.st_mode & 07777) != 0700 && ::chmod(path.constData(), 0700) != 0) {
        *error = QStringLiteral("cannot make %1 private: %2")
                     .arg(folder, QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    return true;
#endif
}
