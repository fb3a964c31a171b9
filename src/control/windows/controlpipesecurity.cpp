#include "control/windows/controlpipesecurity.h"

#include <QByteArray>

#include <windows.h>

namespace
{
QByteArray wellKnownSid(WELL_KNOWN_SID_TYPE type)
{
    QByteArray sid(SECURITY_MAX_SID_SIZE, Qt::Uninitialized);
    DWORD size = DWORD(sid.size());
    if (!CreateWellKnownSid(type, nullptr, sid.data(), &size))
        return QByteArray();
    sid.resize(int(size));
    return sid;
}
} // namespace

unsigned long ControlPipeSecurity::interactiveRights()
{
    return (FILE_GENERIC_READ | FILE_GENERIC_WRITE) & ~DWORD(FILE_CREATE_PIPE_INSTANCE);
}

ControlPipeSecurity::ControlPipeSecurity(const QString &name)
{
    struct Entry {
        QByteArray sid;
        DWORD rights;
    };
    const Entry entries[] = {
        {wellKnownSid(WinLocalSystemSid), FILE_ALL_ACCESS},
        {wellKnownSid(WinBuiltinAdministratorsSid), FILE_ALL_ACCESS},
        {wellKnownSid(WinInteractiveSid), DWORD(interactiveRights())},
    };
    DWORD aclSize = sizeof(ACL);
    for (const Entry &entry : entries) {
        if (entry.sid.isEmpty()) {
            error = QStringLiteral("cannot name the pipe's users (error %1)").arg(GetLastError());
            return;
        }
        aclSize += sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + DWORD(entry.sid.size());
    }
    QByteArray aclBuffer(int(aclSize), '\0');
    auto *acl = reinterpret_cast<PACL>(aclBuffer.data());
    bool built = InitializeAcl(acl, aclSize, ACL_REVISION);
    for (const Entry &entry : entries)
        built = built && AddAccessAllowedAce(acl, ACL_REVISION, entry.rights,
                                             const_cast<char *>(entry.sid.constData()));
    SECURITY_DESCRIPTOR descriptor;
    built = built && InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
            SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE) &&
            // Only these entries, none inherited from the pipe file system.
            SetSecurityDescriptorControl(&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
    if (!built) {
        error = QStringLiteral("cannot make the pipe's rights (error %1)").arg(GetLastError());
        return;
    }
    SECURITY_ATTRIBUTES attributes = {sizeof(attributes), &descriptor, FALSE};
    const QString prefix = QStringLiteral("\\\\.\\pipe\\");
    const QString path = name.startsWith(prefix) ? name : prefix + name;
    // The same kind of pipe as QLocalServer's instances, which must match it.
    const HANDLE handle =
        CreateNamedPipeW(reinterpret_cast<const wchar_t *>(path.utf16()),
                         PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                         PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, PIPE_UNLIMITED_INSTANCES,
                         0, 0, 3000, &attributes);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        error = code == ERROR_ACCESS_DENIED || code == ERROR_PIPE_BUSY
                    ? QStringLiteral("another program holds the pipe %1").arg(path)
                    : QStringLiteral("cannot make the pipe %1 (error %2)").arg(path).arg(code);
        return;
    }
    pipe = handle;
}

ControlPipeSecurity::~ControlPipeSecurity()
{
    // A client that reached this instance in the moment it was held finds it
    // closed, as if the owner had restarted, and connects again.
    if (pipe)
        CloseHandle(static_cast<HANDLE>(pipe));
}
