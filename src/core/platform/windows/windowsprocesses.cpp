/*
 * Answers two questions through Win32: what state a process id is in, and which ids run a given
 * executable. Both lookups tell a question that failed (Failed, with the system's error in words)
 * from one that was answered (Done), and an answer may be that the process is gone or that no id
 * was appended. The search by executable walks a snapshot of the processes and leaves the
 * comparing to matches(), which works on strings alone.
 */
#include "core/platform/windows/windowsprocesses.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <windows.h>

#include <tlhelp32.h>

namespace
{
QString imagePathOf(DWORD pid)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process)
        return QString();
    wchar_t path[MAX_PATH * 2] = {};
    DWORD size = DWORD(sizeof(path) / sizeof(path[0]));
    const bool read = QueryFullProcessImageNameW(process, 0, path, &size);
    CloseHandle(process);
    return read ? QString::fromWCharArray(path, int(size)) : QString();
}

QString systemError(DWORD code)
{
    return QStringLiteral("%1 (error %2)").arg(qt_error_string(int(code))).arg(code);
}
} // namespace

// A process that has ended stays as an object while anyone holds a handle
// on it, as a zombie does on Linux; its exit code is then known.
Platform::Lookup WindowsProcesses::state(qint64 pid, Platform::ProcessState *state, QString *words)
{
    // The range is checked before the cast to DWORD, which would wrap: 4294967297 would become
    // process 1. Zero and negative ids count as gone.
    if (pid <= 0 || pid > qint64(MAXDWORD)) {
        *state = Platform::ProcessState::Gone;
        return Platform::Lookup::Done;
    }
    // SYNCHRONIZE is what the wait below needs. Where it is refused, the second try asks for the
    // query right alone, and the exit code has to decide instead.
    HANDLE process =
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, DWORD(pid));
    if (!process)
        process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!process) {
        const DWORD error = GetLastError();
        // OpenProcess gives this error for an id that no process has, so it is an answer and not a
        // failure.
        if (error == ERROR_INVALID_PARAMETER) {
            *state = Platform::ProcessState::Gone;
            return Platform::Lookup::Done;
        }
        if (error == ERROR_ACCESS_DENIED) {
            // Only a process that is there refuses: one of a protected kind.
            *state = Platform::ProcessState::Alive;
            *words = QCoreApplication::translate("WindowsProcesses", "not ours to query");
            return Platform::Lookup::Done;
        }
        *words = systemError(error);
        return Platform::Lookup::Failed;
    }
    DWORD code = 0;
    const bool read = GetExitCodeProcess(process, &code);
    // A wait of zero only looks: WAIT_TIMEOUT means still running. A program that ended with code
    // 259, the value of STILL_ACTIVE, is signalled here and so counts as a zombie.
    const DWORD waited = WaitForSingleObject(process, 0);
    CloseHandle(process);
    // STILL_ACTIVE is also an exit code a program may choose; the wait tells.
    const bool running =
        waited == WAIT_TIMEOUT || (waited == WAIT_FAILED && read && code == STILL_ACTIVE);
    if (running) {
        *state = Platform::ProcessState::Alive;
        *words = QCoreApplication::translate("WindowsProcesses", "running");
    } else {
        *state = Platform::ProcessState::Zombie;
        *words =
            QCoreApplication::translate("WindowsProcesses", "ended with exit code %1").arg(code);
    }
    return Platform::Lookup::Done;
}

bool WindowsProcesses::matches(const QString &wanted, const QString &fileName,
                               const QString &imagePath)
{
    // A path has to match whole, extension included, and an image path that could not be read
    // (empty) matches nothing.
    if (QFileInfo(wanted).isAbsolute() || wanted.contains(QLatin1Char('\\')))
        return !imagePath.isEmpty() &&
               QDir::cleanPath(QDir::fromNativeSeparators(imagePath))
                       .compare(QDir::cleanPath(QDir::fromNativeSeparators(wanted)),
                                Qt::CaseInsensitive) == 0;
    if (fileName.compare(wanted, Qt::CaseInsensitive) == 0)
        return true;
    // Asked for "App", this finds App.exe; asked for "App.exe", it does not go on to try
    // "App.exe.exe".
    return !wanted.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive) &&
           fileName.compare(wanted + QStringLiteral(".exe"), Qt::CaseInsensitive) == 0;
}

Platform::Lookup WindowsProcesses::ofExecutable(const QString &executable, QVector<qint64> *pids,
                                                QString *words)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        *words = systemError(GetLastError());
        return Platform::Lookup::Failed;
    }
    const bool byPath =
        QFileInfo(executable).isAbsolute() || executable.contains(QLatin1Char('\\'));
    const QString wantedName = QFileInfo(QDir::fromNativeSeparators(executable)).fileName();
    PROCESSENTRY32W entry = {};
    // Process32FirstW fails unless the size is filled in first.
    entry.dwSize = sizeof(entry);
    for (bool more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry)) {
        const QString fileName = QString::fromWCharArray(entry.szExeFile);
        if (byPath) {
            // Only the processes of that file name have their image read.
            if (!matches(wantedName, fileName, QString()))
                continue;
            if (!matches(executable, fileName, imagePathOf(entry.th32ProcessID)))
                continue;
        } else if (!matches(executable, fileName, QString())) {
            continue;
        }
        pids->append(qint64(entry.th32ProcessID));
    }
    CloseHandle(snapshot);
    return Platform::Lookup::Done;
}
