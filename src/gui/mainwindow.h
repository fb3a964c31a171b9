#pragma once

#include "replyscanner.h"

#include <QMainWindow>
#include <QSystemTrayIcon>

#include <memory>

class MainWindowForm;
class Monitor;
class StatusView;

// The application's window: shows the monitor's state and hands the user's
// choices to it. The board is fed by the core's Monitor, which it owns.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    Monitor *monitor() const { return core; }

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
    // Lets tests reach the form and the tray icon without widening the
    // window's interface.
    friend struct MainWindowAccess;

    void drawLed(bool on);

    Monitor *core = nullptr;
    std::unique_ptr<MainWindowForm> form;
    QSystemTrayIcon *trayIcon = nullptr;
    StatusView *statusView = nullptr;
    ReplyScanner replyScanner;
};
