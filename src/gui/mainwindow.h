#pragma once

#include "core/heartbeat/heartbeat.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>

class BoardOwner;
struct SettingsChange;
class MainWindowForm;
class Monitor;
class MonitorSettings;
class Platform;
class QAction;
class QMessageBox;
class StatusView;

// The application's window: shows the state of whatever feeds the board and
// hands the user's choices to it, through one BoardOwner. Without another
// program that feeds the board, the window makes a LocalOwner: this process
// feeds the board and serves this user's control endpoint. As the front end
// of another program (the service), it takes that program's RemoteOwner.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // What the window is built on; the defaults are the running system's.
    struct Options {
        // The owner the window takes, e.g. another program's RemoteOwner;
        // nullptr: the window makes a LocalOwner and feeds the board.
        BoardOwner *owner = nullptr;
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
    Monitor *monitor() const;
    BoardOwner *owner() const { return boardOwner; }
    // The store the window reads its settings from and writes them to.
    MonitorSettings *settings() const { return store; }

    // Hidden, the window draws and formats nothing: what changes meanwhile
    // is kept and shown as it would be now once the window shows again.
    void setVisible(bool visible) override;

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
    void blinkLed();
    // A message in the status bar for ms milliseconds; held while hidden.
    void showStatusMessage(const QString &text, int ms);
    // What came while the window was hidden, into its widgets.
    void catchUp();
    void showChecks();
    void showPingResults(const QStringList &lines);
    // The port name behind the list's current entry.
    QString selectedPort() const;
    void connectLifecycle();
    // Asks before the heartbeats stop; Cancel is the default.
    bool confirmQuit();
    void quitInOrder();
    void showFirmwareVersion(const QString &version);
    // Shows the window when the tray it was hidden in goes away; looked at on
    // the owner's tick.
    void watchTray();
    // The rule control, the reset guard and the targets' last results on
    // the Ping tab.
    void connectPingTab();
    // The ping fields as they are now, in effect while they are edited.
    void pushPingSetup();
    // The owner's settings in effect, into the widgets; showing them sends
    // nothing.
    void showOwnerSettings();
    void selectPort(const QString &port);
    void showSettingsProblems();
    // The metrics folder's menu entry, where this program keeps one.
    void addMetricsAction();
    void chooseMetricsFolder();
    void useMetricsFolder(const QString &folder);
    // The endpoint's clients told, the board's last requests, MQTT's goodbye.
    void endInOrder();
    bool trayAvailable() const;

    const Platform *system;
    std::function<bool()> trayCheck;
    // The window's own keys (hidden, at the least); the owner's own store
    // where this program feeds the board.
    MonitorSettings *store = nullptr;
    BoardOwner *boardOwner = nullptr;
    QAction *metricsAction = nullptr;
    std::unique_ptr<MainWindowForm> form;
    QSystemTrayIcon *trayIcon = nullptr;
    StatusView *statusView = nullptr;
    // At most one box with the firmware version; a later one updates it.
    QPointer<QMessageBox> firmwareBox;
    // The program is ending in order: closing the window must not ask.
    bool endingInOrder = false;
    bool trayWasAvailable = false;
    // Hidden by the program or the user, to the tray or for good. A window
    // that was never shown nor hidden (one a test makes) draws as if shown.
    bool hiddenOnPurpose = false;
    // Drawn once: the LED blinks on every answer.
    QPixmap ledOnPixmap;
    QPixmap ledOffPixmap;
    int ledShown = -1;         // 1 lit, 0 dark, -1 before the first
    QElapsedTimer sinceAnswer; // the last answer, for the LED of a window shown later
    // Held while hidden: the status bar's message and until when it shows,
    // the checks and the ping results.
    QString heldMessage;
    QDeadlineTimer heldMessageUntil;
    bool checksOwed = false;
    bool pingResultsOwed = false;
    QStringList heldPingResults;
};
