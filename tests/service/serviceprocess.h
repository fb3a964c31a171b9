#pragma once

#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

// The real tarvelle-monitord as a child process, its stderr kept line by line.
class ServiceProcess : public QObject
{
    Q_OBJECT

public:
    explicit ServiceProcess(QObject *parent = nullptr);
    ~ServiceProcess() override;

    // Starts the service with these arguments and these variables added to a
    // copy of the test's environment (NOTIFY_SOCKET, WATCHDOG_* and
    // STATE_DIRECTORY removed first). Refuses unless the port the settings
    // file names is empty or lies in allowedFolder, where the test's boards
    // are: bytes go nowhere else.
    bool start(const QString &settingsFile, const QString &allowedFolder,
               const QStringList &arguments, const QProcessEnvironment &additions);
    // A command the service is started through, followed by the service and
    // its arguments; it must end by exec'ing them, so that pid() is the
    // service's. Empty: the service is started directly.
    void setLauncher(const QStringList &command) { launcher = command; }
    // SIGTERM, then SIGKILL if it has not ended within 5 s.
    void stop();
    bool isRunning() const;
    qint64 pid() const { return processId; }
    bool sendSignal(int signalNumber);
    bool waitForExit(int timeoutMs);
    int exitCode() const { return process->exitCode(); }
    QProcess::ExitStatus exitStatus() const { return process->exitStatus(); }

    QStringList errorLines() const;
    // Lines that are exactly this, or start with it.
    int countErrorLines(const QString &start) const;
    QString standardOutput() const { return QString::fromUtf8(outputText); }
    QString report() const;

private:
    QProcess *process;
    QStringList launcher;
    qint64 processId = 0;
    QByteArray outputText;
    QByteArray errorText;
};
