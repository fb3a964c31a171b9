/*
 * Turns Windows' power broadcasts into aboutToSleep() and wokeUp(). The constructor either makes a
 * hidden window that carries the watcher's pointer, or leaves window null and the cause in reason;
 * isAvailable() and unavailableReason() read that outcome, which is settled by then. The window
 * procedure passes each power event to powerEvent() on the thread that made the window, which must
 * keep dispatching messages.
 */
#include "core/platform/windows/powerbroadcastwatcher.h"

#include <QMetaObject>

#include <windows.h>

namespace
{
const wchar_t windowClassName[] = L"TarvelleMonitorPowerBroadcast";

LRESULT CALLBACK powerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_POWERBROADCAST) {
        auto *watcher =
            reinterpret_cast<PowerBroadcastWatcher *>(GetWindowLongPtrW(window, GWLP_USERDATA));
        // Null until the constructor has stored the pointer, after CreateWindowExW has returned.
        if (watcher)
            watcher->powerEvent(static_cast<unsigned long>(wParam));
        return TRUE;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
} // namespace

PowerBroadcastWatcher::PowerBroadcastWatcher(QObject *parent) : SleepWatcher(parent)
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = powerWindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = windowClassName;
    // A second watcher in the same process finds the class registered already.
    if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        reason = tr("Sleep not watched: no window class (error %1)").arg(GetLastError());
    } else {
        // Top-level and never shown: a message-only window gets no broadcasts.
        HWND handle = CreateWindowExW(0, windowClassName, L"Tarvelle Monitor power", WS_POPUP, 0, 0,
                                      0, 0, nullptr, nullptr, instance, nullptr);
        if (!handle) {
            reason = tr("Sleep not watched: no window (error %1)").arg(GetLastError());
        } else {
            SetWindowLongPtrW(handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
            window = handle;
        }
    }
    // Queued, since nobody can be connected while the constructor still runs; it is sent whether
    // or not the window was made.
    QMetaObject::invokeMethod(
        this, [this] { emit availabilityChanged(); }, Qt::QueuedConnection);
}

PowerBroadcastWatcher::~PowerBroadcastWatcher()
{
    // Destroyed while the watcher is still whole, so no later broadcast reaches a dead pointer.
    if (window)
        DestroyWindow(static_cast<HWND>(window));
}

bool PowerBroadcastWatcher::isAvailable() const
{
    return window != nullptr;
}

QString PowerBroadcastWatcher::unavailableReason() const
{
    return reason;
}

// Windows sends PBT_APMRESUMEAUTOMATIC on every wake and may add PBT_APMRESUMESUSPEND when a user
// is there; heeding only the first gives one wokeUp() per wake.
void PowerBroadcastWatcher::powerEvent(unsigned long event)
{
    // Emitted at once, inside the broadcast, so the pause is queued before
    // Windows goes on to sleep.
    if (event == PBT_APMSUSPEND)
        emit aboutToSleep();
    else if (event == PBT_APMRESUMEAUTOMATIC)
        emit wokeUp();
}
