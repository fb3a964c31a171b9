/*
 * Sends ~W with the slider's value, then restarts the 3000 ms timer; timer_int() sends ~U.
 */
#include "mainwindow.h"

#include "mainwindowform.h"

#include <QAction>
#include <QSlider>
#include <QTimer>

namespace
{
constexpr int heartbeatIntervalMs = 3000;
}

void MainWindow::sendWatchdogPeriod()
{
    sendRequest(QStringLiteral("~W") + QString::number(form->horizontalSlider->value()));
}

void MainWindow::timer_start()
{
    if (heartbeatTimer->isActive())
        heartbeatTimer->stop();
    sendWatchdogPeriod();
    heartbeatTimer->start(heartbeatIntervalMs);
}

void MainWindow::timer_int()
{
    // The host is asked only in ping mode; without its answer this ~U is skipped.
    if (form->actionPing_mode->isChecked() && !pingHostAnswers())
        return;
    sendRequest(QStringLiteral("~U"));
}
