/*
 * Turns Windows' port broadcasts into appeared() and vanished() for one watched port. The
 * constructor makes a hidden window and stores the watcher's pointer in it; the window procedure
 * reads the pointer back and hands arrivals and removals to portEvent(), which compares them with
 * the name watch() last set. All this runs on the thread that made the window, which must keep
 * dispatching messages. If the window cannot be made, a warning is logged and no event ever comes.
 */
#include "core/platform/windows/devicenotificationportwatcher.h"

#include <windows.h>

#include <dbt.h>

namespace
{
const wchar_t windowClassName[] = L"TarvelleMonitorPortWatcher";

LRESULT CALLBACK portWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DEVICECHANGE &&
        (wParam == DBT_DEVICEARRIVAL || wParam == DBT_DEVICEREMOVECOMPLETE) && lParam) {
        const auto *header = reinterpret_cast<const DEV_BROADCAST_HDR *>(lParam);
        auto *watcher = reinterpret_cast<DeviceNotificationPortWatcher *>(
            GetWindowLongPtrW(window, GWLP_USERDATA));
        // The pointer is still null for messages that arrive while CreateWindowExW runs. The type
        // is checked before the cast below, as other kinds of device share only the header.
        if (watcher && header->dbch_devicetype == DBT_DEVTYP_PORT) {
            const auto *port = reinterpret_cast<const DEV_BROADCAST_PORT_W *>(lParam);
            watcher->portEvent(wParam == DBT_DEVICEARRIVAL,
                               QString::fromWCharArray(port->dbcp_name));
        }
        return TRUE;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
} // namespace

DeviceNotificationPortWatcher::DeviceNotificationPortWatcher(QObject *parent) : PortWatcher(parent)
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = portWindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = windowClassName;
    // The class outlives a watcher's window, so a later watcher in the process finds it registered
    // and uses it.
    if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        qWarning("Port not watched for its return: no window class (error %lu)", GetLastError());
        return;
    }
    // Top-level and never shown: a message-only window gets no broadcasts.
    HWND handle = CreateWindowExW(0, windowClassName, L"Tarvelle Monitor ports", WS_POPUP, 0, 0, 0,
                                  0, nullptr, nullptr, instance, nullptr);
    if (!handle) {
        qWarning("Port not watched for its return: no window (error %lu)", GetLastError());
        return;
    }
    SetWindowLongPtrW(handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    window = handle;
}

DeviceNotificationPortWatcher::~DeviceNotificationPortWatcher()
{
    if (window)
        DestroyWindow(static_cast<HWND>(window));
}

void DeviceNotificationPortWatcher::watch(const QString &port)
{
    watchedPort = port;
}

void DeviceNotificationPortWatcher::portEvent(bool arrived, const QString &name)
{
    // COM3 and com3 are one port; "\\.\COM10" names COM10.
    QString stored = watchedPort;
    if (stored.startsWith(QLatin1String("\\\\.\\")))
        stored = stored.mid(4);
    // With no port watched, every event is dropped here.
    if (stored.isEmpty() || stored.compare(name, Qt::CaseInsensitive) != 0)
        return;
    // The signals carry the name as watch() was given it: "com3" is reported as "com3", though the
    // broadcast said "COM3".
    if (arrived)
        emit appeared(watchedPort);
    else
        emit vanished(watchedPort);
}
