/*
 * Decides whether a process is alive, either from the pid in a file or by searching for an
 * executable. The constructor reads both keys and reports a problem unless exactly one is set.
 * job() copies them into a lambda that uses no member of the check, so it can run on another
 * thread. Both ways ask the Platform first and turn to /proc only when it answers NotHere or there
 * is no Platform. A failed lookup gives Unknown, since it says nothing about the process itself.
 */
#include "core/checks/processcheck.h"

#include "core/checks/checkkeys.h"
#include "core/platform/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

ProcessCheck::ProcessCheck(const Common &common, CheckKeys &keys, QObject *parent)
    : Check(QStringLiteral("process"), common, parent)
{
    pidFile = keys.text(QStringLiteral("Pid_file"));
    executable = keys.text(QStringLiteral("Executable"));
    // Equal emptiness means that both are set or neither is; either case is a problem.
    if (pidFile.isEmpty() == executable.isEmpty())
        keys.problem(QStringLiteral("Pid_file"), tr("give either Pid_file= or Executable="));
}

char ProcessCheck::processState(const QString &root, qint64 pid)
{
    QFile stat(kernelFile(root, QStringLiteral("/proc/%1/stat").arg(pid)));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // "pid (comm) S ...": the name may hold blanks and parentheses.
    const QByteArray line = stat.readAll();
    // The last ')' ends the name even when the name holds one itself: in "7 (a) b) S 1" the search
    // from the right finds the one before " S", and the state letter stands two bytes further on.
    const int close = line.lastIndexOf(')');
    // A line cut off before the state letter counts as no process.
    if (close < 0 || close + 2 >= line.size())
        return 0;
    return line.at(close + 2);
}

namespace
{
// The process's executable: the link where it can be read (root, or one's
// own processes), else the first word of its command line.
QString executableOf(const QString &procDir)
{
    const QString link = QFileInfo(procDir + QStringLiteral("/exe")).symLinkTarget();
    if (!link.isEmpty())
        return link;
    QFile cmdline(procDir + QStringLiteral("/cmdline"));
    if (!cmdline.open(QIODevice::ReadOnly))
        return QString();
    // NUL bytes separate the arguments, so the first piece is the program as it was called. A
    // kernel thread has no command line and gives an empty string.
    return QString::fromLocal8Bit(cmdline.readAll().split('\0').value(0));
}
} // namespace

// Reads /proc on a pool thread: a few hundred small files.
Check::Job ProcessCheck::job() const
{
    const QString root = common().root;
    const QString pidPath = pidFile;
    const QString wanted = executable;
    // The Platform is only borrowed, so it must outlive a job that is still running.
    const Platform *system = common().platform;
    return [root, pidPath, wanted, system]() -> Result {
        if (!pidPath.isEmpty()) {
            QFile file(pidPath);
            if (!file.open(QIODevice::ReadOnly))
                return {Outcome::Fail, tr("%1 is missing").arg(pidPath)};
            bool ok = false;
            // 64 bytes hold any pid and bound the read if the file is something else; trimming
            // drops the usual final newline.
            const qint64 pid = file.read(64).trimmed().toLongLong(&ok);
            if (!ok || pid <= 0)
                return {Outcome::Fail, tr("%1 holds no process id").arg(pidPath)};
            Platform::ProcessState seen = Platform::ProcessState::Gone;
            QString words;
            const Platform::Lookup asked =
                system ? system->processState(pid, &seen, &words) : Platform::Lookup::NotHere;
            if (asked == Platform::Lookup::Failed)
                return {Outcome::Unknown, tr("process %1: %2").arg(pid).arg(words)};
            if (asked == Platform::Lookup::Done) {
                if (seen == Platform::ProcessState::Gone)
                    return {Outcome::Fail, tr("process %1 is gone").arg(pid)};
                if (seen == Platform::ProcessState::Zombie)
                    return {Outcome::Fail, tr("process %1 is a zombie").arg(pid)};
                return {Outcome::Pass, tr("process %1 is alive (%2)").arg(pid).arg(words)};
            }
            const char state = processState(root, pid);
            if (state == 0)
                return {Outcome::Fail, tr("process %1 is gone").arg(pid)};
            // 'X' is a dead process, reported in the same words as a zombie.
            if (state == 'Z' || state == 'X')
                return {Outcome::Fail, tr("process %1 is a zombie").arg(pid)};
            return {Outcome::Pass, tr("process %1 is alive (%2)").arg(pid).arg(QChar(state))};
        }
        QVector<qint64> pids;
        QString words;
        switch (system ? system->processesOf(wanted, &pids, &words) : Platform::Lookup::NotHere) {
        case Platform::Lookup::Done:
            if (pids.isEmpty())
                return {Outcome::Fail, tr("no process of %1").arg(wanted)};
            return {Outcome::Pass, tr("%1 runs as process %2").arg(wanted).arg(pids.constFirst())};
        case Platform::Lookup::Failed:
            return {Outcome::Unknown, words};
        case Platform::Lookup::NotHere:
            break;
        }
        // An absolute path must match whole; for a bare name only the file name is compared, so
        // "sshd" matches /usr/sbin/sshd.
        const bool byPath = QFileInfo(wanted).isAbsolute();
        const QString proc = kernelFile(root, QStringLiteral("/proc"));
        const QStringList entries = QDir(proc).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        int zombies = 0;
        for (const QString &entry : entries) {
            bool ok = false;
            // Folders whose names are not numbers, such as /proc/sys, are no processes.
            const qint64 pid = entry.toLongLong(&ok);
            if (!ok)
                continue;
            const QString exe = executableOf(proc + QLatin1Char('/') + entry);
            // A replaced executable reads "... (deleted)".
            QString plain = exe;
            plain.remove(QStringLiteral(" (deleted)"));
            if (exe.isEmpty() || (byPath ? plain != wanted : QFileInfo(plain).fileName() != wanted))
                continue;
            const char state = processState(root, pid);
            // A zombie does not end the search, because a later entry may be a live process of the
            // same executable.
            if (state == 'Z' || state == 'X') {
                ++zombies;
                continue;
            }
            // State 0 means that the process ended after the folder was listed, so the search goes
            // on.
            if (state != 0)
                return {Outcome::Pass, tr("%1 runs as process %2").arg(wanted).arg(pid)};
        }
        if (zombies > 0)
            return {Outcome::Fail, tr("%1 is only a zombie").arg(wanted)};
        return {Outcome::Fail, tr("no process of %1").arg(wanted)};
    };
}
