#include "mainwindow.h"

#ifndef Q_OS_WIN
#include "autostartentry.h"
#endif
#include "mainwindowform.h"

#include <QAction>
#include <QComboBox>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QTimer>

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent, Qt::WindowFlags()), form(std::make_unique<MainWindowForm>())
{
    form->setupForm(this);
    settings = new QSettings(QStringLiteral("Brumholt"), QStringLiteral("Tarvelle Monitor"), this);

    trayIcon = new QSystemTrayIcon(this);
    trayIcon->setIcon(QIcon(QStringLiteral(":/icons/icon.png")));
    trayIcon->setVisible(true);

    heartbeatTimer = new QTimer(this);
    // A coarse timer may shift each tick by up to 5 % to batch wake-ups; the
    // board should see its heartbeat every 3000 ms.
    heartbeatTimer->setTimerType(Qt::PreciseTimer);

    // Loading happens before the wiring, so filling the widgets from the
    // store writes nothing back and starts nothing through their signals.
    loadSettings();

    // The text overload hands each slot the newly selected port name, as the
    // settings store and the heartbeat need it; Qt 5.15 marks it deprecated.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    const auto portChanged = qOverload<const QString &>(&QComboBox::currentIndexChanged);
    QT_WARNING_POP
    connect(form->comboBox, portChanged, this, &MainWindow::saveSettingsPort);
    connect(form->comboBox, portChanged, this, &MainWindow::timer_start);
    connect(form->horizontalSlider, &QSlider::valueChanged, this, &MainWindow::saveSettingsTime);
    connect(form->horizontalSlider_2, &QSlider::valueChanged, this,
            &MainWindow::saveSettingsPingTimeOut);
    connect(form->pushButton, &QPushButton::clicked, this, &MainWindow::scanPorts);
    connect(form->actionReset, &QAction::triggered, this, &MainWindow::reset_ch3);
    connect(form->actionReset_2, &QAction::triggered, this, &MainWindow::reset_ch4);
    connect(form->actionPower, &QAction::triggered, this, &MainWindow::power_ch3);
    connect(form->actionPower_2, &QAction::triggered, this, &MainWindow::power_ch4);
    connect(form->actionSet_0, &QAction::triggered, this, &MainWindow::set0_ch3);
    connect(form->actionSet_1, &QAction::triggered, this, &MainWindow::set1_ch3);
    connect(form->actionSet_2, &QAction::triggered, this, &MainWindow::set1_ch4);
    connect(form->actionSet_3, &QAction::triggered, this, &MainWindow::set0_ch4);
    connect(form->actionReset_3, &QAction::triggered, this, &MainWindow::service_reset);
    connect(form->actionPower_3, &QAction::triggered, this, &MainWindow::service_power);
    connect(form->actionAbout, &QAction::triggered, this, &MainWindow::about);
    connect(form->actionAbout_2, &QAction::triggered, this, &MainWindow::about2);
    connect(&serialThread, &SerialThread::response, this, &MainWindow::ser_read);
    connect(&serialThread, &SerialThread::error, this, &MainWindow::ser_error);
    connect(&serialThread, &SerialThread::timeout, this, &MainWindow::ser_error);
    connect(trayIcon, &QSystemTrayIcon::activated, this, &MainWindow::showHide);
    connect(form->actionPause_timer, &QAction::triggered, this, &MainWindow::set_pause);
    connect(form->actionResume_timer, &QAction::triggered, this, &MainWindow::set_resume);
    connect(form->actionPing_mode, &QAction::triggered, this, &MainWindow::save_ping_mode_state);
    connect(form->lineEdit, &QLineEdit::editingFinished, this, &MainWindow::save_ping_mode_addr);
    connect(heartbeatTimer, &QTimer::timeout, this, &MainWindow::timer_int);

#ifdef Q_OS_WIN
    autostartSettings = new QSettings(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"),
        QSettings::NativeFormat, this);
    const bool autostartOn = autostartSettings->contains(QStringLiteral("Tarvelle Monitor"));
#else
    const bool autostartOn = AutostartEntry::isRegistered();
#endif
    form->actionAutostart->setVisible(true);
    form->actionAutostart->setEnabled(true);
    connect(form->actionAutostart, &QAction::triggered, this, &MainWindow::set_autostart);
    // setChecked does not emit triggered(), so this writes nothing.
    form->actionAutostart->setChecked(autostartOn);

#ifdef Q_OS_WIN
    pingCountArg = QStringLiteral("-n 1");
    pingWaitArg = QStringLiteral("-w");
#else
    // iputils ping: one echo request, reply wait in seconds.
    pingCountArg = QStringLiteral("-c 1");
    pingWaitArg = QStringLiteral("-W");
#endif

    drawLed(false);
}

MainWindow::~MainWindow()
{
    if (heartbeatTimer->isActive())
        heartbeatTimer->stop();
    delete heartbeatTimer;
    delete trayIcon;
    form.reset();
    // serialThread is destroyed next: it finishes its transaction and stops.
}
