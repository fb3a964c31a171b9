#pragma once

#include <QObject>
#include <QString>

struct SettingsChange;
class LocalOwner;
class Monitor;
class MonitorSettings;
class QTimer;
class StopAction;
class SystemdNotifier;

// The headless service: a LocalOwner that feeds the board from the stored settings with no one
// to ask, reports each change of the link state on stderr in the form
// journald reads ("<N>text"), and speaks systemd's notify protocol (ready,
// status, watchdog, reloading, stopping). SIGTERM and SIGINT stop it in order,
// leaving the board as Stop_action says; SIGHUP re-reads the settings, unless
// the configuration cannot be read or would drop the port being fed
// (ConfigCheck), when the settings in effect stay and the reload fails. With a control endpoint it
// also takes the board's commands and settings changes from its clients (tarvelle-monitorctl, the
// tray program as its front end); without one it sends only the period and heartbeats.
class MonitorService : public QObject
{
    Q_OBJECT

public:
    // sd-daemon priorities, as journald reads them from a line's start.
    enum Priority { Critical = 2, Error = 3, Warning = 4, Notice = 5, Info = 6, Debug = 7 };

    enum class Control { None, System, User };

    // The heartbeat interval's bounds: the board expects one every 3 s, and
    // a longer interval would starve it.
    static constexpr int minTickMs = 100;
    static constexpr int maxTickMs = 3000;

    struct Options {
        // An INI file of the tray program's keys; empty: the user's settings.
        QString configFile;
        // Where the journal goes; empty: the user's state folder.
        QString journalFolder;
        // Which control endpoint to serve, if any. With one and a
        // configuration file, what front ends change is kept in
        // settings.ini in the journal's folder, over the configuration.
        Control control = Control::None;
        // Without a configFile: the machine's settings (QSettings' system
        // scope; on Windows HKEY_LOCAL_MACHINE) instead of the user's.
        bool machineSettings = false;
        // Where tarvelle_monitor.prom goes, over the settings' Metrics_dir.
        QString metricsFolder;
        // The time between heartbeats, minTickMs..maxTickMs. Shorter only
        // feeds the board more often: for tests and diagnostics.
        int tickMs = maxTickMs;
    };

    // The journal's folder, also the state folder: the given one, or the
    // platform's.
    static QString journalFolder(const Options &options);
    // Where front ends' changes are kept over the configuration file.
    static QString overlayFile(const Options &options);

    // The first folder of $STATE_DIRECTORY (a colon-separated list), empty
    // when unset: systemd's StateDirectory= for a system service.
    static QString stateDirectory();

    explicit MonitorService(const Options &options, QObject *parent = nullptr);

    Monitor *monitor() const { return core; }
    LocalOwner *owner() const { return local; }
    // Why the control endpoint is not served, after start(); empty: it is,
    // or none was asked for.
    QString endpointError() const { return notServed; }

    // One line on stderr, control characters replaced so that a port name or
    // an error text cannot start a line of its own.
    static void writeLine(Priority priority, const QString &text);

public slots:
    // Reads the settings, sends the period and starts the heartbeat, then
    // tells the service manager it is ready.
    void start();
    void reload();
    void stop(int signalNumber);
    // The orderly stop for any cause ("the service manager's stop"), as the
    // journal and the log name it.
    void stopFor(const QString &cause);
    // The same, from a service manager that says whether the system is
    // shutting down (Windows).
    void stopForKnown(const QString &cause, bool systemShutdown);

signals:
    // The orderly stop is complete; the process may exit with this code.
    void finished(int exitCode);
    // The board has not answered two heartbeats after the first request.
    void firstAnswerLate(const QString &text);
    // What the orderly stop leaves the board doing, in one sentence.
    void stopTold(const QString &text, bool boardPaused);

private:
    void reportSettingsProblems();
    enum Report { OnStderr, Quietly }; // Quietly: the status line only
    void reportState(Report report = OnStderr);
    QString portAdvice() const;
    void tickRan();
    void finishStop();
    void stopDecided(bool pauseBoard, const QString &why);
    void reportOverrides();
    void reportReloadStart();
    void reportReload();
    void reportChange(const SettingsChange &change, const QString &saveError);

    Options options;
    int tickMs;
    SystemdNotifier *notifier;
    LocalOwner *local;
    QString notServed;
    MonitorSettings *store;
    Monitor *core;
    StopAction *stopAction;
    // Started when the board is first waited for: a late answer is warned about.
    QTimer *firstAnswerDue;
    bool started = false;
    bool watchdog = false;
    bool stopping = false;
    bool stopped = false;
    QString reportedState;
    QString reportedStatus;
    // The overriding keys last named, so that a reload names a change only.
    QStringList overridesNamed;
};
