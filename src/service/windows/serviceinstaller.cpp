/*
 * Installs, configures and removes the service through the service manager, and clears a user's
 * log-on start from the registry. Each public step opens the handles it needs with the rights for
 * that step, stops at the first error it reports and returns that as text. Installing registers
 * the event source before the start, and uninstalling removes it only after the service itself, so
 * a service that may still run keeps its source.
 */
#include "service/windows/serviceinstaller.h"

#include "service/windows/eventlogsource.h"
#include "service/windows/windowsservicehost.h"

#include <QDir>
#include <QSettings>

#include <windows.h>

namespace
{
const wchar_t description[] =
    L"Feeds the Tarvelle USB watchdog board from the machine's settings, also while no one is "
    L"logged on.";
// The orderly stop is bounded by a few seconds; a little more for the
// process to end.
constexpr DWORD stopWaitMs = 15000;

QString errorText(const char *step)
{
    // Reads the calling thread's last error, so call it straight after the failing function. In a
    // return statement the text is built before the ServiceHandle destructors run, so closing
    // handles cannot change the code.
    return QStringLiteral("%1 failed (error %2)").arg(QLatin1String(step)).arg(GetLastError());
}

// Closes a service handle when it goes out of scope.
struct ServiceHandle {
    SC_HANDLE handle;
    explicit ServiceHandle(SC_HANDLE handle) : handle(handle) {}
    ~ServiceHandle()
    {
        if (handle)
            CloseServiceHandle(handle);
    }
    // A copy would close the same handle twice.
    ServiceHandle(const ServiceHandle &) = delete;
    ServiceHandle &operator=(const ServiceHandle &) = delete;
};

QString setRecoveryActionsOf(SC_HANDLE service)
{
    // These delays are in milliseconds, while dwResetPeriod below is in seconds (86400, one day).
    // From the fourth failure within the period on, the service manager repeats the last entry,
    // the 30 s restart.
    SC_ACTION actions[] = {
        {SC_ACTION_RESTART, 5000}, {SC_ACTION_RESTART, 5000}, {SC_ACTION_RESTART, 30000}};
    SERVICE_FAILURE_ACTIONSW failureActions = {};
    failureActions.dwResetPeriod = 24 * 60 * 60;
    failureActions.cActions = DWORD(sizeof(actions) / sizeof(actions[0]));
    failureActions.lpsaActions = actions;
    if (!ChangeServiceConfig2W(service, SERVICE_CONFIG_FAILURE_ACTIONS, &failureActions))
        return errorText("Setting the recovery actions");
    // A stop with an error code (a start that could not go on) counts as a
    // failure too, not only a crash. Wine knows no such flag: there the
    // actions follow crashes alone, which is no reason to fail the install.
    SERVICE_FAILURE_ACTIONS_FLAG flag = {TRUE};
    ChangeServiceConfig2W(service, SERVICE_CONFIG_FAILURE_ACTIONS_FLAG, &flag);
    return QString();
}

// Polls every 200 ms until the state is reached, a query fails or the time is up. After a failed
// query the last state read decides; if none was read, the zeroed status matches no service state
// and the result is false.
bool waitForState(SC_HANDLE service, DWORD state, DWORD timeoutMs)
{
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    SERVICE_STATUS status = {};
    while (QueryServiceStatus(service, &status) && status.dwCurrentState != state) {
        if (GetTickCount64() > end)
            return false;
        Sleep(200);
    }
    return status.dwCurrentState == state;
}
} // namespace

QString ServiceInstaller::install(const QString &program)
{
    ServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE));
    if (!manager.handle)
        return errorText("Opening the service manager");
    // The quotes keep a path with spaces whole: without them, Windows could take C:\Program
    // Files\x.exe as the program C:\Program with arguments.
    const std::wstring command =
        (QLatin1Char('"') + QDir::toNativeSeparators(program) + QLatin1Char('"')).toStdWString();
    // Fails if a service of this name exists, and then nothing below is touched.
    ServiceHandle service(CreateServiceW(
        manager.handle, WindowsServiceHost::serviceName, WindowsServiceHost::displayName,
        SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START, SERVICE_ERROR_NORMAL,
        command.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr));
    if (!service.handle)
        return errorText("Creating the service");
    SERVICE_DESCRIPTIONW text = {const_cast<wchar_t *>(description)};
    // The result is ignored: the description is only display text and no reason to fail the
    // install.
    ChangeServiceConfig2W(service.handle, SERVICE_CONFIG_DESCRIPTION, &text);
    QString error = setRecoveryActionsOf(service.handle);
    if (error.isEmpty())
        error = EventLogSource::registerSource(program);
    // Comes last because the service writes to the Event Log as it starts. Success means the start
    // was accepted, not that the service has reached its running state.
    if (error.isEmpty() && !StartServiceW(service.handle, 0, nullptr))
        error = errorText("Starting the service");
    return error;
}

QString ServiceInstaller::setRecoveryActions()
{
    ServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager.handle)
        return errorText("Opening the service manager");
    ServiceHandle service(
        OpenServiceW(manager.handle, WindowsServiceHost::serviceName, SERVICE_CHANGE_CONFIG));
    if (!service.handle)
        return errorText("Opening the service");
    return setRecoveryActionsOf(service.handle);
}

QString ServiceInstaller::uninstall()
{
    ServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager.handle)
        return errorText("Opening the service manager");
    ServiceHandle service(OpenServiceW(manager.handle, WindowsServiceHost::serviceName,
                                       SERVICE_STOP | SERVICE_QUERY_STATUS | DELETE));
    if (!service.handle)
        return errorText("Opening the service");
    SERVICE_STATUS status = {};
    // A service that is not running refuses the control, which skips the wait and goes straight to
    // the removal. One that accepts it but is not stopped after 15 s is left registered.
    if (ControlService(service.handle, SERVICE_CONTROL_STOP, &status) &&
        !waitForState(service.handle, SERVICE_STOPPED, stopWaitMs))
        return QStringLiteral("The service did not stop within %1 s").arg(stopWaitMs / 1000);
    if (!DeleteService(service.handle))
        return errorText("Removing the service");
    return EventLogSource::unregisterSource();
}

QString ServiceInstaller::forgetAutostart(const QString &folder)
{
    QSettings run(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"),
        QSettings::NativeFormat);
    const QString name = QStringLiteral("Tarvelle Monitor");
    if (!run.contains(name))
        return QString();
    // The value is the path in quotes (WindowsPlatform::runValue()).
    QString path = run.value(name).toString().trimmed();
    // Takes what lies between the quotes and drops any arguments after them: with a 10-character
    // path the closing quote is at index 11, so mid(1, 10) returns the path.
    if (path.startsWith(QLatin1Char('"')))
        path = path.mid(1, path.indexOf(QLatin1Char('"'), 1) - 1);
    const QString inside = QDir::toNativeSeparators(QDir::cleanPath(folder)) + QLatin1Char('\\');
    if (!QDir::toNativeSeparators(QDir::cleanPath(path)).startsWith(inside, Qt::CaseInsensitive))
        return QString();
    run.remove(name);
    // Writes the removal out now, so that status() below tells whether it succeeded.
    run.sync();
    return run.status() == QSettings::NoError
               ? QString()
               : QStringLiteral("The Run value could not be removed");
}
