/*
 * Turns console control events into stopRequested, emitted through the one instance that active
 * points to. A second instance created meanwhile stays inert, and its destructor leaves the first
 * one's registration alone.
 */
#include "service/windows/consolestopwatcher.h"

#include <windows.h>

ConsoleStopWatcher *ConsoleStopWatcher::active = nullptr;

ConsoleStopWatcher::ConsoleStopWatcher(QObject *parent) : QObject(parent)
{
    if (active)
        return;
    // Set before the handler is registered, since an event can arrive at once and finds its
    // watcher only through active.
    active = this;
    SetConsoleCtrlHandler(&ConsoleStopWatcher::handleConsoleEvent, TRUE);
}

ConsoleStopWatcher::~ConsoleStopWatcher()
{
    if (active != this)
        return;
    SetConsoleCtrlHandler(&ConsoleStopWatcher::handleConsoleEvent, FALSE);
    active = nullptr;
}

int __stdcall ConsoleStopWatcher::handleConsoleEvent(unsigned long event)
{
    if (!active)
        return FALSE;
    switch (event) {
    case CTRL_C_EVENT:
        emit active->stopRequested(QStringLiteral("Ctrl+C"));
        return TRUE;
    case CTRL_BREAK_EVENT:
        emit active->stopRequested(QStringLiteral("Ctrl+Break"));
        return TRUE;
    case CTRL_CLOSE_EVENT:
        emit active->stopRequested(tr("the console's closing"));
        return TRUE;
    default:
        return FALSE;
    }
}
