#pragma once

#include "service/monitorservice.h"

#include <QObject>
#include <QString>

class EventLogSource;
class QCommandLineParser;
class QCoreApplication;
class WindowsServiceHost;

// The service program on Windows. Started by the service manager, it runs as
// the service TarvelleMonitor: the machine's settings (HKEY_LOCAL_MACHINE),
// the journal under %ProgramData%\Tarvelle Monitor, the states reported to
// the manager, sleep from its power events, each change of the link state
// also in the Event Log, and the system's control pipe for the tray program
// and the command line (unless --control says otherwise). Started from a console it runs in the
// foreground as on Linux, with the user's settings, until Ctrl+C. It also
// holds the install steps of a copy unpacked from the zip.
class WindowsService : public QObject
{
    Q_OBJECT

public:
    static void addOptions(QCommandLineParser &parser);
    // Runs what the command line asks for and returns the exit code.
    static int exec(QCoreApplication &app, const QCommandLineParser &parser,
                    MonitorService::Options options);

    // %ProgramData%\Tarvelle Monitor: the service's journal folder.
    static QString machineFolder();
    // The folder of the tray program, above the service's own (service\),
    // which holds the runtime the service alone loads.
    static QString productFolder();

private:
    WindowsService(WindowsServiceHost *host, const MonitorService::Options &options,
                   QObject *parent = nullptr);

    void start();
    void stopFor(const QString &cause, bool systemShutdown);
    void finished(int exitCode);
    void linkStateChanged();

    WindowsServiceHost *host;
    MonitorService *service;
    EventLogSource *eventLog;
    QString reportedState;
};
