#include "gui/mainwindow.h"

#include "control/settingschange.h"
#include "core/board/portscanner.h"
#include "core/monitorsettings.h"
#include "core/owner/localowner.h"
#include "core/platform/platform.h"
#include "gui/checksview.h"
#include "gui/eventlogdialog.h"
#include "gui/mainwindowform.h"
#include "gui/messagebox.h"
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
#include <QFileInfo>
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
constexpr int ledOnMs = 300;
// From a balloon's time being over to its being deleted.
constexpr int balloonGoneMs = 1000;
constexpr int statusMessageMs = 500;
// A refusal says why a command of the user's did nothing: long enough to read.
constexpr int refusalMessageMs = 5000;

// The Ping tab's rule list: "any" first, then "all".
HostCheck::Rule ruleAt(int index)
{
    return index == 1 ? HostCheck::Rule::AllAnswer : HostCheck::Rule::AnyAnswers;
}

int indexOfRule(HostCheck::Rule rule)
{
    return rule == HostCheck::Rule::AllAnswer ? 1 : 0;
}
} // namespace

MainWindow::MainWindow(const Options &options, QWidget *parent)
    : QMainWindow(parent, Qt::WindowFlags()),
      system(options.platform ? options.platform : &Platform::system()),
      trayCheck(options.trayAvailable), form(std::make_unique<MainWindowForm>())
{
    form->setupForm(this);
    // A front end never makes a monitor: the port is its owner's.
    LocalOwner *made = nullptr;
    if (options.owner) {
        boardOwner = options.owner;
        boardOwner->setParent(this);
        store = new MonitorSettings(this);
    } else {
        LocalOwner::Options local;
        local.platform = system;
        local.tickMs = options.tickMs;
        local.program = QStringLiteral("tarvelle-monitor");
        local.feeder = tr("tray program");
        local.journalSettingsProblems = true;
        local.periodAfterPort = true;
        // A run with settings of its own serves where only it looks.
        local.endpoint = ControlEndpoint::instancePath();
#ifdef TARVELLE_HAVE_MQTT
        local.publish = &MonitorPublishing::startFor;
#endif
        made = new LocalOwner(local, this);
        store = made->settings();
        boardOwner = made;
    }

    trayIcon = new QSystemTrayIcon(this);
    // Gives the icon its picture by protection level.
    statusView = new StatusView(boardOwner, this, trayIcon);
    trayIcon->setVisible(true);

    // Loading happens before the wiring, so filling the widgets from the
    // owner writes nothing back and starts nothing through their signals.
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
    connect(boardOwner, &BoardOwner::requestFailed, this,
            [this](const QString &message) { showStatusMessage(message, refusalMessageMs); });
    connect(boardOwner, &BoardOwner::linkFailed, this, &MainWindow::ser_error);
    connect(boardOwner, &BoardOwner::boardAnswered, this, &MainWindow::blinkLed);
    connect(boardOwner, &BoardOwner::firmwareVersionReceived, this,
            &MainWindow::showFirmwareVersion);
    connect(boardOwner, &BoardOwner::settingsChanged, this, &MainWindow::showOwnerSettings);
    connect(boardOwner, &BoardOwner::announcement, statusView, &StatusView::announceLater);
    form->checksView->setOwner(boardOwner, system);
    // What a balloon used goes back to the system once it has closed.
    connect(statusView, &StatusView::trayMessageShown, this, [this] {
        QTimer::singleShot(StatusView::trayMessageMs + balloonGoneMs, this,
                           [this] { system->returnFreedMemory(); });
    });
    connect(boardOwner, &BoardOwner::statusChanged, this, [this] {
        // The whole status is made for the list: not for a hidden one.
        if (hiddenOnPurpose)
            checksOwed = true;
        else
            showChecks();
    });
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
        EventLogDialog::showFor([this] { return boardOwner->journalLines(); },
                                boardOwner->noJournalText(), this);
    });

    form->actionAutostart->setVisible(true);
    form->actionAutostart->setEnabled(true);
    connect(form->actionAutostart, &QAction::triggered, this, &MainWindow::set_autostart);
    // setChecked does not emit triggered(), so this writes nothing.
    form->actionAutostart->setChecked(system->startsAtLogOn());

    drawLed(false);
    connectLifecycle();
    addMetricsAction();

    // Failing to serve the endpoint is journaled by the owner; the board is
    // fed all the same.
    if (made)
        made->start();
    showSettingsProblems();
}

Monitor *MainWindow::monitor() const
{
    const auto *local = qobject_cast<LocalOwner *>(boardOwner);
    return local ? local->monitor() : nullptr;
}

// Once, after the start is journaled: a value that could not be used was
// replaced, and the user should know which and by what.
void MainWindow::showSettingsProblems()
{
    const QStringList problems = boardOwner->settingsProblems();
    if (problems.isEmpty())
        return;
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

// What the owner has in effect shows in the widgets; showing it sends nothing.
void MainWindow::showOwnerSettings()
{
    if (!boardOwner->isAvailable())
        return;
    const ControlStatus status = boardOwner->status();
    if (selectedPort() != status.port || form->comboBox->currentIndex() < 0) {
        const QSignalBlocker blocker(form->comboBox);
        selectPort(status.port);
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
        form->comboBoxPingRule->setCurrentIndex(indexOfRule(rule));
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
// device nobody chose: the port in effect, or the only USB port. A port in
// effect that the scan does not find (unplugged just now, or not listed)
// stays chosen, marked as not present: only the user stops the heartbeats.
// The board itself, known by its USB identity, found under another name is
// marked and chosen in its place: it is the device the user chose. An owner
// elsewhere keeps its port; the list is for choosing another.
void MainWindow::scanPorts()
{
    const QVector<SerialPortEntry> entries = PortScanner(*system).scan();
    const QString inEffect = boardOwner->status().port;
    // The identity belongs to the port it was learned on.
    const UsbIdentity identity = store->port() == inEffect ? store->portIdentity() : UsbIdentity();
    const int moved = PortScanner::indexOfMovedBoard(entries, inEffect, identity, *system);
    int index = -1;
    {
        // Filling the list is not a choice of the user's.
        const QSignalBlocker blocker(form->comboBox);
        form->comboBox->clear();
        for (int i = 0; i < entries.size(); ++i) {
            QString text = PortScanner::displayText(entries[i]);
            if (i == moved)
                text =
                    tr("%1 (your board, moved from %2)").arg(text, QFileInfo(inEffect).fileName());
            form->comboBox->addItem(text, entries[i].portName);
        }
        if (moved >= 0 && boardOwner->feedsTheBoard()) {
            index = moved;
        } else if (!inEffect.isEmpty()) {
            index = PortScanner::indexOfPort(entries, inEffect, *system);
            if (index < 0) {
                form->comboBox->addItem(tr("%1 (not present)").arg(inEffect), inEffect);
                index = form->comboBox->count() - 1;
            }
        }
        if (index < 0 && boardOwner->feedsTheBoard())
            index = PortScanner::autoSelectIndex(entries);
        form->comboBox->setCurrentIndex(index);
    }
    if (index < 0 || !boardOwner->feedsTheBoard())
        return;
    // As if the user had picked it: fed from now on, and stored. The phase
    // starts first, so that the port gets the period once.
    timer_start();
    saveSettingsPort(selectedPort());
}

void MainWindow::timer_int()
{
    boardOwner->tick();
}

void MainWindow::saveSettingsPort(QString port)
{
    SettingsChange change;
    change.port = port;
    boardOwner->changeSettings(change);
}

void MainWindow::saveSettingsTime(int value)
{
    form->label->setNum(value);
    boardOwner->setPeriod(value);
}

void MainWindow::saveSettingsPingTimeOut(int value)
{
    SettingsChange change;
    change.pingReplyWaitMs = value;
    boardOwner->changeSettings(change);
}

void MainWindow::loadSettings()
{
    // First the port: one this program feeds is listed as it is and fed;
    // else the scan lists the ports and may choose one. Then what loading
    // still owes (the stored period).
    if (boardOwner->portStored()) {
        const QString port = boardOwner->status().port;
        const QSignalBlocker blocker(form->comboBox);
        form->comboBox->addItem(port, port);
        form->comboBox->setCurrentIndex(0);
        timer_start();
    } else {
        scanPorts();
    }
    boardOwner->loaded();
    showOwnerSettings();

    if (boardOwner->feedsTheBoard() && store->hidden() && trayAvailable())
        QTimer::singleShot(10, this, SLOT(hide()));

    const ResetGuard::Settings guard = boardOwner->resetGuardSettings();
    form->spinBoxHoldOff->setValue(guard.holdOffMinutes);
    form->spinBoxResetBudget->setValue(guard.resetBudget);
    form->checkBoxReportOnly->setChecked(guard.reportOnly);
}

void MainWindow::pushPingSetup()
{
    boardOwner->tryPingSetup({form->actionPing_mode->isChecked(), form->lineEdit->text(),
                              form->horizontalSlider_2->value(),
                              ruleAt(form->comboBoxPingRule->currentIndex())});
}

void MainWindow::timer_start()
{
    boardOwner->restartHeartbeat();
}

// The board's replies reach the monitor by themselves; this replays one, read
// the same way.
void MainWindow::ser_read(QString s)
{
    boardOwner->readReply(s);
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

    // The tick wakes the program anyway: a tray that goes away is noticed
    // there, with no timer of its own.
    trayWasAvailable = trayAvailable();
    connect(boardOwner, &BoardOwner::ticked, this, &MainWindow::watchTray);
}

void MainWindow::addMetricsAction()
{
    // An owner elsewhere exports its own state.
    if (!boardOwner->keepsLocalSettings())
        return;
    // Checked while a folder is set: choosing it again turns the file off.
    metricsAction = new QAction(tr("Metrics folder..."), this);
    metricsAction->setObjectName(QStringLiteral("actionMetrics_folder"));
    metricsAction->setCheckable(true);
    form->menuMenu->insertAction(form->actionEvent_log, metricsAction);
    connect(metricsAction, &QAction::triggered, this, &MainWindow::chooseMetricsFolder);
    const QString folder = boardOwner->metricsFolder();
    metricsAction->setChecked(!folder.isEmpty());
    metricsAction->setToolTip(QDir::toNativeSeparators(folder));
}

void MainWindow::chooseMetricsFolder()
{
    if (!boardOwner->metricsFolder().isEmpty()) {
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
    boardOwner->setMetricsFolder(folder);
    metricsAction->setChecked(!folder.isEmpty());
    metricsAction->setToolTip(QDir::toNativeSeparators(folder));
}

void MainWindow::endInOrder()
{
    boardOwner->stop();
}

void MainWindow::watchTray()
{
    // Only a hidden window can be lost with its tray.
    if (isVisible())
        return;
    const bool available = trayAvailable();
    if (trayWasAvailable && !available && !isVisible())
        showNormal();
    trayWasAvailable = available;
}

bool MainWindow::confirmQuit()
{
    // A front end's quitting stops no heartbeat: nothing to ask.
    if (!boardOwner->feedsTheBoard())
        return true;
    QMessageBox box(QMessageBox::Question, tr("Quit"),
                    tr("Quit Tarvelle Monitor? Heartbeats stop, and the board resets this "
                       "computer within %n min.",
                       nullptr, boardOwner->status().periodMinutes),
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
    showStatusMessage(s, statusMessageMs);
}

void MainWindow::showStatusMessage(const QString &text, int ms)
{
    if (!hiddenOnPurpose) {
        form->statusBar->showMessage(text, ms);
        return;
    }
    // A port that fails fails at every tick: its message would only start
    // the bar's timer of a window nobody sees. It replaces what was there.
    heldMessage = text;
    heldMessageUntil = QDeadlineTimer(ms);
    if (!form->statusBar->currentMessage().isEmpty())
        form->statusBar->clearMessage();
}

void MainWindow::setVisible(bool visible)
{
    hiddenOnPurpose = !visible;
    if (visible) {
        // Before the window shows: its first picture is already the current one.
        catchUp();
    } else {
        // The tray it goes to is the one whose going shows the window again.
        trayWasAvailable = trayAvailable();
    }
    QMainWindow::setVisible(visible);
    // What the window's widgets freed as they hid goes back to the system:
    // a window in the tray makes nothing of that size again soon.
    if (!visible)
        QTimer::singleShot(0, this, [this] { system->returnFreedMemory(); });
}

void MainWindow::catchUp()
{
    if (!heldMessage.isNull()) {
        const qint64 left = heldMessageUntil.remainingTime();
        if (left > 0)
            form->statusBar->showMessage(heldMessage, int(left));
        heldMessage.clear();
    }
    if (checksOwed) {
        checksOwed = false;
        showChecks();
    }
    if (pingResultsOwed) {
        pingResultsOwed = false;
        form->labelPingResults->setText(heldPingResults.join(QLatin1Char('\n')));
        heldPingResults.clear();
    }
    // Lit for what is left of the last answer's blink, if anything.
    const qint64 litFor = sinceAnswer.isValid() ? ledOnMs - sinceAnswer.elapsed() : 0;
    if (litFor > 0) {
        drawLed(true);
        QTimer::singleShot(int(litFor), this, &MainWindow::clear_led);
    } else {
        drawLed(false);
    }
}

void MainWindow::showChecks()
{
    form->checksView->showChecks(
        boardOwner->status().extra.value(QStringLiteral("checks")).toArray());
}

void MainWindow::showPingResults(const QStringList &lines)
{
    if (hiddenOnPurpose) {
        heldPingResults = lines;
        pingResultsOwed = true;
        return;
    }
    form->labelPingResults->setText(lines.join(QLatin1Char('\n')));
}

void MainWindow::reset_ch3()
{
    boardOwner->pulse(3, ControlProtocol::PulseWidth::Reset);
}

void MainWindow::reset_ch4()
{
    boardOwner->pulse(4, ControlProtocol::PulseWidth::Reset);
}

void MainWindow::power_ch3()
{
    boardOwner->pulse(3, ControlProtocol::PulseWidth::Power);
}

void MainWindow::power_ch4()
{
    boardOwner->pulse(4, ControlProtocol::PulseWidth::Power);
}

void MainWindow::set1_ch3()
{
    boardOwner->setChannel(3, true);
}

void MainWindow::set1_ch4()
{
    boardOwner->setChannel(4, true);
}

void MainWindow::set0_ch3()
{
    boardOwner->setChannel(3, false);
}

void MainWindow::set0_ch4()
{
    boardOwner->setChannel(4, false);
}

void MainWindow::service_reset()
{
    boardOwner->selfTest(1);
}

void MainWindow::service_power()
{
    boardOwner->selfTest(2);
}

void MainWindow::about()
{
    boardOwner->queryFirmware();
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
    boardOwner->pause(true);
}

void MainWindow::set_resume()
{
    boardOwner->pause(false);
}

void MainWindow::save_ping_mode_state()
{
    const bool on = form->actionPing_mode->isChecked();
    form->tab_2->setEnabled(on);
    SettingsChange change;
    change.pingMode = on;
    boardOwner->changeSettings(change);
}

void MainWindow::save_ping_mode_addr()
{
    SettingsChange change;
    change.pingTargets = form->lineEdit->text();
    boardOwner->changeSettings(change);
}

void MainWindow::connectPingTab()
{
    // activated(), not currentIndexChanged(): only the user's choice is stored.
    connect(form->comboBoxPingRule, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        SettingsChange change;
        change.pingRule = HostCheck::ruleName(ruleAt(index));
        boardOwner->changeSettings(change);
    });
    // The reset guard's keys are this program's own: an owner elsewhere has
    // its own configuration.
    const bool own = boardOwner->keepsLocalSettings();
    for (QWidget *guard : {static_cast<QWidget *>(form->spinBoxHoldOff),
                           static_cast<QWidget *>(form->spinBoxResetBudget),
                           static_cast<QWidget *>(form->checkBoxReportOnly)})
        guard->setEnabled(own);
    const auto changeGuard = [this] {
        boardOwner->changeResetGuard(form->spinBoxHoldOff->value(),
                                     form->spinBoxResetBudget->value(),
                                     form->checkBoxReportOnly->isChecked());
    };
    connect(form->spinBoxHoldOff, qOverload<int>(&QSpinBox::valueChanged), this, changeGuard);
    connect(form->spinBoxResetBudget, qOverload<int>(&QSpinBox::valueChanged), this, changeGuard);
    connect(form->checkBoxReportOnly, &QCheckBox::toggled, this, changeGuard);
    connect(boardOwner, &BoardOwner::checkFinished, this, &MainWindow::showPingResults);
}

void MainWindow::blinkLed()
{
    sinceAnswer.start();
    // No timer for an LED nobody sees; it is drawn when the window shows.
    if (hiddenOnPurpose)
        return;
    drawLed(true);
    QTimer::singleShot(ledOnMs, this, &MainWindow::clear_led);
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
