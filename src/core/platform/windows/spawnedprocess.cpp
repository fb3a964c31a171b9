#include "core/platform/spawnedprocess.h"

#include <QProcess>

SpawnedProcess::SpawnedProcess(QObject *parent) : QObject(parent) {}

SpawnedProcess::~SpawnedProcess()
{
    if (process && process->state() != QProcess::NotRunning) {
        process->disconnect(this);
        process->kill();
        process->waitForFinished(1000);
    }
}

bool SpawnedProcess::start(const QString &program, const QStringList &arguments)
{
    if (process)
        return false;
    process = new QProcess(this);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            [this](int code, QProcess::ExitStatus status) {
                emit finished(code, status == QProcess::NormalExit);
            });
    // A crash or a kill is followed by finished(); a failed start is not,
    // and is told the same way, later, as the fork-less start tells it at once.
    connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            emit finished(-1, false);
    });
    process->start(program, arguments);
    return true;
}

bool SpawnedProcess::isRunning() const
{
    return process && process->state() != QProcess::NotRunning;
}

void SpawnedProcess::kill()
{
    if (isRunning())
        process->kill();
}
