#pragma once

#include "heartbeat.h"
#include "mainwindow.h"
#include "mainwindowform.h"
#include "monitor.h"
#include "monitorsettings.h"
#include "statusview.h"
#include "watchdoglink.h"

#include <QSettings>
#include <QTimer>

// The window's form and tray icon for tests; the logic is reached through
// the window's public monitor().
struct MainWindowAccess {
    static MainWindowForm &form(MainWindow &w) { return *w.form; }
    static QSystemTrayIcon *trayIcon(MainWindow &w) { return w.trayIcon; }
    static StatusView *statusView(MainWindow &w) { return w.statusView; }
    static SerialThread &worker(MainWindow &w) { return *w.monitor()->link()->worker(); }
    static QTimer *heartbeatTimer(MainWindow &w) { return w.monitor()->heartbeat()->timer(); }
    static QSettings *settings(MainWindow &w) { return w.monitor()->settings()->store(); }
    static void sendRequest(MainWindow &w, const QString &request)
    {
        w.monitor()->link()->send(request);
    }
};
