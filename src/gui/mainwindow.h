#pragma once

#include "core/heartbeat/heartbeat.h"

#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>

class ControlClient;
class ControlOwner;
struct SettingsChange;
class MainWindowForm;
class Monitor;
class MonitorPublishing;
class MonitorSettings;
class Platform;
class QAction;
class QMessageBox;
class QTimer;
class RemoteOwner;
class StatusView;

// The application's window: shows the monitor's state and hands the user's
// choices to it. The board is fed by the core's Monitor, which it owns, and
// which serves this user's control endpoint. As the front end of another
// program that feeds the board (the service), it has no monitor: it shows
// that owner's state and sends the user's choices to it.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // What the window is built on; the defaults are the running system's.
    struct Options {
        // The front end of this owner, which the window takes; nullptr: the
        // window feeds the board.
        RemoteOwner *owner = nullptr;
        // What differs by system: the ports listed, log-on start, sleep. It
        // outlives the window; nullptr: this system's.
        const Platform *platform = nullptr;
        // Whether there is a tray to hide in; empty: the desktop says.
        std::function<bool()> trayAvailable;
        // The time between heartbeats. The board expects 3 s.
        int tickMs = Heartbeat::intervalMs;
    };

    explicit MainWindow(const Options &options, QWidget *parent = nullptr);
    ~MainWindow() override;

    // nullptr while the window is another program's front end.
    Monitor *monitor() const { return core; }
    RemoteOwner *owner() const { return remote; }
    // The store the window reads its settings from and writes them to.
    MonitorSettings *settings() const { return store; }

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

protected:
    // A close that does not come from the Quit entry or the session's end
    // hides the window to the tray: closing must not stop the heartbeats.
    void closeEvent(QCloseEvent *event) override;

private:
    // Lets tests reach the form and the tray icon without widening the
    // window's interface.
    friend struct MainWindowAccess;

    void drawLed(bool on);
    // The port name behind the list's current entry.
    QString selectedPort() const;
    void connectLifecycle();
    // Asks before the heartbeats stop; Cancel is the default.
    bool confirmQuit();
    void quitInOrder();
    void showFirmwareVersion(const QString &version);
    // Shows the window when the tray it was hidden in goes away.
    void watchTray();
    // The rule control and the targets' last results on the Ping tab.
    void connectPingTab();
    // The ping fields as they are now, to the monitor.
    void pushPingSetup();
    // The owner's client, or nullptr, said in the status bar, while none answers.
    ControlClient *ownerClient();
    void sendSettings(const SettingsChange &change);
    // The owner's settings as it tells them, into the widgets.
    void showOwnerSettings();
    void selectPort(const QString &port);
    // This program's endpoint: its clients' settings changes and reloads.
    void serveEndpoint();
    void applyClientSettings(const SettingsChange &change);
    void reloadStoredSettings();
    void showSettingsProblems();
    // The metrics folder and MQTT, from the store.
    void startExports();
    void chooseMetricsFolder();
    void useMetricsFolder(const QString &folder);
    // The endpoint's clients told, the board's last requests, MQTT's goodbye.
    void endInOrder();
    bool trayAvailable() const;

    const Platform *system;
    std::function<bool()> trayCheck;
    MonitorSettings *store = nullptr;
    Monitor *core = nullptr;
    MonitorPublishing *publishing = nullptr;
    QAction *metricsAction = nullptr;
    RemoteOwner *remote = nullptr;
    ControlOwner *controlOwner = nullptr;
    std::unique_ptr<MainWindowForm> form;
    QSystemTrayIcon *trayIcon = nullptr;
    StatusView *statusView = nullptr;
    // At most one box with the firmware version; a later one updates it.
    QPointer<QMessageBox> firmwareBox;
    // The program is ending in order: closing the window must not ask.
    bool endingInOrder = false;
    bool trayWasAvailable = false;
    QTimer *trayWatch = nullptr;
    // Drawn once: the LED blinks on every answer.
    QPixmap ledOnPixmap;
    QPixmap ledOffPixmap;
    int ledShown = -1; // 1 lit, 0 dark, -1 before the first
};
