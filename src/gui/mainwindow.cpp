#include "mainwindow.h"

#include "eventlogdialog.h"
#include "heartbeat.h"
#include "logonstart.h"
#include "mainwindowform.h"
#include "messagebox.h"
#include "monitor.h"
#include "monitorsettings.h"
#include "platformhooks.h"
#include "statusview.h"
#include "watchdoglink.h"

#include <QAction>
#include <QColor>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>

namespace
{
constexpr int resetPulseMs = 200;
constexpr int powerPulseMs = 5000;
constexpr int ledOnMs = 300;
constexpr int statusMessageMs = 500;
} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent, Qt::WindowFlags()), form(std::make_unique<MainWindowForm>())
{
    form->setupForm(this);
    core = new Monitor(new MonitorSettings(), nullptr, this);
    // Requests go to the port selected at the moment they are sent, and a
    // tick reads the ping fields as they are when it starts.
    core->link()->setPortSource([this] { return form->comboBox->currentText(); });
    core->heartbeat()->setPingSource([this] {
        return Heartbeat::PingSetup{form->actionPing_mode->isChecked(), form->lineEdit->text(),
                                    form->horizontalSlider_2->value()};
    });

    trayIcon = new QSystemTrayIcon(this);
    // Gives the icon its picture by protection level.
    statusView = new StatusView(core, this, trayIcon);
    trayIcon->setVisible(true);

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
    connect(core->link(), &WatchdogLink::replyReceived, this, &MainWindow::ser_read);
    connect(core->link(), &WatchdogLink::requestFailed, this, &MainWindow::ser_error);
    connect(trayIcon, &QSystemTrayIcon::activated, this, &MainWindow::showHide);
    connect(form->actionPause_timer, &QAction::triggered, this, &MainWindow::set_pause);
    connect(form->actionResume_timer, &QAction::triggered, this, &MainWindow::set_resume);
    connect(form->actionPing_mode, &QAction::triggered, this, &MainWindow::save_ping_mode_state);
    connect(form->lineEdit, &QLineEdit::editingFinished, this, &MainWindow::save_ping_mode_addr);
    // After saveSettingsTime: the tool tip names the period just set.
    connect(form->horizontalSlider, &QSlider::valueChanged, statusView, &StatusView::refresh);
    connect(form->actionEvent_log, &QAction::triggered, this,
            [this] { EventLogDialog::showFor(core->journal(), this); });

    form->actionAutostart->setVisible(true);
    form->actionAutostart->setEnabled(true);
    connect(form->actionAutostart, &QAction::triggered, this, &MainWindow::set_autostart);
    // setChecked does not emit triggered(), so this writes nothing.
    form->actionAutostart->setChecked(LogonStart::isRegistered());

    drawLed(false);

    statusView->announceLater(tr("Tarvelle Monitor"), core->recordStart(),
                              LinkState::Level::Warning);
}

MainWindow::~MainWindow()
{
    // Tearing the widgets down moves the keyboard focus and may emit their
    // signals; no slot may run on a window that is half destroyed.
    const auto objects = findChildren<QObject *>();
    for (QObject *object : objects)
        object->disconnect(this);
    core->heartbeat()->stop();
    delete trayIcon;
    form.reset();
    // The monitor goes with the window's children: its worker finishes the
    // transaction in flight and stops.
}

void MainWindow::scanPorts()
{
    form->comboBox->clear();
    const QStringList names = PlatformHooks::serialPortNames();
    for (const QString &name : names)
        form->comboBox->insertItem(form->comboBox->count(), name);
    saveSettingsPort(form->comboBox->currentText());
}

void MainWindow::timer_int()
{
    core->heartbeat()->tick();
}

void MainWindow::saveSettingsPort(QString port)
{
    core->settings()->setPort(port);
    core->heartbeat()->sendPeriod();
}

void MainWindow::saveSettingsTime(int value)
{
    core->changePeriod(value);
}

void MainWindow::saveSettingsPingTimeOut(int value)
{
    core->settings()->setPingTimeout(value);
}

void MainWindow::loadSettings()
{
    MonitorSettings *settings = core->settings();
    if (settings->hasPort()) {
        form->comboBox->insertItem(form->comboBox->count(), settings->port());
        timer_start();
    } else {
        scanPorts();
    }

    // The sliders clamp what the store holds; the labels show what they hold.
    form->horizontalSlider->setValue(settings->period());
    form->label->setNum(form->horizontalSlider->value());
    core->heartbeat()->setPeriod(form->horizontalSlider->value());
    core->heartbeat()->sendPeriod();

    if (settings->hidden() && PlatformHooks::systemTrayAvailable())
        QTimer::singleShot(10, this, SLOT(hide()));

    form->actionPing_mode->setChecked(settings->pingMode());
    form->tab_2->setEnabled(form->actionPing_mode->isChecked());
    form->lineEdit->setText(settings->pingAddress());

    form->horizontalSlider_2->setValue(settings->pingTimeout());
    form->label_6->setNum(form->horizontalSlider_2->value());
}

void MainWindow::timer_start()
{
    core->heartbeat()->start();
}

void MainWindow::ser_read(QString s)
{
    const auto events = replyScanner.scan(s);
    for (const ReplyScanner::Event &event : events) {
        if (event.kind == ReplyScanner::Event::Acknowledged) {
            drawLed(true);
            QTimer::singleShot(ledOnMs, this, SLOT(clear_led()));
        } else {
            showAboutBox(tr("Device fw version: ") + event.version);
        }
    }
}

void MainWindow::ser_error(QString s)
{
    form->statusBar->showMessage(s, statusMessageMs);
}

// The release is a slot called by name when its own timer fires: it goes to
// the port selected at that moment, and no later press cancels it.
void MainWindow::reset_ch3()
{
    core->command(QStringLiteral("~S3"));
    QTimer::singleShot(resetPulseMs, this, SLOT(set0_ch3()));
}

void MainWindow::reset_ch4()
{
    core->command(QStringLiteral("~S4"));
    QTimer::singleShot(resetPulseMs, this, SLOT(set0_ch4()));
}

void MainWindow::power_ch3()
{
    core->command(QStringLiteral("~S3"));
    QTimer::singleShot(powerPulseMs, this, SLOT(set0_ch3()));
}

void MainWindow::power_ch4()
{
    core->command(QStringLiteral("~S4"));
    QTimer::singleShot(powerPulseMs, this, SLOT(set0_ch4()));
}

void MainWindow::set1_ch3()
{
    core->command(QStringLiteral("~S3"));
}

void MainWindow::set1_ch4()
{
    core->command(QStringLiteral("~S4"));
}

void MainWindow::set0_ch3()
{
    core->command(QStringLiteral("~R3"));
}

void MainWindow::set0_ch4()
{
    core->command(QStringLiteral("~R4"));
}

void MainWindow::service_reset()
{
    core->command(QStringLiteral("~T1"));
}

void MainWindow::service_power()
{
    core->command(QStringLiteral("~T2"));
}

void MainWindow::about()
{
    core->command(QStringLiteral("~I"));
}

void MainWindow::about2()
{
    showAboutBox(tr("Tarvelle Monitor %1\nHeartbeat source for the Tarvelle USB watchdog "
                    "board.\nhttps://tarvelle-monitor.example.org")
                     .arg(QStringLiteral(TARVELLE_VERSION)));
}

void MainWindow::showHide(QSystemTrayIcon::ActivationReason reason)
{
    if (reason != QSystemTrayIcon::Trigger)
        return;
    if (isVisible())
        hide();
    else
        showNormal();
    core->settings()->setHidden(!isVisible());
}

void MainWindow::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::LanguageChange) {
        form->retranslateForm(this);
    } else if (e->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized) &&
               PlatformHooks::systemTrayAvailable()) {
        // Without a tray the window stays minimised on the task bar: hidden,
        // there would be no way to bring it back.
        core->settings()->setHidden(true);
        QTimer::singleShot(10, this, SLOT(hide()));
    }
    QWidget::changeEvent(e);
}

// Runs after the click has toggled the action: the tick is the user's choice.
void MainWindow::set_autostart()
{
    LogonStart::setRegistered(form->actionAutostart->isChecked(),
                              QCoreApplication::applicationFilePath());
}

void MainWindow::set_pause()
{
    core->command(QStringLiteral("~P1"));
}

void MainWindow::set_resume()
{
    core->command(QStringLiteral("~P0"));
}

void MainWindow::save_ping_mode_state()
{
    const bool on = form->actionPing_mode->isChecked();
    core->settings()->setPingMode(on);
    core->setPingMode(on, form->lineEdit->text());
    form->tab_2->setEnabled(on);
}

void MainWindow::save_ping_mode_addr()
{
    core->settings()->setPingAddress(form->lineEdit->text());
}

void MainWindow::clear_led()
{
    drawLed(false);
}

void MainWindow::drawLed(bool on)
{
    QPixmap pixmap(10, 10);
    pixmap.fill(QColor(QStringLiteral("transparent")));
    {
        QPainter painter(&pixmap);
        painter.setBrush(QBrush(on ? Qt::green : Qt::gray, Qt::SolidPattern));
        painter.drawRect(1, 1, 10, 10);
    }
    form->label_4->setPixmap(pixmap);
}
