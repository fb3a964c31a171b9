#pragma once

#include "mainwindowform.h"
#include "mainwindow.h"

#include <QSettings>
#include <QTimer>

struct MainWindowAccess {
    static MainWindowForm &form(MainWindow &w) { return *w.form; }
    static SerialThread &worker(MainWindow &w) { return w.serialThread; }
    static QTimer *heartbeatTimer(MainWindow &w) { return w.heartbeatTimer; }
    static QSettings *settings(MainWindow &w) { return w.settings; }
    static QSystemTrayIcon *trayIcon(MainWindow &w) { return w.trayIcon; }
    static void sendRequest(MainWindow &w, const QString &request) { w.sendRequest(request); }
    static QString pingCountArg(MainWindow &w) { return w.pingCountArg; }
    static QString pingWaitArg(MainWindow &w) { return w.pingWaitArg; }
};
