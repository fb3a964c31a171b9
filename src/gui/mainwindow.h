#pragma once

#include "serialthread.h"

#include <QMainWindow>
#include <QSystemTrayIcon>

#include <memory>

class MainWindowForm;
class QSettings;
class QTimer;

// The application's only window and the owner of everything else: the form,
// the serial worker, the heartbeat timer, the settings and the tray icon.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

public slots:
    void scanPorts();
    void timer_int();
    void saveSettingsPort(QString port);
    void saveSettingsTime(int value);
    void saveSettingsPingTimeOut(int value);
    void loadSettings();
    void timer_start();
    void ser_read(QString s);
    void ser_error(QString s);
    void reset_ch3();
    void reset_ch4();
    void power_ch3();
    void power_ch4();
    void set1_ch3();
    void set1_ch4();
    void set0_ch3();
    void set0_ch4();
    void service_reset();
    void service_power();
    void about();
    void about2();
    void showHide(QSystemTrayIcon::ActivationReason reason);
    void changeEvent(QEvent *e) override;
    void set_autostart();
    void set_pause();
    void set_resume();
    void save_ping_mode_state();
    void save_ping_mode_addr();
    void clear_led();

private:
    // Lets tests reach the worker, the timer and the form without widening
    // the window's interface.
    friend struct MainWindowAccess;

    void sendRequest(const QString &request);
    void sendWatchdogPeriod();
    void drawLed(bool on);
    // The ping step of a tick in ping mode: true when the host answered.
    bool pingHostAnswers();

    QTimer *heartbeatTimer = nullptr;
    QSettings *settings = nullptr;
    // The per-user Run key; log-on start elsewhere goes through AutostartEntry.
    QSettings *autostartSettings = nullptr;
    QString pingCountArg;
    QString pingWaitArg;
    std::unique_ptr<MainWindowForm> form;
    SerialThread serialThread;
    QSystemTrayIcon *trayIcon = nullptr;
};
