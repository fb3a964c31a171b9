/*
 * Decides whether a host answers by running the system's ping program and reading its exit code.
 * pingHostAnswers() takes the timeout and address from the form and passes them to hostAnswers(),
 * which checks the address, builds the argument list and blocks the calling thread until ping ends
 * or the time budget runs out. The two save slots write the ping mode and address to the settings.
 */
#include "mainwindow.h"

#include "mainwindowform.h"
#include "pingcheck.h"

#include <QAction>
#include <QDebug>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QSettings>
#include <QSlider>
#include <QWidget>

namespace
{
// Time ping may take beyond its own reply wait (start-up, name lookup).
constexpr int pingGraceMs = 1000;
} // namespace

bool PingCheck::isSafeAddress(const QString &address)
{
    const QString trimmed = address.trimmed();
    // A leading dash would make ping read the address as an option.
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('-')))
        return false;
    for (const QChar c : trimmed) {
        if (c.isSpace())
            return false;
    }
    return true;
}

QStringList PingCheck::arguments(const QString &countArg, const QString &waitArg, int timeoutMs,
                                 const QString &address)
{
    // A count argument such as "-c 1" becomes two list entries, and an empty one adds none.
    QStringList args = countArg.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    args += waitArg.split(QLatin1Char(' '), Qt::SkipEmptyParts);
#ifdef Q_OS_WIN
    args << QString::number(timeoutMs);
#else
    // iputils takes seconds; QString::number always writes a dot, whatever
    // the locale ("0,2" would read as 0, which means no limit).
    args << QString::number(timeoutMs / 1000.0);
#endif
    args << address.trimmed();
    return args;
}

bool PingCheck::hostAnswers(const QString &countArg, const QString &waitArg, int timeoutMs,
                            const QString &address)
{
    if (!isSafeAddress(address))
        return false;

    QElapsedTimer clock;
    clock.start();
    QProcess ping;
    ping.setStandardOutputFile(QProcess::nullDevice());
    ping.setStandardErrorFile(QProcess::nullDevice());
    ping.start(QStringLiteral("ping"), arguments(countArg, waitArg, timeoutMs, address));
    const int budgetMs = timeoutMs + pingGraceMs;
    if (!ping.waitForStarted(budgetMs))
        return false;
    // Start-up and run share one budget: a 200 ms timeout gives 1200, and a start that took 50
    // leaves 1150. The floor of 0 matters because waitForFinished() takes -1 as no limit.
    const int leftMs = int(qMax<qint64>(0, budgetMs - clock.elapsed()));
    if (!ping.waitForFinished(leftMs)) {
        ping.kill();
        // Lets the killed process be reaped before the QProcess is destroyed.
        ping.waitForFinished(pingGraceMs);
        return false;
    }
    return ping.exitStatus() == QProcess::NormalExit && ping.exitCode() == 0;
}

bool MainWindow::pingHostAnswers()
{
    const bool alive = PingCheck::hostAnswers(
        pingCountArg, pingWaitArg, form->horizontalSlider_2->value(), form->lineEdit->text());
    qDebug(alive ? "it's alive" : "it's dead");
    return alive;
}

void MainWindow::save_ping_mode_state()
{
    const bool on = form->actionPing_mode->isChecked();
    settings->setValue(QStringLiteral("Ping_mode"), QVariant(on));
    form->tab_2->setEnabled(on);
}

void MainWindow::save_ping_mode_addr()
{
    settings->setValue(QStringLiteral("Ping_mode_Addr"), QVariant(form->lineEdit->text()));
}
