/*
 * Asks Windows to restart the computer and reports the reply through answered(). The shutdown
 * privilege is enabled first, since a token that holds it has it disabled by default and the
 * request is refused without it; where that step fails, the restart is not asked for and the
 * step's error becomes the answer.
 */
#include "core/platform/windows/windowsreboot.h"

#include <QMetaObject>

#include <string>

#include <windows.h>

namespace
{
QString lastErrorText(DWORD code)
{
    wchar_t *buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    const QString text = length ? QString::fromWCharArray(buffer, int(length)).trimmed()
                                : QStringLiteral("error %1").arg(code);
    LocalFree(buffer);
    return text;
}

bool enableShutdownPrivilege(QString *error)
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
        *error = lastErrorText(GetLastError());
        return false;
    }
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    // AdjustTokenPrivileges also returns true when the token lacks the privilege; only
    // GetLastError() tells, so it has to be read straight after.
    bool ok =
        LookupPrivilegeValueW(nullptr, L"SeShutdownPrivilege", &privileges.Privileges[0].Luid) &&
        AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr) &&
        GetLastError() == ERROR_SUCCESS;
    if (!ok)
        *error = lastErrorText(GetLastError());
    CloseHandle(token);
    return ok;
}
} // namespace

void WindowsReboot::request(const QString &reason)
{
    QString error;
    bool accepted = enableShutdownPrivilege(&error);
    if (accepted) {
        // A copy, since the call takes a pointer to non-const text.
        std::wstring message = reason.left(511).toStdWString();
        // Planned, so that the system does not ask for a reason at the next
        // log-on; no forced close of programs, no delay shown to anyone.
        const DWORD why = SHTDN_REASON_FLAG_PLANNED | SHTDN_REASON_MAJOR_APPLICATION |
                          SHTDN_REASON_MINOR_MAINTENANCE;
        accepted = InitiateSystemShutdownExW(nullptr, &message[0], 0, FALSE, TRUE, why);
        if (!accepted)
            error = lastErrorText(GetLastError());
    }
    // Queued, so that a refusal known at once still reaches the listener only after request() has
    // returned.
    QMetaObject::invokeMethod(
        this, [this, accepted, error] { emit answered(accepted, error); }, Qt::QueuedConnection);
}
