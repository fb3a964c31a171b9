/*
 * Runs one external program at a time under a time limit and tells its end through one signal per
 * run. start() creates the process and arms a deadline; from then on the process ending, a failed
 * start or the deadline passing brings the result, whichever comes first. The process pointer says
 * whether a program is still there, and the reported flag whether this run has been told, so the
 * two can differ: after a timeout the result is already out while the program is still being
 * stopped. Output is gathered as it arrives and cut to a short tail for the result.
 */
#include "core/resetguard/repaircommand.h"

#include <QCoreApplication>
#include <QProcess>

#include <algorithm>

namespace
{
QString tr(const char *text)
{
    return QCoreApplication::translate("RepairCommand", text);
}

QString secondsText(qint64 ms)
{
    // Rounds to the nearest second: 1499 ms gives "1 s", 1500 ms gives "2 s".
    return tr("%1 s").arg((ms + 500) / 1000);
}
} // namespace

RepairCommand::RepairCommand(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<RepairCommand::Result>();
    deadline.setSingleShot(true);
    killTimer.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, this, [this] {
        // Reported before the program is stopped: the finish that terminate() brings about then
        // finds the run already told and adds nothing.
        report(Ending::TimedOut, -1);
        if (process) {
            process->terminate();
            killTimer.start(killGraceMs);
        }
    });
    connect(&killTimer, &QTimer::timeout, this, [this] {
        if (process)
            process->kill();
    });
}

RepairCommand::~RepairCommand()
{
    if (process && process->state() != QProcess::NotRunning) {
        // Disconnected first, or the end forced here would run the finished handler and emit a
        // result during destruction.
        process->disconnect(this);
        process->kill();
        process->waitForFinished(killGraceMs);
    }
}

bool RepairCommand::parse(const QStringList &stored, QString *program, QStringList *arguments,
                          QString *problem)
{
    QStringList words;
    if (stored.size() == 1) {
        words = QProcess::splitCommand(stored.first());
    } else {
        for (const QString &word : stored)
            words << word.trimmed();
    }
    const QString name = words.value(0);
    const auto refuse = [&](const QString &why) {
        if (problem)
            *problem = why;
        // The outputs are cleared on refusal too. setCommand() passes its own members here, so a
        // refused command leaves none behind rather than the previous one.
        program->clear();
        arguments->clear();
        return false;
    };
    if (name.isEmpty())
        return refuse(tr("no program named"));
    if (name.startsWith(QLatin1Char('-')))
        return refuse(tr("the program %1 looks like an option").arg(name));
    *program = name;
    *arguments = words.mid(1);
    return true;
}

bool RepairCommand::setCommand(const QStringList &stored, QString *problem)
{
    // True for an empty list as well as for blank words: both mean no command, not an error.
    const bool empty = std::all_of(stored.cbegin(), stored.cend(),
                                   [](const QString &word) { return word.trimmed().isEmpty(); });
    if (empty) {
        program.clear();
        arguments.clear();
        return true;
    }
    return parse(stored, &program, &arguments, problem);
}

QString RepairCommand::commandText() const
{
    QStringList words{program};
    for (const QString &argument : arguments) {
        // Shown quoted where a space would hide where it ends.
        words << (argument.isEmpty() || argument.contains(QLatin1Char(' '))
                      ? QLatin1Char('"') + argument + QLatin1Char('"')
                      : argument);
    }
    return words.join(QLatin1Char(' '));
}

void RepairCommand::setTimeLimitMs(int ms)
{
    limitMs = qMax(1, ms);
}

bool RepairCommand::start()
{
    // The pointer also covers a program past its time limit that has not gone yet, so two runs
    // cannot overlap.
    if (!hasCommand() || process)
        return false;
    output.clear();
    reported = false;
    process = new QProcess(this);
    process->setProcessChannelMode(QProcess::MergedChannels);
    // A program that reads its input gets end of file at once instead of waiting for it until the
    // time limit.
    process->setStandardInputFile(QProcess::nullDevice());
    connect(process, &QProcess::readyReadStandardOutput, this, &RepairCommand::readOutput);
    connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            [this](int code, QProcess::ExitStatus status) {
                // The last output has to be read while process is still set; readOutput() does
                // nothing without it.
                readOutput();
                deadline.stop();
                killTimer.stop();
                process->deleteLater();
                // Cleared before the report, so that a slot on finished() can already call start()
                // again.
                process = nullptr;
                report(status == QProcess::NormalExit ? Ending::Exited : Ending::Crashed, code);
            });
    connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // A crash or a kill is followed by finished(); a failed start is not.
        if (error != QProcess::FailedToStart)
            return;
        const QString reason = process->errorString();
        deadline.stop();
        process->deleteLater();
        process = nullptr;
        Result result;
        result.ending = Ending::FailedToStart;
        result.error = reason;
        result.elapsedMs = clock.elapsed();
        reported = true;
        emit finished(result);
    });
    // Clock and deadline run before the program is started, because a failed start may be
    // signalled from within that call: its handler reads the one and stops the other.
    clock.start();
    deadline.start(limitMs);
    process->start(program, arguments);
    return true;
}

bool RepairCommand::isRunning() const
{
    return process != nullptr;
}

void RepairCommand::readOutput()
{
    if (!process)
        return;
    output += process->readAll();
    // Drops the oldest bytes: of 2500 bytes held, the first 500 go.
    if (output.size() > tailBytes)
        output.remove(0, output.size() - tailBytes);
}

QString RepairCommand::tailText() const
{
    QStringList lines;
    for (const QString &line : QString::fromLocal8Bit(output).split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    }
    // With eight lines that are not blank the first three are skipped; with five or fewer none is.
    return lines.mid(qMax(0, int(lines.size()) - tailLines)).join(QLatin1Char('\n'));
}

void RepairCommand::report(Ending ending, int exitCode)
{
    if (reported)
        return;
    reported = true;
    Result result;
    result.ending = ending;
    result.exitCode = ending == Ending::Exited ? exitCode : -1;
    result.elapsedMs = clock.elapsed();
    result.outputTail = tailText();
    emit finished(result);
}

QString RepairCommand::describe(const Result &result)
{
    QString text;
    switch (result.ending) {
    case Ending::Exited:
        text =
            tr("exited with %1 after %2").arg(result.exitCode).arg(secondsText(result.elapsedMs));
        break;
    case Ending::Crashed:
        text = tr("crashed after %1").arg(secondsText(result.elapsedMs));
        break;
    case Ending::TimedOut:
        text = tr("was stopped at its time limit of %1").arg(secondsText(result.elapsedMs));
        break;
    case Ending::FailedToStart:
        text = tr("could not be started: %1").arg(result.error);
        break;
    }
    if (!result.outputTail.isEmpty())
        text += tr("; output: %1")
                    .arg(result.outputTail.split(QLatin1Char('\n')).join(QStringLiteral(" / ")));
    return text;
}
