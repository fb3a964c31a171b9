/*
 * Judges the process at the serving end of a named pipe: an empty text means it is accepted, any
 * other text is the reason it is not. distrust() asks Windows for the server's process id and, for
 * the system endpoint, compares it with that of the running service. Failing that, it turns to the
 * user in the server's token.
 */
#include "control/controlowneridentity.h"

#include <windows.h>

#include <memory>
#include <vector>

namespace
{
// The user a process runs as; empty when it cannot be read.
std::vector<BYTE> tokenUserOf(HANDLE process)
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token))
        return {};
    DWORD size = 0;
    // Called without a buffer, this only reports the size needed. If it stays 0, the result is
    // empty.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    const bool ok =
        size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size) != 0;
    CloseHandle(token);
    return ok ? buffer : std::vector<BYTE>();
}

PSID sidOf(std::vector<BYTE> &tokenUser)
{
    return tokenUser.empty() ? nullptr : reinterpret_cast<TOKEN_USER *>(tokenUser.data())->User.Sid;
}

// The running system service's process; 0 when it is not running.
DWORD serviceProcessId()
{
    // Only the rights to connect and to query the status are asked for, which an ordinary user's
    // program normally has.
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    if (!manager)
        return 0;
    DWORD pid = 0;
    if (SC_HANDLE service = OpenServiceW(manager, L"TarvelleMonitor", SERVICE_QUERY_STATUS)) {
        SERVICE_STATUS_PROCESS status{};
        DWORD needed = 0;
        // Any state but stopped counts, so a service that is still starting is found too.
        if (QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE *>(&status),
                                 sizeof(status), &needed) &&
            status.dwCurrentState != SERVICE_STOPPED)
            pid = status.dwProcessId;
        CloseServiceHandle(service);
    }
    CloseServiceHandle(manager);
    return pid;
}
} // namespace

QString ControlOwnerIdentity::distrust(qintptr descriptor, bool systemEndpoint)
{
    ULONG serverPid = 0;
    if (!GetNamedPipeServerProcessId(reinterpret_cast<HANDLE>(descriptor), &serverPid))
        return QStringLiteral("who serves it cannot be read (error %1)").arg(GetLastError());
    // Tried first because it needs no access to the server process, which a client with few rights
    // may be denied.
    if (systemEndpoint && serverPid == serviceProcessId())
        return QString();
    HANDLE server = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, serverPid);
    // A process that cannot be opened gives an empty user, hence a null SID, and falls through to
    // the refusal.
    std::vector<BYTE> serverUser = server ? tokenUserOf(server) : std::vector<BYTE>();
    if (server)
        CloseHandle(server);
    std::vector<BYTE> ownUser = tokenUserOf(GetCurrentProcess());
    PSID serverSid = sidOf(serverUser);
    if (serverSid) {
        if (systemEndpoint && IsWellKnownSid(serverSid, WinLocalSystemSid))
            return QString();
        if (!systemEndpoint && sidOf(ownUser) && EqualSid(serverSid, sidOf(ownUser)))
            return QString();
    }
    // Also reached when the server's user could not be read: an unknown server is refused like a
    // wrong one.
    return systemEndpoint
               ? QStringLiteral("served by process %1, not by the system service: not trusted")
                     .arg(serverPid)
               : QStringLiteral("served by process %1 of another user: not trusted").arg(serverPid);
}
