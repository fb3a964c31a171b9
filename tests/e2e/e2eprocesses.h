#pragma once

#include <QMap>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>

#include <functional>

// Wall clock in ms since 1970: the clock of the board's "t=" field, so that
// the test can relate its own moments to the board's log lines.
qint64 wallClockMs();

// Runs the event loop until done() holds or timeoutMs has passed.
bool waitUntil(const std::function<bool()> &done, int timeoutMs);

// One line of the virtual board's log.
struct BoardEvent {
    qint64 wallMs = -1;            // the "t=" field
    QString kind;                  // START, RX, TX, PORT, NOREPLY, ...
    QMap<QString, QString> fields; // key=value pairs, quotes removed
};

// The virtual board as a child process, its log parsed as the lines arrive.
class BoardProcess : public QObject
{
    Q_OBJECT

public:
    BoardProcess(const QString &link, const QStringList &options, QObject *parent = nullptr);
    ~BoardProcess() override;

    // Starts the board and waits until it has logged START and made its link.
    bool start();
    // Ends the board the way it is unplugged: SIGTERM, after which the link is gone.
    void stop();
    bool isRunning() const;

    QVector<BoardEvent> events(const QString &kind) const;
    // Requests received, in order; only those with this text when one is given.
    QVector<BoardEvent> requests(const QString &request = QString()) const;
    qint64 startWallMs() const;
    // Everything the board wrote, for failure messages.
    QString log() const;

private:
    void readOutput();
    void parseLine(const QByteArray &line);

    QString linkPath;
    QStringList arguments;
    QProcess *process;
    QByteArray pendingOutput;
    QByteArray rawLog;
    QVector<BoardEvent> parsed;
};

// The real tarvelle-monitor executable as a child process, offscreen.
class MonitorProcess : public QObject
{
    Q_OBJECT

public:
    explicit MonitorProcess(QObject *parent = nullptr);
    ~MonitorProcess() override;

    static QString settingsFile(const QString &configHome);

    // Starts the monitor with its settings under configHome, its journal in a
    // "state" folder beside it, and pathPrefix put first on PATH. Refuses unless the settings name
    // expectedPort as "Port": without a stored port the monitor would scan, and send its period to
    // the first of the machine's real serial ports.
    bool start(const QString &configHome, const QString &expectedPort,
               const QString &pathPrefix = QString());
    // The system bus the monitor is given; by default one that does not
    // exist, so that no test takes the machine's own sleep lock.
    void setSystemBusAddress(const QString &address) { systemBusAddress = address; }
    // Shows the window on this X display (":N") instead of offscreen, with
    // no session bus, so that it can be clicked; empty: offscreen.
    void setDisplay(const QString &display) { xDisplay = display; }
    void stop();
    // The end no program can prepare for: SIGKILL, then waits for it.
    void kill();
    bool isRunning() const;

    qint64 startWallMs() const { return startedAt; }
    // CPU time used so far (user + system, all threads), or -1.
    qint64 cpuMs() const;
    // Resident memory, or -1.
    qint64 rssKb() const;
    // What the monitor wrote, or why it was not started.
    QString output() const;

private:
    QProcess *process;
    QByteArray outputText;
    qint64 startedAt = -1;
    QString systemBusAddress;
    QString xDisplay;
};

// A private X server (Xvfb, no TCP) for a monitor whose window the test
// works as a user would, through xdotool.
class XServer : public QObject
{
    Q_OBJECT

public:
    explicit XServer(QObject *parent = nullptr);
    ~XServer() override;

    // Empty when Xvfb and xdotool are installed; else what is missing.
    static QString missingProgram();
    // Starts Xvfb and waits until it names its display.
    bool start();
    QString display() const { return displayName; }

    // Runs xdotool on this display: whether it succeeded, and its output.
    bool xdotool(const QStringList &arguments, QString *output = nullptr) const;
    // The visible windows of the program with this X class name.
    QStringList visibleWindows(const QString &className) const;
    QString log() const;

private:
    QProcess *process;
    QString displayName;
    QByteArray errors;
};

// A private folder for one monitor: its settings, its board's link and
// whatever a scenario adds. Boards plugged in stay for their logs.
class Rig : public QObject
{
    Q_OBJECT

public:
    explicit Rig(const QString &name, QObject *parent = nullptr);

    bool isValid() const { return dir.isValid(); }
    QString name() const { return objectName(); }
    QString path(const QString &fileName) const { return dir.filePath(fileName); }
    QString link() const { return path(QStringLiteral("board")); }
    QString configHome() const { return path(QStringLiteral("config")); }
    QString settingsFile() const { return MonitorProcess::settingsFile(configHome()); }
    QString journalFile() const
    {
        return path(QStringLiteral("state/tarvelle-monitor/events.log"));
    }

    // The [General] group naming the link as "Port", then extraKeys.
    QByteArray settingsText(const QByteArray &extraKeys = QByteArray()) const;
    bool writeSettings(const QByteArray &text);

    // Starts a board on the link; nullptr when it does not come up.
    BoardProcess *plugBoard(const QStringList &options = QStringList());
    BoardProcess *board() const { return boards.isEmpty() ? nullptr : boards.last(); }
    QVector<BoardProcess *> allBoards() const { return boards; }

    bool startMonitor(const QString &pathPrefix = QString());
    MonitorProcess *monitor() const { return monitorProcess; }

    // Every board's log, the monitor's output and journal, for failure messages.
    QString report() const;

private:
    QTemporaryDir dir;
    QVector<BoardProcess *> boards;
    MonitorProcess *monitorProcess;
};
