#include "control/controlpeer.h"

#include <QByteArray>

#include <windows.h>

#include <sddl.h>

namespace
{
// The user a token belongs to, as a TOKEN_USER in a buffer; empty if unread.
QByteArray tokenUser(HANDLE token)
{
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    QByteArray buffer(int(size), Qt::Uninitialized);
    if (size == 0 || !GetTokenInformation(token, TokenUser, buffer.data(), size, &size))
        return QByteArray();
    return buffer;
}

bool sameUser(HANDLE clientToken)
{
    HANDLE ownToken = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &ownToken))
        return false;
    const QByteArray own = tokenUser(ownToken);
    CloseHandle(ownToken);
    const QByteArray client = tokenUser(clientToken);
    if (own.isEmpty() || client.isEmpty())
        return false;
    return EqualSid(reinterpret_cast<const TOKEN_USER *>(own.constData())->User.Sid,
                    reinterpret_cast<const TOKEN_USER *>(client.constData())->User.Sid);
}

bool isAdministrator(HANDLE clientToken)
{
    SID_IDENTIFIER_AUTHORITY authority = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    if (!AllocateAndInitializeSid(&authority, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                  DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &administrators))
        return false;
    BOOL member = FALSE;
    const bool asked = CheckTokenMembership(clientToken, administrators, &member);
    FreeSid(administrators);
    return asked && member;
}

// Whether the pipe's client may command, asked of its own token while the
// server impersonates it. The reason when it may not.
bool clientMayCommand(HANDLE pipe, QString *refusal)
{
    // Impersonation works once the server has read from the pipe: the owner
    // asks at the client's first request.
    if (!ImpersonateNamedPipeClient(pipe)) {
        *refusal =
            QStringLiteral("the client could not be identified (error %1)").arg(GetLastError());
        return false;
    }
    HANDLE token = nullptr;
    const bool opened = OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token);
    RevertToSelf();
    if (!opened) {
        *refusal =
            QStringLiteral("the client's token could not be read (error %1)").arg(GetLastError());
        return false;
    }
    const bool allowed = sameUser(token) || isAdministrator(token);
    CloseHandle(token);
    if (!allowed)
        // With UAC an administrator's programs run without the group until
        // started "as administrator": say so, it is the usual case.
        *refusal = QStringLiteral("commands are for members of Administrators; start the "
                                  "program as administrator to send them");
    return allowed;
}
} // namespace

ControlAdmission::Peer ControlPeer::standingOf(qintptr descriptor, const QString &commandGroup)
{
    Q_UNUSED(commandGroup)
    ControlAdmission::Peer peer;
    peer.user = peer.who = QStringLiteral("an unknown user");
    ULONG processId = 0;
    if (!GetNamedPipeClientProcessId(reinterpret_cast<HANDLE>(descriptor), &processId))
        return peer;
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process)
        return peer;
    HANDLE token = nullptr;
    const bool opened = OpenProcessToken(process, TOKEN_QUERY, &token);
    CloseHandle(process);
    if (!opened)
        return peer;
    const QByteArray user = tokenUser(token);
    if (!user.isEmpty()) {
        const PSID sid = reinterpret_cast<const TOKEN_USER *>(user.constData())->User.Sid;
        LPWSTR text = nullptr;
        if (ConvertSidToStringSidW(sid, &text)) {
            peer.user = QString::fromWCharArray(text);
            peer.who = QStringLiteral("user %1").arg(peer.user);
            LocalFree(text);
        }
        if (sameUser(token) || IsWellKnownSid(sid, WinLocalSystemSid))
            peer.standing = ControlAdmission::Standing::Owner;
    }
    CloseHandle(token);
    return peer;
}

ControlPeer::ControlPeer(qintptr descriptor, const QString &commandGroup, const QString &appGroup)
{
    Q_UNUSED(commandGroup)
    Q_UNUSED(appGroup)
    const HANDLE pipe = reinterpret_cast<HANDLE>(descriptor);
    ULONG processId = 0;
    who = GetNamedPipeClientProcessId(pipe, &processId)
              ? QStringLiteral("process %1").arg(processId)
              : QStringLiteral("an unknown process");
    allowed = clientMayCommand(pipe, &why);
    // Those who may command on Windows are the owner's user and
    // Administrators: the same who may change any registration.
    administrator = allowed;
}

QString ControlPeer::configurationRefusal() const
{
    if (administrator)
        return QString();
    return QStringLiteral("changes to the configuration are for members of Administrators; start "
                          "the program as administrator to make them");
}

QString ControlPeer::commandGroupFor(const QString &portPath)
{
    Q_UNUSED(portPath)
    return QString();
}
