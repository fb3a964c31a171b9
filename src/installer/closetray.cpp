// Asks the installing user's running tray program to end in order, and waits
// for it, so that an upgrade or an uninstall replaces no file still in use
// (which would queue it for the next boot and leave the versions mixed until
// then). Run by the MSI from its Binary table, before any file is touched:
// plain Win32, no Qt, so that it runs from wherever Windows Installer puts it.
#include <windows.h>

#include <string>

namespace
{
// The tray program's single-instance pipe (SingleInstance::defaultServerName()).
std::wstring pipeName()
{
    wchar_t user[256] = L"";
    if (!GetEnvironmentVariableW(L"USERNAME", user, 256)) {
        DWORD size = 256;
        GetUserNameW(user, &size);
    }
    return std::wstring(L"\\\\.\\pipe\\tarvelle-monitor-") + user;
}
} // namespace

int wmain()
{
    const std::wstring name = pipeName();
    HANDLE pipe = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (pipe == INVALID_HANDLE_VALUE)
        return 0; // no tray program runs
    const char quit[] = "quit\n";
    DWORD written = 0;
    WriteFile(pipe, quit, sizeof(quit) - 1, &written, nullptr);
    FlushFileBuffers(pipe);
    CloseHandle(pipe);
    // Gone once its pipe is: at most 15 s (its orderly stop takes up to 5 s).
    for (int i = 0; i < 150; ++i) {
        if (!WaitNamedPipeW(name.c_str(), 0) && GetLastError() == ERROR_FILE_NOT_FOUND)
            return 0;
        Sleep(100);
    }
    return 1;
}
