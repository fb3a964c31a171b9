#include "service/windows/windowsservicehost.h"

#include <windows.h>

const wchar_t WindowsServiceHost::serviceName[] = L"TarvelleMonitor";
const wchar_t WindowsServiceHost::displayName[] = L"Tarvelle Monitor";
WindowsServiceHost *WindowsServiceHost::dispatching = nullptr;

namespace
{
// Starting is reading the settings and queueing the first requests: well
// under a second, and the manager need not wait longer than this.
constexpr unsigned long startWaitHintMs = 5000;
} // namespace

WindowsServiceHost::WindowsServiceHost(QObject *parent) : QObject(parent) {}

WindowsServiceHost::~WindowsServiceHost()
{
    {
        // A main function still waiting (the service never reported stopped,
        // as when its start failed) may return now.
        std::lock_guard<std::mutex> lock(mutex);
        stopped = true;
    }
    changed.notify_all();
    if (dispatcher.joinable())
        dispatcher.join();
    dispatching = nullptr;
}

bool WindowsServiceHost::connectToServiceManager()
{
    dispatching = this;
    dispatcher = std::thread([this] { runDispatcher(); });
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return start != Start::Unknown; });
    return start == Start::Service;
}

void WindowsServiceHost::runDispatcher()
{
    wchar_t name[sizeof(serviceName) / sizeof(wchar_t)];
    wcscpy(name, serviceName);
    const SERVICE_TABLE_ENTRYW table[] = {{name, &WindowsServiceHost::serviceMain},
                                          {nullptr, nullptr}};
    // Returns at once without a service manager (started from a console),
    // otherwise once the service has reported itself stopped.
    const bool dispatched = StartServiceCtrlDispatcherW(table);
    std::lock_guard<std::mutex> lock(mutex);
    if (!dispatched && start == Start::Unknown) {
        start = Start::Console;
        changed.notify_all();
    }
}

void __stdcall WindowsServiceHost::serviceMain(unsigned long, wchar_t **)
{
    if (dispatching)
        dispatching->runService();
}

void WindowsServiceHost::runService()
{
    statusHandle =
        RegisterServiceCtrlHandlerExW(serviceName, &WindowsServiceHost::handleControl, this);
    if (statusHandle)
        setStatus(SERVICE_START_PENDING, NO_ERROR, startWaitHintMs);
    std::unique_lock<std::mutex> lock(mutex);
    start = statusHandle ? Start::Service : Start::Console;
    changed.notify_all();
    // The main function returns only once the service is stopped: the
    // dispatcher ends with it.
    changed.wait(lock, [this] { return stopped; });
}

unsigned long __stdcall WindowsServiceHost::handleControl(unsigned long control,
                                                          unsigned long eventType, void *,
                                                          void *context)
{
    auto *host = static_cast<WindowsServiceHost *>(context);
    switch (control) {
    case SERVICE_CONTROL_STOP:
        emit host->stopRequested(tr("the service manager's stop"), false);
        return NO_ERROR;
    case SERVICE_CONTROL_PRESHUTDOWN:
    case SERVICE_CONTROL_SHUTDOWN:
        // Queued in this order: the board's longest period goes out before
        // the stop drains what is queued.
        emit host->shuttingDown();
        emit host->stopRequested(tr("the system's shutdown"), true);
        return NO_ERROR;
    case SERVICE_CONTROL_POWEREVENT:
        if (eventType == PBT_APMSUSPEND)
            emit host->suspending();
        else if (eventType == PBT_APMRESUMEAUTOMATIC)
            emit host->resumed();
        return NO_ERROR;
    case controlSuspend:
        emit host->suspending();
        return NO_ERROR;
    case controlResume:
        emit host->resumed();
        return NO_ERROR;
    case SERVICE_CONTROL_INTERROGATE:
        return NO_ERROR;
    default:
        return ERROR_CALL_NOT_IMPLEMENTED;
    }
}

void WindowsServiceHost::reportRunning()
{
    setStatus(SERVICE_RUNNING, NO_ERROR, 0);
}

void WindowsServiceHost::reportStopPending(int waitHintMs)
{
    setStatus(SERVICE_STOP_PENDING, NO_ERROR, static_cast<unsigned long>(waitHintMs));
}

void WindowsServiceHost::reportStopped(unsigned long exitCode)
{
    setStatus(SERVICE_STOPPED, exitCode, 0);
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopped = true;
    }
    changed.notify_all();
}

void WindowsServiceHost::setStatus(unsigned long state, unsigned long exitCode,
                                   unsigned long waitHintMs)
{
    if (!statusHandle)
        return;
    SERVICE_STATUS status = {};
    status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    status.dwCurrentState = state;
    // Controls only while running: a stop during the start or a second stop
    // would find nothing to do.
    if (state == SERVICE_RUNNING)
        status.dwControlsAccepted = SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN |
                                    SERVICE_ACCEPT_PRESHUTDOWN | SERVICE_ACCEPT_POWEREVENT;
    status.dwWin32ExitCode = exitCode == 0 ? NO_ERROR : ERROR_SERVICE_SPECIFIC_ERROR;
    status.dwServiceSpecificExitCode = exitCode;
    // The check point counts up through each pending state and is 0 otherwise.
    const bool pending = state == SERVICE_START_PENDING || state == SERVICE_STOP_PENDING;
    status.dwCheckPoint = pending ? ++checkPoint : 0;
    status.dwWaitHint = waitHintMs;
    SetServiceStatus(static_cast<SERVICE_STATUS_HANDLE>(statusHandle), &status);
}
