#include "core/checks/commandcheck.h"

#include "core/checks/checkkeys.h"

#include <QFileInfo>
#include <QProcess>

CommandCheck::CommandCheck(const Common &common, CheckKeys &keys, QObject *parent)
    : Check(QStringLiteral("command"), common, parent)
{
    command = keys.command(QStringLiteral("Command"));
    if (command.isEmpty())
        keys.problem(QStringLiteral("Command"), tr("is required"));
    else if (!QFileInfo(command.first()).isAbsolute())
        // A relative name would be looked up in whatever PATH the program
        // was started with.
        keys.problem(QStringLiteral("Command"),
                     tr("\"%1\" is not an absolute path").arg(command.first()));
}

// Runs on a pool thread: the waits block that thread only.
Check::Job CommandCheck::job() const
{
    const QStringList argv = command;
    const int limitMs = common().timeLimitMs;
    return [argv, limitMs]() -> Result {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(argv.first(), argv.mid(1));
        if (!process.waitForStarted(qMin(limitMs, 10000)))
            return {Outcome::Unknown, tr("could not be started: %1").arg(process.errorString())};
        QByteArray output;
        // The output is read as it comes, so that a talkative program never
        // stalls on a full pipe; only its tail is kept.
        const auto keepTail = [&] {
            output += process.readAll();
            if (output.size() > 4 * tailChars)
                output = output.right(4 * tailChars);
        };
        QElapsedTimer clock;
        clock.start();
        bool finished = false;
        while (!finished && clock.elapsed() < limitMs) {
            finished = process.waitForFinished(int(qMin<qint64>(200, limitMs - clock.elapsed())));
            keepTail();
        }
        if (!finished) {
            process.kill();
            process.waitForFinished(2000);
            keepTail();
        }
        const QString tail = QString::fromLocal8Bit(output).trimmed().right(tailChars);
        const QString shown = tail.isEmpty() ? QString() : QStringLiteral(": ") + tail;
        if (!finished)
            return {Outcome::Unknown,
                    tr("ran past its %1 s limit and was killed").arg((limitMs + 999) / 1000) +
                        shown};
        if (process.exitStatus() != QProcess::NormalExit)
            return {Outcome::Unknown, tr("crashed") + shown};
        switch (process.exitCode()) {
        case 0:
            return {Outcome::Pass, tr("exit 0") + shown};
        case 1:
            return {Outcome::Fail, tr("exit 1") + shown};
        default:
            break;
        }
        return {Outcome::Unknown, tr("exit %1").arg(process.exitCode()) + shown};
    };
}
