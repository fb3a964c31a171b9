/*
 * Hands tests the window's live parts, not copies, so the results are valid only while the window
 * exists. Parts belonging to the monitor are fetched through MonitorAccess.
 */
#pragma once

#include "core/monitorsettings.h"
#include "gui/mainwindow.h"
#include "gui/mainwindowform.h"
#include "gui/statusview.h"
#include "monitoraccess.h"

#include <QSettings>
#include <QTimer>

// The window's form and tray icon for tests; the logic is reached through
// the window's public monitor().
struct MainWindowAccess {
    static MainWindowForm &form(MainWindow &w) { return *w.form; }
    static QSystemTrayIcon *trayIcon(MainWindow &w) { return w.trayIcon; }
    static StatusView *statusView(MainWindow &w) { return w.statusView; }
    static SerialThread &worker(MainWindow &w) { return MonitorAccess::worker(*w.monitor()); }
    static QTimer *heartbeatTimer(MainWindow &w)
    {
        return MonitorAccess::heartbeat(*w.monitor())->timer();
    }
    static QSettings *settings(MainWindow &w) { return w.store->store(); }
    // Goes straight to the board link, without passing through the form's controls.
    static void sendRequest(MainWindow &w, const BoardRequest &request)
    {
        MonitorAccess::link(*w.monitor())->send(request);
    }
};
