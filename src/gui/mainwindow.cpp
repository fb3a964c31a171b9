#include "gui/mainwindow.h"

#include "control/controlclient.h"
#include "control/controlserver.h"
#include "control/settingschange.h"
#include "core/board/portscanner.h"
#include "core/board/pulsescheduler.h"
#include "core/endpoint/controlowner.h"
#include "core/exports/mqttsettings.h"
#include "core/journal/eventjournal.h"
#include "core/monitor.h"
#include "core/monitorsettings.h"
#include "core/platform/platform.h"
#include "gui/eventlogdialog.h"
#include "gui/mainwindowform.h"
#include "gui/messagebox.h"
#include "gui/remoteowner.h"
#include "gui/statusview.h"

#ifdef TARVELLE_HAVE_MQTT
#include "core/mqtt/monitorpublishing.h"
#endif

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColor>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>

namespace
{
constexpr int trayWatchMs = 2000;
constexpr int ledOnMs = 300;
constexpr int statusMessageMs = 500;
} // namespace

MainWindow::MainWindow(const Options &options, QWidget *parent)
    : QMainWindow(parent, Qt::WindowFlags()),
      system(options.platform ? options.platform : &Platform::system()),
      trayCheck(options.trayAvailable), remote(options.owner),
      form(std::make_unique<MainWindowForm>())
{
    form->setupForm(this);
    store = new MonitorSettings(this);
    // A front end never makes a monitor: the port is its owner's.
    if (remote)
        remote->setParent(this);
    else {
        Monitor::Options monitorOptions;
        monitorOptions.tickMs = options.tickMs;
        core = new Monitor(*system, monitorOptions, nullptr, this);
    }

    trayIcon = new QSystemTrayIcon(this);
    // Gives the icon its picture by protection level.
    statusView =
        remote ? new StatusView(remote, this, trayIcon) : new StatusView(core, this, trayIcon);
    trayIcon->setVisible(true);

    // Loading happens before the wiring, so filling the widgets from the
    // store writes nothing back and starts nothing through their signals.
    loadSettings();

    // The list shows descriptions; what is stored and opened is the port
    // name each entry carries.
    const auto portChanged = qOverload<int>(&QComboBox::currentIndexChanged);
    connect(form->comboBox, portChanged, this, [this] { saveSettingsPort(selectedPort()); });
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
    if (core) {
        connect(core, &Monitor::requestFailed, this, &MainWindow::ser_error);
        connect(core, &Monitor::acknowledged, this, [this] {
            drawLed(true);
            QTimer::singleShot(ledOnMs, this, SLOT(clear_led()));
        });
        connect(core, &Monitor::firmwareVersionReceived, this, &MainWindow::showFirmwareVersion);
    } else {
        connect(remote, &RemoteOwner::requestFailed, this, &MainWindow::ser_error);
        connect(remote, &RemoteOwner::firmwareVersionReceived, this,
                &MainWindow::showFirmwareVersion);
        connect(remote, &RemoteOwner::statusChanged, this, &MainWindow::showOwnerSettings);
    }
    connect(trayIcon, &QSystemTrayIcon::activated, this, &MainWindow::showHide);
    connect(form->actionPause_timer, &QAction::triggered, this, &MainWindow::set_pause);
    connect(form->actionResume_timer, &QAction::triggered, this, &MainWindow::set_resume);
    connect(form->actionPing_mode, &QAction::triggered, this, &MainWindow::save_ping_mode_state);
    connect(form->lineEdit, &QLineEdit::editingFinished, this, &MainWindow::save_ping_mode_addr);
    connectPingTab();
    // The ping fields hold what is in effect: each change is pushed at once,
    // also while the text is still being typed.
    connect(form->actionPing_mode, &QAction::toggled, this, &MainWindow::pushPingSetup);
    connect(form->lineEdit, &QLineEdit::textChanged, this, &MainWindow::pushPingSetup);
    connect(form->horizontalSlider_2, &QSlider::valueChanged, this, &MainWindow::pushPingSetup);
    connect(form->comboBoxPingRule, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &MainWindow::pushPingSetup);
    // After saveSettingsTime: the tool tip names the period just set.
    connect(form->horizontalSlider, &QSlider::valueChanged, statusView, &StatusView::refresh);
    connect(form->actionEvent_log, &QAction::triggered, this, [this] {
        if (core)
            EventLogDialog::showFor(core->journal(), this);
        else
            EventLogDialog::showFor([this] { return remote->journalLines(); },
                                    tr("No events from the program that feeds the board"), this);
    });

    form->actionAutostart->setVisible(true);
    form->actionAutostart->setEnabled(true);
    connect(form->actionAutostart, &QAction::triggered, this, &MainWindow::set_autostart);
    // setChecked does not emit triggered(), so this writes nothing.
    form->actionAutostart->setChecked(system->startsAtLogOn());

    drawLed(false);
    connectLifecycle();
    startExports();

    if (!core)
        return;
    // Once, at start: what the journal keeps as the board's reset.
    connect(core, &Monitor::boardResetFound, this, [this](const BoardReset &reset) {
        statusView->announceLater(tr("Tarvelle Monitor"), reset.text(QDateTime::currentDateTime()),
                                  LinkState::Level::Warning);
    });
    connect(core, &Monitor::resetBudgetSpent, this, [this](const QString &text) {
        statusView->announceLater(tr("Tarvelle Monitor"), text, LinkState::Level::Warning);
    });
    // The board's reset, found by start(), is said after (and so over) the
    // previous run's unexpected end.
    statusView->announceLater(tr("Tarvelle Monitor"), core->previousRunEnding(),
                              LinkState::Level::Warning);
    core->start();
    serveEndpoint();
    showSettingsProblems();
}

// Once, after the start is journaled: a value that could not be used was
// replaced, and the user should know which and by what.
void MainWindow::showSettingsProblems()
{
    const QStringList problems = store->problems();
    if (problems.isEmpty())
        return;
    for (const QString &problem : problems)
        core->journal()->append(tr("Settings: %1").arg(problem));
    // Not modal: the board goes on being fed while the box is open.
    auto *box = new QMessageBox(
        QMessageBox::Warning, tr("Settings"),
        tr("Some stored settings could not be used:\n\n%1").arg(problems.join(QLatin1Char('\n'))),
        QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("settingsProblems"));
    box->setAttribute(Qt::WA_QuitOnClose, false);
    box->setAttribute(Qt::WA_DeleteOnClose, true);
    box->setModal(false);
    // Seen, but not taking the keyboard from whatever the user is typing in.
    box->setAttribute(Qt::WA_ShowWithoutActivating, true);
    QTimer::singleShot(0, box, &QWidget::show);
}

void MainWindow::serveEndpoint()
{
    controlOwner =
        new ControlOwner(core, QStringLiteral("tarvelle-monitor"), tr("tray program"), this);
    connect(controlOwner, &ControlOwner::settingsChangeRequested, this,
            &MainWindow::applyClientSettings);
    connect(controlOwner, &ControlOwner::reloadRequested, this, &MainWindow::reloadStoredSettings);
    // Failing to serve is journaled by the owner; the board is fed all the same.
    // A run with settings of its own serves where only it looks.
    controlOwner->start(ControlEndpoint::Scope::User, ControlEndpoint::instancePath());
}

// A client's change goes through the widgets, as the user's own would: stored,
// pushed to the monitor and shown.
void MainWindow::applyClientSettings(const SettingsChange &change)
{
    if (change.port)
        selectPort(*change.port);
    if (change.periodMinutes)
        form->horizontalSlider->setValue(*change.periodMinutes);
    if (change.pingReplyWaitMs)
        form->horizontalSlider_2->setValue(*change.pingReplyWaitMs);
    if (change.pingTargets) {
        form->lineEdit->setText(*change.pingTargets);
        save_ping_mode_addr();
    }
    if (change.pingRule) {
        HostCheck::Rule rule = HostCheck::Rule::AnyAnswers;
        HostCheck::ruleFromName(*change.pingRule, &rule);
        form->comboBoxPingRule->setCurrentIndex(rule == HostCheck::Rule::AllAnswer ? 1 : 0);
        store->setPingRule(rule);
    }
    if (change.pingMode) {
        form->actionPing_mode->setChecked(*change.pingMode);
        save_ping_mode_state();
    }
    controlOwner->settingsChanged();
}

void MainWindow::reloadStoredSettings()
{
    store->store()->sync();
    form->horizontalSlider->setValue(store->period());
    form->actionPing_mode->setChecked(store->pingMode());
    form->tab_2->setEnabled(store->pingMode());
    form->lineEdit->setText(store->pingAddress());
    form->comboBoxPingRule->setCurrentIndex(store->pingRule() == HostCheck::Rule::AllAnswer ? 1
                                                                                            : 0);
    form->horizontalSlider_2->setValue(store->pingTimeout());
    pushPingSetup();
    core->sendPeriod();
    controlOwner->settingsChanged();
    controlOwner->reloadFinished();
}

// Selects the port, adding it to the list when the scan did not find it.
void MainWindow::selectPort(const QString &port)
{
    int index = form->comboBox->findData(port);
    if (index < 0 && !port.isEmpty()) {
        form->comboBox->addItem(port, port);
        index = form->comboBox->count() - 1;
    }
    form->comboBox->setCurrentIndex(index);
}

ControlClient *MainWindow::ownerClient()
{
    if (remote->isConnected())
        return remote->client();
    ser_error(tr("Not sent: no program answers for the board"));
    return nullptr;
}

void MainWindow::sendSettings(const SettingsChange &change)
{
    if (ControlClient *client = ownerClient())
        client->changeSettings(change);
}

// What the owner has in effect shows in the widgets; showing it sends nothing.
void MainWindow::showOwnerSettings()
{
    const ControlStatus status = remote->status();
    if (!remote->isConnected())
        return;
    {
        const QSignalBlocker blocker(form->comboBox);
        const int index = form->comboBox->findData(status.port);
        if (index >= 0) {
            form->comboBox->setCurrentIndex(index);
        } else if (!status.port.isEmpty()) {
            form->comboBox->addItem(status.port, status.port);
            form->comboBox->setCurrentIndex(form->comboBox->count() - 1);
        }
    }
    if (status.periodMinutes > 0) {
        const QSignalBlocker blocker(form->horizontalSlider);
        form->horizontalSlider->setValue(status.periodMinutes);
        form->label->setNum(form->horizontalSlider->value());
    }
    const QJsonObject &extra = status.extra;
    if (extra.contains(QStringLiteral("pingMode"))) {
        const QSignalBlocker blocker(form->actionPing_mode);
        form->actionPing_mode->setChecked(extra.value(QStringLiteral("pingMode")).toBool());
        form->tab_2->setEnabled(form->actionPing_mode->isChecked());
    }
    if (extra.contains(QStringLiteral("pingTargets")) && !form->lineEdit->hasFocus()) {
        const QSignalBlocker blocker(form->lineEdit);
        form->lineEdit->setText(extra.value(QStringLiteral("pingTargets")).toString());
    }
    if (extra.contains(QStringLiteral("pingRule"))) {
        const QSignalBlocker blocker(form->comboBoxPingRule);
        HostCheck::Rule rule = HostCheck::Rule::AnyAnswers;
        HostCheck::ruleFromName(extra.value(QStringLiteral("pingRule")).toString(), &rule);
        form->comboBoxPingRule->setCurrentIndex(rule == HostCheck::Rule::AllAnswer ? 1 : 0);
    }
    if (extra.contains(QStringLiteral("pingReplyWaitMs"))) {
        const QSignalBlocker blocker(form->horizontalSlider_2);
        form->horizontalSlider_2->setValue(extra.value(QStringLiteral("pingReplyWaitMs")).toInt());
        form->label_6->setNum(form->horizontalSlider_2->value());
    }
}

MainWindow::~MainWindow()
{
    // Tearing the widgets down moves the keyboard focus and may emit their
    // signals; no slot may run on a window that is half destroyed.
    const auto objects = findChildren<QObject *>();
    for (QObject *object : objects)
        object->disconnect(this);
    delete trayIcon;
    form.reset();
    // The monitor goes with the window's children: its worker finishes the
    // transaction in flight and stops.
}

QString MainWindow::selectedPort() const
{
    const QVariant port = form->comboBox->currentData();
    return port.isValid() ? port.toString() : form->comboBox->currentText();
}

// Lists every port, and selects one only where that cannot send bytes to a
// device nobody chose: the port stored before, or the only USB port. A
// stored port the scan does not find (unplugged just now, or not listed)
// stays chosen, marked as not present: only the user stops the heartbeats.
void MainWindow::scanPorts()
{
    const QVector<SerialPortEntry> entries = PortScanner(*system).scan();
    int index = -1;
    {
        // Filling the list is not a choice of the user's.
        const QSignalBlocker blocker(form->comboBox);
        form->comboBox->clear();
        for (const SerialPortEntry &entry : entries)
            form->comboBox->addItem(PortScanner::displayText(entry), entry.portName);
        if (remote) {
            // The owner's port stays chosen; the list is for choosing another.
            form->comboBox->setCurrentIndex(-1);
        } else {
            const QString stored = store->port();
            if (store->hasPort() && !stored.isEmpty()) {
                index = PortScanner::indexOfPort(entries, stored, *system);
                if (index < 0) {
                    form->comboBox->addItem(tr("%1 (not present)").arg(stored), stored);
                    index = form->comboBox->count() - 1;
                }
            }
            if (index < 0)
                index = PortScanner::autoSelectIndex(entries);
            form->comboBox->setCurrentIndex(index);
        }
    }
    if (remote) {
        showOwnerSettings();
        return;
    }
    core->setPort(selectedPort());
    if (index < 0)
        return;
    // As if the user had picked it: stored, then fed from now on.
    store->setPort(selectedPort());
    timer_start();
}

void MainWindow::timer_int()
{
    if (core)
        core->tick();
}

void MainWindow::saveSettingsPort(QString port)
{
    if (remote) {
        SettingsChange change;
        change.port = port;
        sendSettings(change);
        return;
    }
    store->setPort(port);
    core->setPort(port);
    core->sendPeriod();
}

void MainWindow::saveSettingsTime(int value)
{
    if (remote) {
        form->label->setNum(value);
        if (ControlClient *client = ownerClient())
            client->setPeriod(value);
        return;
    }
    store->setPeriod(value);
    core->setPeriod(value);
    core->sendPeriod();
}

void MainWindow::saveSettingsPingTimeOut(int value)
{
    if (remote) {
        SettingsChange change;
        change.pingReplyWaitMs = value;
        sendSettings(change);
        return;
    }
    store->setPingTimeout(value);
}

void MainWindow::loadSettings()
{
    if (remote) {
        // The owner's settings, as it tells them; the list of ports to choose from.
        scanPorts();
        return;
    }
    MonitorSettings *settings = store;
    if (settings->hasPort()) {
        form->comboBox->addItem(settings->port(), settings->port());
        core->setPort(selectedPort());
        timer_start();
    } else {
        scanPorts();
    }

    // The sliders clamp what the store holds; the labels show what they hold.
    form->horizontalSlider->setValue(settings->period());
    form->label->setNum(form->horizontalSlider->value());
    core->setPeriod(form->horizontalSlider->value());
    core->sendPeriod();

    if (settings->hidden() && trayAvailable())
        QTimer::singleShot(10, this, SLOT(hide()));

    form->actionPing_mode->setChecked(settings->pingMode());
    form->tab_2->setEnabled(form->actionPing_mode->isChecked());
    form->lineEdit->setText(settings->pingAddress());
    form->comboBoxPingRule->setCurrentIndex(settings->pingRule() == HostCheck::Rule::AllAnswer ? 1
                                                                                               : 0);

    form->horizontalSlider_2->setValue(settings->pingTimeout());
    form->label_6->setNum(form->horizontalSlider_2->value());

    form->spinBoxHoldOff->setValue(settings->holdOffMinutes());
    form->spinBoxResetBudget->setValue(settings->resetBudget());
    form->checkBoxReportOnly->setChecked(settings->reportOnly());
    core->setResetGuardSettings(settings->resetGuardSettings());
    pushPingSetup();
}

void MainWindow::pushPingSetup()
{
    // A front end sends what the user settles on, not every keystroke.
    if (!core)
        return;
    core->setPingSetup({form->actionPing_mode->isChecked(), form->lineEdit->text(),
                        form->horizontalSlider_2->value(),
                        form->comboBoxPingRule->currentIndex() == 1 ? HostCheck::Rule::AllAnswer
                                                                    : HostCheck::Rule::AnyAnswers});
}

void MainWindow::timer_start()
{
    if (core)
        core->restartHeartbeat();
}

// The board's replies reach the monitor by themselves; this replays one, read
// the same way.
void MainWindow::ser_read(QString s)
{
    if (core)
        core->readReply(s);
}

void MainWindow::showFirmwareVersion(const QString &version)
{
    const QString text = tr("Device fw version: ") + version;
    // A closed box lingers until its deferred deletion: it no longer counts.
    if (firmwareBox && firmwareBox->isVisible()) {
        firmwareBox->setText(text);
        return;
    }
    // Modal without a nested event loop: replies go on being read meanwhile.
    firmwareBox = new QMessageBox(QMessageBox::Information, tr("About"), text, QMessageBox::Ok);
    firmwareBox->setDefaultButton(QMessageBox::NoButton);
    firmwareBox->setAttribute(Qt::WA_QuitOnClose, false);
    firmwareBox->setAttribute(Qt::WA_DeleteOnClose, true);
    firmwareBox->setModal(true);
    firmwareBox->show();
}

void MainWindow::connectLifecycle()
{
    // The Quit entry asks first; the form's own connection only closes.
    disconnect(form->actionQuit, &QAction::triggered, this, &QWidget::close);
    connect(form->actionQuit, &QAction::triggered, this, [this] {
        if (confirmQuit())
            quitInOrder();
    });

    // A session's log-off or shut-down ends the program without asking.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { endingInOrder = true; });
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        endingInOrder = true;
        endInOrder();
    });

    trayWasAvailable = trayAvailable();
    trayWatch = new QTimer(this);
    connect(trayWatch, &QTimer::timeout, this, &MainWindow::watchTray);
    trayWatch->start(trayWatchMs);
}

void MainWindow::startExports()
{
    // A front end publishes nothing: the owner's exports tell the owner's state.
    if (!core)
        return;
    // Checked while a folder is set: choosing it again turns the file off.
    metricsAction = new QAction(tr("Metrics folder..."), this);
    metricsAction->setObjectName(QStringLiteral("actionMetrics_folder"));
    metricsAction->setCheckable(true);
    form->menuMenu->insertAction(form->actionEvent_log, metricsAction);
    connect(metricsAction, &QAction::triggered, this, &MainWindow::chooseMetricsFolder);
    const QString folder = store->metricsFolder();
    metricsAction->setChecked(!folder.isEmpty());
    metricsAction->setToolTip(QDir::toNativeSeparators(folder));
    core->setMetricsFolder(folder);

    const MqttSettings mqtt = MqttSettings::read(*store->store());
    if (!mqtt.enabled())
        return;
#ifdef TARVELLE_HAVE_MQTT
    publishing = new MonitorPublishing(core, mqtt);
    publishing->start();
#else
    core->journal()->append(tr("Mqtt_host is set, but this build publishes nothing over MQTT"));
#endif
}

void MainWindow::chooseMetricsFolder()
{
    if (!store->metricsFolder().isEmpty()) {
        useMetricsFolder(QString());
        return;
    }
    // Modal without a nested event loop, like the other boxes.
    auto *dialog =
        new QFileDialog(this, tr("Folder of node_exporter's textfile collector"), QDir::homePath());
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAttribute(Qt::WA_QuitOnClose, false);
    connect(dialog, &QFileDialog::fileSelected, this, &MainWindow::useMetricsFolder);
    connect(dialog, &QDialog::rejected, this, [this] { metricsAction->setChecked(false); });
    dialog->open();
}

void MainWindow::useMetricsFolder(const QString &folder)
{
    store->setMetricsFolder(folder);
    core->setMetricsFolder(folder);
    metricsAction->setChecked(!folder.isEmpty());
    metricsAction->setToolTip(QDir::toNativeSeparators(folder));
}

void MainWindow::endInOrder()
{
    // Clients first: they are told at once, before the board's last requests.
    if (controlOwner)
        controlOwner->stop();
    if (core)
        core->shutDown();
#ifdef TARVELLE_HAVE_MQTT
    if (publishing)
        publishing->stop();
#endif
}

void MainWindow::watchTray()
{
    const bool available = trayAvailable();
    if (trayWasAvailable && !available && !isVisible())
        showNormal();
    trayWasAvailable = available;
}

bool MainWindow::confirmQuit()
{
    // A front end's quitting stops no heartbeat: nothing to ask.
    if (!core)
        return true;
    QMessageBox box(QMessageBox::Question, tr("Quit"),
                    tr("Quit Tarvelle Monitor? Heartbeats stop, and the board resets this "
                       "computer within %n min.",
                       nullptr, core->period()),
                    QMessageBox::Ok | QMessageBox::Cancel, this);
    box.button(QMessageBox::Ok)->setText(tr("Quit"));
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    box.setAttribute(Qt::WA_QuitOnClose, false);
    return box.exec() == QMessageBox::Ok;
}

void MainWindow::quitInOrder()
{
    endingInOrder = true;
    endInOrder();
    hide();
    QCoreApplication::quit();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (endingInOrder) {
        event->accept();
        return;
    }
    event->ignore();
    if (trayAvailable()) {
        store->setHidden(true);
        hide();
    } else if (confirmQuit()) {
        quitInOrder();
    }
}

void MainWindow::ser_error(QString s)
{
    form->statusBar->showMessage(s, statusMessageMs);
}

// A pulse's release comes from the monitor's pulse timing: it goes to the
// port chosen at that moment, and no later press cancels it.
void MainWindow::reset_ch3()
{
    if (core)
        core->pulseChannel(3, PulseScheduler::resetPulseMs);
    else if (ControlClient *client = ownerClient())
        client->pulse(3, ControlProtocol::PulseWidth::Reset);
}

void MainWindow::reset_ch4()
{
    if (core)
        core->pulseChannel(4, PulseScheduler::resetPulseMs);
    else if (ControlClient *client = ownerClient())
        client->pulse(4, ControlProtocol::PulseWidth::Reset);
}

void MainWindow::power_ch3()
{
    if (core)
        core->pulseChannel(3, PulseScheduler::powerPulseMs);
    else if (ControlClient *client = ownerClient())
        client->pulse(3, ControlProtocol::PulseWidth::Power);
}

void MainWindow::power_ch4()
{
    if (core)
        core->pulseChannel(4, PulseScheduler::powerPulseMs);
    else if (ControlClient *client = ownerClient())
        client->pulse(4, ControlProtocol::PulseWidth::Power);
}

void MainWindow::set1_ch3()
{
    if (core)
        core->setChannel(3);
    else if (ControlClient *client = ownerClient())
        client->setChannel(3, true);
}

void MainWindow::set1_ch4()
{
    if (core)
        core->setChannel(4);
    else if (ControlClient *client = ownerClient())
        client->setChannel(4, true);
}

void MainWindow::set0_ch3()
{
    if (core)
        core->releaseChannel(3);
    else if (ControlClient *client = ownerClient())
        client->setChannel(3, false);
}

void MainWindow::set0_ch4()
{
    if (core)
        core->releaseChannel(4);
    else if (ControlClient *client = ownerClient())
        client->setChannel(4, false);
}

void MainWindow::service_reset()
{
    if (core)
        core->selfTestReset();
    else if (ControlClient *client = ownerClient())
        client->selfTest(1);
}

void MainWindow::service_power()
{
    if (core)
        core->selfTestPower();
    else if (ControlClient *client = ownerClient())
        client->selfTest(2);
}

void MainWindow::about()
{
    if (core)
        core->queryFirmware();
    else if (ControlClient *client = ownerClient())
        client->askFirmware();
}

void MainWindow::about2()
{
    showAboutBox(tr("Tarvelle Monitor %1\nHeartbeat source for the Tarvelle USB watchdog "
                    "board.\nCopyright 2026 Brumholt. Free software under the GNU GPL, "
                    "version 2 or later.")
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
    store->setHidden(!isVisible());
}

void MainWindow::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::LanguageChange) {
        form->retranslateForm(this);
    } else if (e->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized) &&
               trayAvailable()) {
        // Without a tray the window stays minimised on the task bar: hidden,
        // there would be no way to bring it back.
        store->setHidden(true);
        QTimer::singleShot(10, this, SLOT(hide()));
    }
    QWidget::changeEvent(e);
}

bool MainWindow::trayAvailable() const
{
    return trayCheck ? trayCheck() : QSystemTrayIcon::isSystemTrayAvailable();
}

// Runs after the click has toggled the action: the tick is the user's choice.
void MainWindow::set_autostart()
{
    system->setStartAtLogOn(form->actionAutostart->isChecked(),
                            QCoreApplication::applicationFilePath());
}

void MainWindow::set_pause()
{
    if (core)
        core->pauseTimer();
    else if (ControlClient *client = ownerClient())
        client->pause(true);
}

void MainWindow::set_resume()
{
    if (core)
        core->resumeTimer();
    else if (ControlClient *client = ownerClient())
        client->pause(false);
}

void MainWindow::save_ping_mode_state()
{
    const bool on = form->actionPing_mode->isChecked();
    form->tab_2->setEnabled(on);
    if (remote) {
        SettingsChange change;
        change.pingMode = on;
        sendSettings(change);
        return;
    }
    store->setPingMode(on);
}

void MainWindow::save_ping_mode_addr()
{
    if (remote) {
        SettingsChange change;
        change.pingTargets = form->lineEdit->text();
        sendSettings(change);
        return;
    }
    store->setPingAddress(form->lineEdit->text());
}

void MainWindow::connectPingTab()
{
    // activated(), not currentIndexChanged(): only the user's choice is stored.
    connect(form->comboBoxPingRule, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (remote) {
            SettingsChange change;
            change.pingRule = HostCheck::ruleName(index == 1 ? HostCheck::Rule::AllAnswer
                                                             : HostCheck::Rule::AnyAnswers);
            sendSettings(change);
            return;
        }
        store->setPingRule(index == 1 ? HostCheck::Rule::AllAnswer : HostCheck::Rule::AnyAnswers);
    });
    // A front end sees its owner's targets' results in the journal. The reset
    // guard's keys are the owner's own configuration.
    if (!core) {
        for (QWidget *guard : {static_cast<QWidget *>(form->spinBoxHoldOff),
                               static_cast<QWidget *>(form->spinBoxResetBudget),
                               static_cast<QWidget *>(form->checkBoxReportOnly)})
            guard->setEnabled(false);
        return;
    }
    // The other keys of the reset guard are kept in the store only.
    connect(form->spinBoxHoldOff, qOverload<int>(&QSpinBox::valueChanged), this, [this](int value) {
        store->setHoldOffMinutes(value);
        core->setResetGuardSettings(store->resetGuardSettings());
    });
    connect(form->spinBoxResetBudget, qOverload<int>(&QSpinBox::valueChanged), this,
            [this](int value) {
                store->setResetBudget(value);
                core->setResetGuardSettings(store->resetGuardSettings());
            });
    connect(form->checkBoxReportOnly, &QCheckBox::toggled, this, [this](bool on) {
        store->setReportOnly(on);
        core->setResetGuardSettings(store->resetGuardSettings());
    });
    connect(core, &Monitor::checkFinished, this,
            [this](const QVector<HostCheck::TargetResult> &results) {
                QStringList lines;
                for (const HostCheck::TargetResult &result : results)
                    lines << HostCheck::describe(result);
                form->labelPingResults->setText(lines.join(QLatin1Char('\n')));
            });
}

void MainWindow::clear_led()
{
    drawLed(false);
}

void MainWindow::drawLed(bool on)
{
    if (ledShown == int(on))
        return;
    if (ledOnPixmap.isNull()) {
        const auto draw = [](Qt::GlobalColor colour) {
            QPixmap pixmap(10, 10);
            pixmap.fill(Qt::transparent);
            {
                QPainter painter(&pixmap);
                painter.setBrush(QBrush(colour, Qt::SolidPattern));
                painter.drawRect(1, 1, 10, 10);
            }
            return pixmap;
        };
        ledOnPixmap = draw(Qt::green);
        ledOffPixmap = draw(Qt::gray);
    }
    ledShown = int(on);
    form->label_4->setPixmap(on ? ledOnPixmap : ledOffPixmap);
}
