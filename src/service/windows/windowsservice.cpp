#include "service/windows/windowsservice.h"

#include "core/journal/eventjournal.h"
#include "core/monitor.h"
#include "core/platform/platform.h"
#include "core/state/linkstate.h"
#include "service/windows/consolestopwatcher.h"
#include "service/windows/eventlogsource.h"
#include "service/windows/serviceinstaller.h"
#include "service/windows/servicesleepwatcher.h"
#include "service/windows/windowsservicehost.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>

#include <windows.h>

#include <shlobj.h>

namespace
{
const QString installOption = QStringLiteral("install");
const QString uninstallOption = QStringLiteral("uninstall");
const QString recoveryOption = QStringLiteral("set-recovery");
const QString forgetAutostartOption = QStringLiteral("forget-autostart");
// The service program's own option (src/service/main.cpp).
const QString controlOption = QStringLiteral("control");

// The orderly stop waits at most 5 s for the worker; the rest is margin for
// the journal's last line and the process's end.
constexpr int stopWaitHintMs = 8000;

// Unprotected leaves the switch and ends as Error, and so would a level that has no case here.
EventLogSource::Level eventLevelOf(LinkState::Level level)
{
    switch (level) {
    case LinkState::Level::Protected:
        return EventLogSource::Level::Information;
    case LinkState::Level::Warning:
        return EventLogSource::Level::Warning;
    case LinkState::Level::Unprotected:
        break;
    }
    return EventLogSource::Level::Error;
}

// An empty error means success: done goes to stdout and the exit code is 0. Otherwise error goes
// to stderr and the code is 1.
int setupStepResult(const QString &done, const QString &error)
{
    const QByteArray line = (error.isEmpty() ? done : error).toLocal8Bit() + '\n';
    std::fputs(line.constData(), error.isEmpty() ? stdout : stderr);
    return error.isEmpty() ? 0 : 1;
}
} // namespace

void WindowsService::addOptions(QCommandLineParser &parser)
{
    parser.addOption(QCommandLineOption(
        installOption, tr("Register this program as the Windows service TarvelleMonitor, with "
                          "its recovery actions and event source, and start it.")));
    parser.addOption(QCommandLineOption(
        uninstallOption, tr("Stop the service TarvelleMonitor and remove it and its event source; "
                            "settings and journal stay.")));
    parser.addOption(QCommandLineOption(
        recoveryOption, tr("Set the service's recovery actions: restart on failure.")));
    parser.addOption(QCommandLineOption(
        forgetAutostartOption, tr("Remove this user's start of the tray program at log-on when it "
                                  "starts the one in this program's folder (uninstalling).")));
}

QString WindowsService::productFolder()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
}

// Asks the shell for the folder and falls back on the ProgramData environment variable. The result
// uses forward slashes, for example C:/ProgramData/Tarvelle Monitor.
QString WindowsService::machineFolder()
{
    QString folder;
    wchar_t *path = nullptr;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_ProgramData, 0, nullptr, &path)))
        folder = QDir::fromNativeSeparators(QString::fromWCharArray(path));
    // The buffer has to be freed whether or not the call succeeded; a null pointer is accepted.
    CoTaskMemFree(path);
    if (folder.isEmpty())
        folder = QDir::fromNativeSeparators(qEnvironmentVariable("ProgramData"));
    return folder + QStringLiteral("/Tarvelle Monitor");
}

int WindowsService::exec(QCoreApplication &app, const QCommandLineParser &parser,
                         MonitorService::Options options)
{
    if (parser.isSet(installOption))
        return setupStepResult(tr("Service TarvelleMonitor installed and started"),
                               ServiceInstaller::install(QCoreApplication::applicationFilePath()));
    if (parser.isSet(uninstallOption))
        return setupStepResult(tr("Service TarvelleMonitor removed"),
                               ServiceInstaller::uninstall());
    if (parser.isSet(recoveryOption))
        return setupStepResult(tr("Recovery actions set"), ServiceInstaller::setRecoveryActions());
    if (parser.isSet(forgetAutostartOption))
        return setupStepResult(tr("Start at log-on checked"),
                               ServiceInstaller::forgetAutostart(productFolder()));

    WindowsServiceHost host;
    if (!host.connectToServiceManager()) {
        // From a console: in the foreground, as on Linux.
        MonitorService service(options);
        ConsoleStopWatcher console;
        connect(&console, &ConsoleStopWatcher::stopRequested, &service, &MonitorService::stopFor);
        connect(&service, &MonitorService::finished, &app, &QCoreApplication::exit);
        service.start();
        return app.exec();
    }

    // A --config file given in the service's command line still wins.
    options.machineSettings = true;
    // The service is the machine's feeder: it serves the system pipe unless
    // its command line says otherwise, so that the MSI's and --install's plain
    // command lines, and those of services installed before, all serve it.
    if (!parser.isSet(controlOption))
        options.control = MonitorService::Control::System;
    if (options.journalFolder.isEmpty())
        options.journalFolder = machineFolder();
    WindowsService windowsService(&host, options);
    windowsService.start();
    return app.exec();
}

WindowsService::WindowsService(WindowsServiceHost *host, const MonitorService::Options &options,
                               QObject *parent)
    : QObject(parent), host(host), service(new MonitorService(options, this)),
      eventLog(new EventLogSource(this))
{
    Monitor *monitor = service->monitor();
    auto *sleepWatcher = new ServiceSleepWatcher();
    monitor->setSleepWatcher(sleepWatcher);
    connect(host, &WindowsServiceHost::suspending, sleepWatcher, &ServiceSleepWatcher::suspend);
    connect(host, &WindowsServiceHost::resumed, sleepWatcher, &ServiceSleepWatcher::resume);
    connect(host, &WindowsServiceHost::shuttingDown, sleepWatcher, &ServiceSleepWatcher::shutDown);
    connect(host, &WindowsServiceHost::stopRequested, this, &WindowsService::stopFor);
    connect(service, &MonitorService::finished, this, &WindowsService::finished);
    connect(monitor, &Monitor::stateChanged, this, &WindowsService::linkStateChanged);
    // A stop by sc, net or msiexec says what the board is left doing where
    // administrators look, as the tray program's Quit asks first.
    connect(service, &MonitorService::stopTold, this, [this](const QString &text, bool paused) {
        eventLog->report(
            paused ? EventLogSource::Level::Information : EventLogSource::Level::Warning, text);
    });
    connect(service, &MonitorService::firstAnswerLate, this, [this](const QString &text) {
        eventLog->report(EventLogSource::Level::Warning, text);
    });
    // The installer's word to the tray programs of every session: the
    // service, which runs before any of them and as the system, makes it.
    Platform::system().createUpgradeNotice(UpgradeNotice::Role::Hold, this);
}

void WindowsService::start()
{
    service->start();
    host->reportRunning();
    eventLog->report(EventLogSource::Level::Information,
                     tr("Tarvelle Monitor %1 started: journal %2")
                         .arg(QStringLiteral(TARVELLE_VERSION),
                              QDir::toNativeSeparators(service->monitor()->journal()->filePath())));
    // Feeding unseen, with another program perhaps answering in its name: an
    // administrator must learn it where he looks.
    if (!service->endpointError().isEmpty())
        eventLog->report(EventLogSource::Level::Error,
                         tr("Control endpoint not served, the tray programs cannot reach the "
                            "service: %1")
                             .arg(service->endpointError()));
    linkStateChanged();
}

void WindowsService::stopFor(const QString &cause, bool systemShutdown)
{
    host->reportStopPending(stopWaitHintMs);
    service->stopForKnown(cause, systemShutdown);
}

void WindowsService::finished(int exitCode)
{
    // Logged before reportStopped(), because the process may be ended as soon as its service
    // counts as stopped. The exit code goes both to the manager and to the event loop, whose end
    // lets exec() return it.
    eventLog->report(EventLogSource::Level::Information, tr("Tarvelle Monitor stopped in order"));
    host->reportStopped(static_cast<unsigned long>(exitCode));
    QCoreApplication::exit(exitCode);
}

void WindowsService::linkStateChanged()
{
    // The losses and returns of protection: each new state once, at its
    // level, as the service's own log line says it.
    const LinkState *state = service->monitor()->state();
    const QString text = state->text();
    if (text == reportedState)
        return;
    reportedState = text;
    // No port yet on a fresh install, and the wait for a first answer, are
    // no fault: the first answer is warned about only when it is late.
    const bool expected = state->kind() == LinkState::Kind::NoPort ||
                          state->kind() == LinkState::Kind::AwaitingAnswer;
    eventLog->report(expected ? EventLogSource::Level::Information : eventLevelOf(state->level()),
                     text);
}
