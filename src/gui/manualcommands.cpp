/*
 * Turns manual commands into short text requests, handed to sendRequest(), which submits them on
 * the port selected at that moment. A channel pulse takes two requests: ~S3 or ~S4 at once, then
 * ~R3 or ~R4 when a single-shot timer calls the matching set0 slot. Of the two about slots, one
 * queries the board and the other opens a box locally.
 */
#include "mainwindow.h"

#include "messagebox.h"

#include <QMessageBox>
#include <QTimer>

namespace
{
constexpr int resetPulseMs = 200;
constexpr int powerPulseMs = 5000;
} // namespace

void showAboutBox(const QString &text)
{
    QMessageBox box(QMessageBox::Information, MainWindow::tr("About"), text, QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::NoButton);
    box.setAttribute(Qt::WA_QuitOnClose, false);
    box.exec();
}

// The release is a slot called by name when its own timer fires: it goes to
// the port selected at that moment, and no later press cancels it.
void MainWindow::reset_ch3()
{
    sendRequest(QStringLiteral("~S3"));
    QTimer::singleShot(resetPulseMs, this, SLOT(set0_ch3()));
}

void MainWindow::reset_ch4()
{
    sendRequest(QStringLiteral("~S4"));
    QTimer::singleShot(resetPulseMs, this, SLOT(set0_ch4()));
}

// Same pair of requests as reset_ch3(), held for 5000 ms. Pulses on one channel share the release
// slot: a reset pressed 1000 ms into this pulse sends ~R3 at 1200 ms, and this pulse's own ~R3
// still follows at 5000 ms.
void MainWindow::power_ch3()
{
    sendRequest(QStringLiteral("~S3"));
    QTimer::singleShot(powerPulseMs, this, SLOT(set0_ch3()));
}

void MainWindow::power_ch4()
{
    sendRequest(QStringLiteral("~S4"));
    QTimer::singleShot(powerPulseMs, this, SLOT(set0_ch4()));
}

void MainWindow::set1_ch3()
{
    sendRequest(QStringLiteral("~S3"));
}

void MainWindow::set1_ch4()
{
    sendRequest(QStringLiteral("~S4"));
}

void MainWindow::set0_ch3()
{
    sendRequest(QStringLiteral("~R3"));
}

void MainWindow::set0_ch4()
{
    sendRequest(QStringLiteral("~R4"));
}

void MainWindow::service_reset()
{
    sendRequest(QStringLiteral("~T1"));
}

void MainWindow::service_power()
{
    sendRequest(QStringLiteral("~T2"));
}

void MainWindow::set_pause()
{
    sendRequest(QStringLiteral("~P1"));
}

void MainWindow::set_resume()
{
    sendRequest(QStringLiteral("~P0"));
}

void MainWindow::about()
{
    sendRequest(QStringLiteral("~I"));
}

void MainWindow::about2()
{
    showAboutBox(tr("Tarvelle Monitor %1\nHeartbeat source for the Tarvelle USB watchdog "
                    "board.\nhttps://tarvelle-monitor.example.org")
                     .arg(QStringLiteral(TARVELLE_VERSION)));
}
