/*
 * Runs the service executable as a child process and gathers what it prints. start() checks the
 * port in the settings file, builds the environment and launches the program, directly or through
 * the launcher; the other methods act on that same QProcess. Output arrives by signal, so the two
 * text buffers fill while Qt handles events or waits on the process.
 */
#include "serviceprocess.h"

#include "testtimescale.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <csignal>
#include <sys/types.h>

namespace
{
constexpr int startWaitMs = 10000;
constexpr int stopWaitMs = 5000;
} // namespace

ServiceProcess::ServiceProcess(QObject *parent) : QObject(parent), process(new QProcess(this))
{
    connect(process, &QProcess::readyReadStandardOutput, this,
            [this] { outputText += process->readAllStandardOutput(); });
    connect(process, &QProcess::readyReadStandardError, this,
            [this] { errorText += process->readAllStandardError(); });
}

ServiceProcess::~ServiceProcess()
{
    stop();
}

bool ServiceProcess::start(const QString &settingsFile, const QString &allowedFolder,
                           const QStringList &arguments, const QProcessEnvironment &additions)
{
    // Read with the service's own parser, so this sees what the service will.
    const QString port =
        QSettings(settingsFile, QSettings::IniFormat).value(QStringLiteral("Port")).toString();
    // The closing slash keeps sibling folders out: with /tmp/rig allowed, /tmp/rig/board passes
    // and /tmp/rig2/board is refused.
    const QString folder = QDir(allowedFolder).absolutePath() + QLatin1Char('/');
    if (!port.isEmpty() && !QFileInfo(port).absoluteFilePath().startsWith(folder)) {
        // The refusal replaces the collected stderr, so report() tells why nothing ran.
        errorText = QStringLiteral("not started: the settings name port '%1', outside %2")
                        .arg(port, folder)
                        .toUtf8();
        return false;
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // INVOCATION_ID too: a service started by the test is no unit of the
    // machine's systemd, whose shutdown it would ask about.
    for (const char *name :
         {"NOTIFY_SOCKET", "WATCHDOG_USEC", "WATCHDOG_PID", "STATE_DIRECTORY", "INVOCATION_ID"})
        environment.remove(QLatin1String(name));
    // Added after the removals, so a test can still supply a NOTIFY_SOCKET of its own.
    const QStringList names = additions.keys();
    for (const QString &name : names)
        environment.insert(name, additions.value(name));
    process->setProcessEnvironment(environment);
    if (launcher.isEmpty())
        process->start(QStringLiteral(SERVICE_EXE), arguments);
    else
        process->start(launcher.first(),
                       launcher.mid(1) + QStringList(QStringLiteral(SERVICE_EXE)) + arguments);
    if (!process->waitForStarted(scaledWaitMs(startWaitMs)))
        return false;
    // Kept here because QProcess::processId() is 0 once the process has ended, while pid() must
    // still answer then.
    processId = process->processId();
    return true;
}

void ServiceProcess::stop()
{
    if (process->state() == QProcess::NotRunning)
        return;
    process->terminate();
    if (!process->waitForFinished(scaledWaitMs(stopWaitMs))) {
        process->kill();
        process->waitForFinished(scaledWaitMs(stopWaitMs));
    }
}

bool ServiceProcess::isRunning() const
{
    return process->state() == QProcess::Running;
}

bool ServiceProcess::sendSignal(int signalNumber)
{
    // The stored id outlives the process, so the running check comes first: a stale number could
    // by then belong to another process.
    return isRunning() && ::kill(pid_t(processId), signalNumber) == 0;
}

bool ServiceProcess::waitForExit(int timeoutMs)
{
    // waitForFinished() returns false for a process that has already ended, so that case is
    // answered first.
    return process->state() == QProcess::NotRunning ||
           process->waitForFinished(scaledWaitMs(timeoutMs));
}

QStringList ServiceProcess::errorLines() const
{
    return QString::fromUtf8(errorText).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

int ServiceProcess::countErrorLines(const QString &start) const
{
    int count = 0;
    const QStringList lines = errorLines();
    for (const QString &line : lines) {
        if (line.startsWith(start))
            ++count;
    }
    return count;
}

QString ServiceProcess::report() const
{
    return QStringLiteral("service stderr:\n%1\nservice stdout:\n%2\n")
        .arg(QString::fromUtf8(errorText), QString::fromUtf8(outputText));
}
