// tarvelle-test-servicecontrol: what the Wine test cannot do with Wine's own
// sc.exe, which has neither "control" nor "qfailure".
//
//   tarvelle-test-servicecontrol control CODE   sends a user-defined control
//   tarvelle-test-servicecontrol failure        prints the recovery actions
//   tarvelle-test-servicecontrol modules        prints the running service's
//                                               process id, then the path of
//                                               each module it has loaded
//   tarvelle-test-servicecontrol wait           waits until killed: Wine
//                                               keeps services only while a
//                                               user process lives
//
// Exits 0 on success, 1 with the Windows error on stderr otherwise.

#include <cstdio>
#include <cwchar>
#include <windows.h>

#include <psapi.h>

namespace
{
const wchar_t serviceName[] = L"TarvelleMonitor";

int fail(const char *step)
{
    std::fprintf(stderr, "%s failed (error %lu)\n", step, GetLastError());
    return 1;
}

int sendControl(SC_HANDLE manager, DWORD code)
{
    SC_HANDLE service = OpenServiceW(manager, serviceName, SERVICE_USER_DEFINED_CONTROL);
    if (!service)
        return fail("OpenService");
    SERVICE_STATUS status = {};
    const BOOL sent = ControlService(service, code, &status);
    CloseServiceHandle(service);
    return sent ? 0 : fail("ControlService");
}

int printFailureActions(SC_HANDLE manager)
{
    SC_HANDLE service = OpenServiceW(manager, serviceName, SERVICE_QUERY_CONFIG);
    if (!service)
        return fail("OpenService");
    BYTE buffer[8192];
    DWORD needed = 0;
    const BOOL read = QueryServiceConfig2W(service, SERVICE_CONFIG_FAILURE_ACTIONS, buffer,
                                           sizeof(buffer), &needed);
    CloseServiceHandle(service);
    if (!read)
        return fail("QueryServiceConfig2");
    const auto *actions = reinterpret_cast<const SERVICE_FAILURE_ACTIONSW *>(buffer);
    std::printf("reset %lu s;", actions->dwResetPeriod);
    for (DWORD i = 0; i < actions->cActions; ++i)
        std::printf(" %s %lu ms;",
                    actions->lpsaActions[i].Type == SC_ACTION_RESTART ? "restart" : "other",
                    actions->lpsaActions[i].Delay);
    std::printf("\n");
    return 0;
}

// Which files the running service really loaded: the upgrade test's proof
// that it runs its own version's executable on its own folder's Qt.
int printModules(SC_HANDLE manager)
{
    SC_HANDLE service = OpenServiceW(manager, serviceName, SERVICE_QUERY_STATUS);
    if (!service)
        return fail("OpenService");
    SERVICE_STATUS_PROCESS status = {};
    DWORD needed = 0;
    const BOOL queried =
        QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE *>(&status),
                             sizeof(status), &needed);
    CloseServiceHandle(service);
    if (!queried || status.dwProcessId == 0)
        return fail("QueryServiceStatusEx");
    HANDLE process =
        OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, status.dwProcessId);
    if (!process)
        return fail("OpenProcess");
    HMODULE modules[512];
    DWORD bytes = 0;
    if (!EnumProcessModulesEx(process, modules, sizeof(modules), &bytes, LIST_MODULES_ALL)) {
        CloseHandle(process);
        return fail("EnumProcessModulesEx");
    }
    std::printf("pid %lu\n", status.dwProcessId);
    for (DWORD i = 0; i < bytes / sizeof(HMODULE) && i < 512; ++i) {
        wchar_t path[MAX_PATH * 2];
        if (GetModuleFileNameExW(process, modules[i], path, MAX_PATH * 2))
            std::printf("%ls\n", path);
    }
    CloseHandle(process);
    return 0;
}
} // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc < 2) {
        std::fprintf(
            stderr,
            "usage: tarvelle-test-servicecontrol control CODE | failure | modules | wait\n");
        return 2;
    }
    if (std::wcscmp(argv[1], L"wait") == 0) {
        std::printf("waiting\n");
        std::fflush(stdout);
        Sleep(INFINITE);
        return 0;
    }
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    if (!manager)
        return fail("OpenSCManager");
    int rc = 2;
    if (std::wcscmp(argv[1], L"control") == 0 && argc == 3)
        rc = sendControl(manager, DWORD(std::wcstoul(argv[2], nullptr, 10)));
    else if (std::wcscmp(argv[1], L"failure") == 0)
        rc = printFailureActions(manager);
    else if (std::wcscmp(argv[1], L"modules") == 0)
        rc = printModules(manager);
    CloseServiceHandle(manager);
    return rc;
}
