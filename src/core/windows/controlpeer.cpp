/*
 * Finds out who is at the other end of a named pipe and whether they may give commands. The
 * constructor names the client by its process id and takes the verdict from
 * clientIsAdministrator(); a check that cannot be completed denies, with its reason kept in why.
 * Command groups play no part here.
 */
#include "controlpeer.h"

#include <windows.h>

namespace
{
// Whether the pipe's client is a member of Administrators, asked of its own
// token while the server impersonates it. False with the reason when the
// system cannot tell.
bool clientIsAdministrator(HANDLE pipe, QString *problem)
{
    if (!ImpersonateNamedPipeClient(pipe)) {
        *problem =
            QStringLiteral("the client could not be identified (error %1)").arg(GetLastError());
        return false;
    }
    HANDLE token = nullptr;
    // TRUE has access to the token checked against the process's own identity instead of the
    // impersonated client's. The handle stays usable after RevertToSelf().
    const bool opened = OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token);
    RevertToSelf();
    if (!opened) {
        *problem =
            QStringLiteral("the client's token could not be read (error %1)").arg(GetLastError());
        return false;
    }
    SID_IDENTIFIER_AUTHORITY authority = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    BOOL member = FALSE;
    // A failed allocation skips the membership call and leaves member FALSE. Only an enabled group
    // counts, so an administrator's process that is not elevated under UAC is refused.
    bool asked =
        AllocateAndInitializeSid(&authority, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                 DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &administrators) &&
        CheckTokenMembership(token, administrators, &member);
    if (!asked)
        *problem =
            QStringLiteral("the client's groups could not be read (error %1)").arg(GetLastError());
    if (administrators)
        FreeSid(administrators);
    CloseHandle(token);
    return asked && member;
}
} // namespace

ControlPeer::ControlPeer(qintptr descriptor, const QString &commandGroup)
{
    Q_UNUSED(commandGroup)
    const HANDLE pipe = reinterpret_cast<HANDLE>(descriptor);
    ULONG processId = 0;
    who = GetNamedPipeClientProcessId(pipe, &processId)
              ? QStringLiteral("process %1").arg(processId)
              : QStringLiteral("an unknown process");
    QString problem;
    allowed = clientIsAdministrator(pipe, &problem);
    // An empty problem means the check ran and the answer was no.
    if (!allowed)
        why = problem.isEmpty() ? QStringLiteral("commands are for members of Administrators")
                                : problem;
}

QString ControlPeer::commandGroupFor(const QString &portPath)
{
    Q_UNUSED(portPath)
    return QString();
}
