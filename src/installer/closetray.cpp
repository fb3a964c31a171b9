// Asks every running tray program of the product folder to end in order, in
// every session, and waits for them, so that an upgrade or an uninstall
// replaces no file still in use (which would queue it for the next boot and
// leave the versions mixed until then). Run by the MSI from its Binary table
// as the system, before any file is touched:
//
//   tarvelle-closetray.exe "PRODUCT_FOLDER." "INSTALLING_USER"
//
// (the folder ends in "." so that its last backslash does not escape the
// quote). Plain Win32, no Qt, so that it runs from wherever Windows Installer
// puts it. Its exit code is ignored: a tray program that does not end leaves
// a reboot to Windows Installer, never a failed upgrade.
#include <windows.h>

#include <psapi.h>
#include <sddl.h>

#include <string>

namespace
{
// WindowsUpgradeNotice::eventName and ::eventRights
// (src/core/platform/windows/windowsupgradenotice.cpp).
const wchar_t eventName[] = L"Global\\TarvelleMonitorPackageUpgrade";
const wchar_t eventRights[] = L"D:P(A;;GA;;;SY)(A;;GA;;;BA)(A;;0x00100000;;;AU)";
// The tray program's orderly stop takes up to 5 s; a slow machine more.
constexpr int waitMs = 20000;

// The word for tray programs that watch for it: the service's event, or one
// of the same rights made here where no service runs. Held open until the
// wait ends, so that a tray program that looks for it only now and then
// still finds it.
HANDLE giveWord()
{
    HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, eventName);
    if (!event) {
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        if (ConvertStringSecurityDescriptorToSecurityDescriptorW(eventRights, SDDL_REVISION_1,
                                                                 &descriptor, nullptr)) {
            SECURITY_ATTRIBUTES attributes = {sizeof(attributes), descriptor, FALSE};
            event = CreateEventW(&attributes, TRUE, FALSE, eventName);
            LocalFree(descriptor);
        }
    }
    if (event)
        SetEvent(event);
    return event;
}

// A tray program of an earlier version knows no word: its single-instance
// pipe (SingleInstance::defaultServerName()) takes "quit", for the installing
// user. Connected at the identification level only, so that whoever serves a
// pipe of that name cannot act as the system.
void askEarlierVersion(const std::wstring &user)
{
    if (user.empty())
        return;
    const std::wstring name = L"\\\\.\\pipe\\tarvelle-monitor-" + user;
    HANDLE pipe = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
    if (pipe == INVALID_HANDLE_VALUE)
        return;
    const char quit[] = "quit\n";
    DWORD written = 0;
    WriteFile(pipe, quit, sizeof(quit) - 1, &written, nullptr);
    FlushFileBuffers(pipe);
    CloseHandle(pipe);
}

bool sameText(const std::wstring &a, const std::wstring &b)
{
    return CompareStringOrdinal(a.c_str(), int(a.size()), b.c_str(), int(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// Whether a process runs the tray program of folder, in any session.
bool trayRuns(const std::wstring &program)
{
    DWORD ids[4096];
    DWORD bytes = 0;
    if (!EnumProcesses(ids, sizeof(ids), &bytes))
        return false;
    for (DWORD i = 0; i < bytes / sizeof(DWORD); ++i) {
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, ids[i]);
        if (!process)
            continue;
        wchar_t image[MAX_PATH * 2];
        DWORD size = MAX_PATH * 2;
        const bool match =
            QueryFullProcessImageNameW(process, 0, image, &size) && sameText(image, program);
        CloseHandle(process);
        if (match)
            return true;
    }
    return false;
}
} // namespace

int wmain(int argc, wchar_t **argv)
{
    std::wstring program;
    if (argc > 1) {
        wchar_t folder[MAX_PATH * 2];
        if (GetFullPathNameW(argv[1], MAX_PATH * 2, folder, nullptr))
            program = std::wstring(folder) + L"\\tarvelle-monitor.exe";
    }
    HANDLE word = giveWord();
    askEarlierVersion(argc > 2 ? argv[2] : L"");
    int rc = 0;
    if (!program.empty()) {
        const ULONGLONG end = GetTickCount64() + waitMs;
        while (trayRuns(program)) {
            if (GetTickCount64() > end) {
                rc = 1;
                break;
            }
            Sleep(100);
        }
    }
    // Told already, every tray program that watched: the word is taken back,
    // so that one started after an upgrade that failed or was rolled back
    // does not end at once.
    if (word) {
        ResetEvent(word);
        CloseHandle(word);
    }
    return rc;
}
