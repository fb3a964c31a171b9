/*
 * Names the live process that holds a serial port, going by its lock file. holderDescription()
 * puts into words what holder() finds; holder() goes folder by folder through the names from
 * lockFileNames(), has parseLockFile() take a pid from the bytes, and stops at the first pid that
 * is alive. The program name in the file is only a fallback for the one /proc gives. Lock files
 * are only read here, so a stale one is passed over and left where it is.
 */
#include "core/platform/linux/serialportlock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <climits>
#include <cstring>
#include <signal.h>

namespace
{

// A lock file is a few lines; anything longer is not one.
constexpr qint64 maxLockFileBytes = 4096;

// QSerialPort's name for a port's lock file.
QString qtLockFileName(const QString &systemLocation)
{
    // /dev/ttyUSB0 gives LCK..ttyUSB0 and /dev/serial/by-id/x gives LCK..serial_by-id_x. A path
    // outside /dev/ keeps its leading slash as an underscore: /tmp/tty gives LCK.._tmp_tty.
    QString name =
        systemLocation.startsWith(QLatin1String("/dev/")) ? systemLocation.mid(5) : systemLocation;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStringLiteral("LCK..") + name;
}

QString systemLocation(const QString &portName)
{
    if (portName.startsWith(QLatin1Char('/')) || portName.startsWith(QLatin1String("./")) ||
        portName.startsWith(QLatin1String("../")))
        return portName;
    return QStringLiteral("/dev/") + portName;
}

bool isAlive(qint64 pid)
{
    // kill() reads 0 and negative pids as process groups, and a value above INT_MAX would change
    // when narrowed to pid_t, so neither may reach it. Signal 0 delivers nothing and only checks
    // that the process exists.
    if (pid <= 0 || pid > INT_MAX)
        return false;
    // EPERM: alive, but another user's.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// The program's name as started: "comm" is cut at 15 characters
// ("tarvelle-monito"), so it is only the last resort.
QString commandName(qint64 pid)
{
    const QString process = QStringLiteral("/proc/%1/").arg(pid);
    QFile cmdline(process + QStringLiteral("cmdline"));
    if (cmdline.open(QIODevice::ReadOnly)) {
        // The arguments in cmdline are separated by NUL bytes, so the first piece is the program
        // as it was called: /usr/bin/minicom becomes minicom. A zombie's cmdline is empty, which
        // leads on to the exe link.
        const QByteArray first = cmdline.read(4096).split('\0').value(0);
        const QString name = QFileInfo(QString::fromLocal8Bit(first)).fileName().trimmed();
        if (!name.isEmpty())
            return name;
    }
    const QString exe = QFileInfo(process + QStringLiteral("exe")).symLinkTarget();
    if (!exe.isEmpty())
        return QFileInfo(exe).fileName();
    QFile comm(process + QStringLiteral("comm"));
    if (!comm.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(comm.readAll()).trimmed();
}

} // namespace

QStringList SerialPortLock::defaultDirectories()
{
    return {QStringLiteral("/var/lock"),
            QStandardPaths::writableLocation(QStandardPaths::TempLocation)};
}

SerialPortLock::SerialPortLock(const QStringList &directories) : lockDirectories(directories) {}

QStringList SerialPortLock::lockFileNames(const QString &portName)
{
    if (portName.isEmpty())
        return {};
    const QString location = systemLocation(portName);
    QStringList names{qtLockFileName(location)};
    // Other programs may have opened the device itself rather than a link to it.
    const QString device = QFileInfo(location).canonicalFilePath();
    // A path that does not exist has an empty canonical path and adds no names. A link to
    // /dev/pts/3 adds LCK..pts_3 and LCK..3; for one to /dev/ttyUSB0 both rules give the same
    // name, hence the removal of duplicates.
    if (!device.isEmpty() && device != location) {
        names << qtLockFileName(device) << QStringLiteral("LCK..") + QFileInfo(device).fileName();
        names.removeDuplicates();
    }
    return names;
}

SerialPortLock::Holder SerialPortLock::parseLockFile(const QByteArray &content)
{
    Holder found;
    // simplified() strips the padding before the pid and turns line ends into spaces, so the first
    // word is the pid in both text forms. Text is tried before binary: the four bytes "1234" are
    // pid 1234, not a raw int.
    const QList<QByteArray> words = content.simplified().split(' ');
    bool ascii = false;
    const qint64 pid = words.value(0).toLongLong(&ascii);
    if (ascii) {
        found.pid = pid;
        // QLockFile's second line, or the word after the pid in minicom's form.
        const QList<QByteArray> lines = content.split('\n');
        // A space inside the trimmed first line means the program follows the pid there: "  1234
        // minicom root" gives minicom. Otherwise the second line is the program, and a file with
        // only a pid leaves the name empty.
        found.program = lines.at(0).trimmed().contains(' ') ? QString::fromUtf8(words.value(1))
                                                            : QString::fromUtf8(lines.value(1));
        found.program = found.program.trimmed();
    } else if (content.size() == 4) {
        // The old binary form: the pid as the writer's int.
        qint32 binaryPid = 0;
        std::memcpy(&binaryPid, content.constData(), sizeof(binaryPid));
        found.pid = binaryPid;
    }
    // An empty file, unreadable text and a pid of zero or less all end as the default Holder, so
    // pid 0 is the one value callers need to test.
    if (found.pid <= 0)
        return Holder();
    return found;
}

SerialPortLock::Holder SerialPortLock::holder(const QString &portName) const
{
    const QStringList names = lockFileNames(portName);
    for (const QString &directory : lockDirectories) {
        if (directory.isEmpty())
            continue;
        for (const QString &name : names) {
            QFile file(QDir(directory).filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            Holder found = parseLockFile(file.read(maxLockFileBytes));
            // A dead pid does not end the search, as another name or folder may still have a live
            // holder's file.
            if (!isAlive(found.pid))
                continue;
            const QString comm = commandName(found.pid);
            if (!comm.isEmpty())
                found.program = comm;
            return found;
        }
    }
    return Holder();
}

QString SerialPortLock::holderDescription(const QString &portName) const
{
    const Holder found = holder(portName);
    if (found.pid == 0)
        return QString();
    if (found.program.isEmpty())
        return QCoreApplication::translate("SerialPortLock", "held by pid %1").arg(found.pid);
    return QCoreApplication::translate("SerialPortLock", "held by %1 (pid %2)")
        .arg(found.program)
        .arg(found.pid);
}
