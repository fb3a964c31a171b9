// The tray program's window as the front end of an owner the test hosts: it
// shows the owner's state and who feeds the board, its menu, slider and Ping
// tab become the owner's commands and settings, "Event log..." shows the
// owner's journal, and when the owner goes it shows the loss within a second,
// feeds nothing itself, and finds the owner again once it is back.

#include "commandrecorder.h"
#include "control/controlclient.h"
#include "control/controlserver.h"
#include "core/monitor.h"
#include "core/owner/remoteowner.h"
#include "gui/eventlogdialog.h"
#include "mainwindowaccess.h"
#include "ptyboard.h"
#include "testmain.h"
#include "testwindow.h"

#include <QApplication>
#include <QLocalSocket>
#include <QMessageBox>
#include <QSettings>

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSlider>
#include <QStatusBar>
#include <QTemporaryDir>

namespace
{
// A MainWindow is run against a ControlServer in the same process, joined by a ControlClient
// inside a RemoteOwner. Tests act on one end and check the other: a status set on the server has
// to show in the widgets, and a triggered action has to appear in the recorder's command list.
// Both ends share the thread, so checks on what crosses the connection wait with the event loop
// running. frontEnd() must be called after init(), which publishes the endpoint. The status built
// here supplies the values the widgets are compared with.
ControlStatus answering()
{
    ControlStatus status;
    status.state = QStringLiteral("answering");
    status.level = ControlStatus::Level::Protected;
    status.text = QStringLiteral("Board answering on ttyACM0, last answer 12:00:03");
    status.port = QStringLiteral("/dev/ttyACM0");
    status.lastAnswer = QDateTime::currentDateTime();
    status.periodMinutes = 4;
    // The tray's tooltip and the Ping tab take their values from these entries; the first test
    // looks for each of them in its widget.
    status.extra = {{QStringLiteral("toolTip"), QStringLiteral("Protected: board answering")},
                    {QStringLiteral("pingMode"), true},
                    {QStringLiteral("pingTargets"), QStringLiteral("192.0.2.1")},
                    {QStringLiteral("pingRule"), QStringLiteral("all")},
                    {QStringLiteral("pingReplyWaitMs"), 300}};
    return status;
}
} // namespace

class TestFrontEnd : public QObject
{
    Q_OBJECT

    TestPlatform platform;

private slots:
    void init();
    void cleanup();
    void showsTheOwnersStateAndSettings();
    void menuAndSettingsGoToTheOwner();
    void ownerGoneIsShownAndSoughtAgain();
    void aFullOwnerIsTriedAgain();
    void anOwnerIsSoughtAgainOnlyWhereItWasFound();
    void refusalStaysReadableAndTheSliderSnapsBack();
    void firmwareAnswerGoesToWhoAsked();
    void ledBlinksOnTheOwnersAnswers();
    void lossIsToldAtTheStatesLevel();
    void trayAnswersAReloadOnceTheBoardHasThePeriod();

private:
    // A window fronting the test's owner, or nullptr.
    MainWindow *frontEnd();

    // Members are destroyed in reverse order, so the window declared last would go before the
    // folder, the same order cleanup() follows.
    std::unique_ptr<QTemporaryDir> folder;
    QString endpoint;
    ControlServer *server = nullptr;
    CommandRecorder *recorder = nullptr;
    std::unique_ptr<MainWindow> window;
};

void TestFrontEnd::init()
{
    // No serial ports are offered, so a port shown in the window can only have come from the
    // owner.
    platform.ports = ([] { return QVector<SerialPortEntry>(); });
    folder = std::make_unique<QTemporaryDir>();
    endpoint = folder->filePath(QStringLiteral("control"));
    // connectToOwner() is called without a path later and finds the server through this variable.
    // It is set again for each test because each has its own folder.
    qputenv("TARVELLE_CONTROL_ENDPOINTS", endpoint.toLocal8Bit());
    server = new ControlServer(this);
    server->setOwner(QStringLiteral("tarvelle-monitord"), QStringLiteral("system service"));
    recorder = new CommandRecorder(server);
    server->setRecentEvents({QStringLiteral("2026-12-16 12:00:00 Started Tarvelle Monitor 1.0.0"),
                             QStringLiteral("2026-12-16 12:00:03 Board answering on ttyACM0")});
    server->setStatus(answering());
    QString error;
    QVERIFY2(server->listen(endpoint, ControlEndpoint::Scope::System, &error), qPrintable(error));
}

// The window goes first, while its owner still answers, so closing down does not look like a lost
// owner.
void TestFrontEnd::cleanup()
{
    window.reset();
    delete server;
    server = nullptr;
    folder.reset();
}

// Deletes the client itself if no connection comes within 5 s; after that it is handed to
// RemoteOwner. The window stays with the fixture, so callers must not delete the pointer.
MainWindow *TestFrontEnd::frontEnd()
{
    auto *client = new ControlClient();
    QSignalSpy connected(client, &ControlClient::connected);
    client->connectToOwner();
    if (!connected.wait(5000)) {
        delete client;
        return nullptr;
    }
    window = std::make_unique<MainWindow>(
        TestWindow::options(platform, Heartbeat::intervalMs, new RemoteOwner(client)));
    return window.get();
}

void TestFrontEnd::showsTheOwnersStateAndSettings()
{
    MainWindow *w = frontEnd();
    QVERIFY(w);
    // Fronting another owner, the window has no monitor of its own.
    QVERIFY(!w->monitor());
    StatusView *view = MainWindowAccess::statusView(*w);
    // The status comes over the connection, so this waits for it. The checks after it do not wait
    // and rely on the same status having filled the other widgets.
    QTRY_COMPARE_WITH_TIMEOUT(view->statusLine()->fullText(), answering().text, 5000);
    QCOMPARE(view->feederLine()->text(), QStringLiteral("Fed by the system service"));
    QSystemTrayIcon *tray = MainWindowAccess::trayIcon(*w);
    QCOMPARE(tray->toolTip(), QStringLiteral("Protected: board answering"));
    // QIcon has no comparison, so both icons are drawn at 16 pixels and compared as images.
    QCOMPARE(tray->icon().pixmap(16).toImage(),
             QIcon(StatusView::iconPath(LinkState::Level::Protected)).pixmap(16).toImage());

    MainWindowForm &form = MainWindowAccess::form(*w);
    QCOMPARE(form.horizontalSlider->value(), 4);
    QCOMPARE(form.comboBox->currentData().toString(), QStringLiteral("/dev/ttyACM0"));
    QVERIFY(form.actionPing_mode->isChecked());
    QCOMPARE(form.lineEdit->text(), QStringLiteral("192.0.2.1"));
    QCOMPARE(form.comboBoxPingRule->currentIndex(), 1);
    QCOMPARE(form.horizontalSlider_2->value(), 300);
    // Showing the owner's settings sent nothing back.
    QTest::qWait(100);
    // Filling a slider or a box from code emits the same change signals as a user's hand, and
    // those must not go back to the owner as commands.
    QCOMPARE(recorder->commands, QStringList());

    // The owner's journal, and what came since.
    server->addEvent(QStringLiteral("2026-12-16 12:01:00 Period set to 4 min"));
    // Lets the new line reach the window before the dialog is opened.
    QTest::qWait(100);
    form.actionEvent_log->trigger();
    // Found right after trigger() returned, so the dialog must open without blocking.
    auto *log = w->findChild<EventLogDialog *>();
    QVERIFY(log);
    const QString text = log->view()->toPlainText();
    QVERIFY2(text.contains(QStringLiteral("Started Tarvelle Monitor")), qPrintable(text));
    QVERIFY2(text.endsWith(QStringLiteral("Period set to 4 min")), qPrintable(text));
}

void TestFrontEnd::menuAndSettingsGoToTheOwner()
{
    MainWindow *w = frontEnd();
    QVERIFY(w);
    MainWindowForm &form = MainWindowAccess::form(*w);
    // The owner's 4 has to be in place before the slider is moved to 7, or its arrival could
    // overwrite the change.
    QTRY_COMPARE_WITH_TIMEOUT(form.horizontalSlider->value(), 4, 5000);
    form.actionPower_2->trigger();
    form.actionReset->trigger();
    form.actionSet_1->trigger();
    form.actionSet_0->trigger();
    form.actionReset_3->trigger();
    form.actionPause_timer->trigger();
    form.actionResume_timer->trigger();
    form.horizontalSlider->setValue(7);
    form.lineEdit->setText(QStringLiteral("192.0.2.7"));
    // setText() does not emit editingFinished, so the saving is called directly.
    w->save_ping_mode_addr();
    // answering() has ping mode on, so this one trigger turns it off.
    form.actionPing_mode->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(recorder->commands.size(), 10, 5000);
    // Seven actions, the slider and two settings make ten commands, in the order given. The
    // settings entries name just the value that changed, not the whole tab.
    QCOMPARE(recorder->commands,
             (QStringList{"pulse 4 power", "pulse 3 reset", "set 3", "release 3", "test 1", "pause",
                          "resume", "period 7", "settings ping targets 192.0.2.7",
                          "settings ping mode off"}));

    // A refusal is shown in the status bar.
    connect(server, &ControlServer::selfTestRequested, this,
            [this] { server->refuseCommand(QStringLiteral("no port is chosen")); });
    form.actionPower_3->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(
        w->statusBar()->currentMessage().contains(QStringLiteral("no port is chosen")), 5000);
}

void TestFrontEnd::ownerGoneIsShownAndSoughtAgain()
{
    MainWindow *w = frontEnd();
    QVERIFY(w);
    StatusView *view = MainWindowAccess::statusView(*w);
    QTRY_COMPARE_WITH_TIMEOUT(view->statusLine()->fullText(), answering().text, 5000);
    QStringList told;
    view->setNotificationSink([&](const QString &title, const QString &text, LinkState::Level) {
        told << title + QStringLiteral(": ") + text;
    });
    QSystemTrayIcon *tray = MainWindowAccess::trayIcon(*w);
    const QImage red =
        QIcon(StatusView::iconPath(LinkState::Level::Unprotected)).pixmap(16).toImage();

    QElapsedTimer clock;
    clock.start();
    // Closed, not deleted: the same server, with its status and recorder, listens again further
    // down.
    server->close();
    // The limit of 1000 ms is part of the test, as the loss has to show within a second.
    QTRY_VERIFY_WITH_TIMEOUT(tray->icon().pixmap(16).toImage() == red, 1000);
    QVERIFY(clock.elapsed() < 1000);
    QVERIFY2(
        view->statusLine()->fullText().startsWith(QStringLiteral("The system service stopped")),
        qPrintable(view->statusLine()->fullText()));
    QVERIFY(view->feederLine()->text().startsWith(QStringLiteral("Not fed")));
    QTRY_COMPARE_WITH_TIMEOUT(told.size(), 1, 1000);
    QVERIFY(told.first().startsWith(QStringLiteral("Protection lost: The system service stopped")));
    // Commands now go nowhere, and say so.
    MainWindowAccess::form(*w).actionPower_2->trigger();
    // Checked without waiting, so the window must know by itself that there is no owner to ask.
    QVERIFY(w->statusBar()->currentMessage().contains(QStringLiteral("no program answers")));
    QVERIFY(!w->monitor());

    // Back: found again within the retry interval, and told.
    QString error;
    QVERIFY2(server->listen(endpoint, ControlEndpoint::Scope::System, &error), qPrintable(error));
    // A retry may have just been missed, so a full interval is allowed, plus 3 s to connect and
    // receive the status.
    QTRY_COMPARE_WITH_TIMEOUT(view->statusLine()->fullText(), answering().text,
                              RemoteOwner::reconnectMs + 3000);
    QCOMPARE(view->feederLine()->text(), QStringLiteral("Fed by the system service"));
    // One notice for the loss and one for the return; failed attempts in between must not add any.
    QTRY_COMPARE_WITH_TIMEOUT(told.size(), 2, 1000);
    QVERIFY(told.last().startsWith(QStringLiteral("Protection restored")));
    // The pulse triggered while the owner was away must be gone, not kept and sent after the
    // reconnection.
    QCOMPARE(recorder->commands, QStringList());
}

namespace
{
// The visible "Device fw version" boxes on this desktop.
int firmwareBoxes()
{
    int count = 0;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (box && box->isVisible() && box->text().startsWith(QStringLiteral("Device fw version")))
            ++count;
    }
    return count;
}

void closeFirmwareBoxes()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget))
            box->close();
    }
}
} // namespace

// Every slot taken when the tray program starts: the owner answers "too many
// clients". It is the owner all the same, and is reached once a slot is free.
void TestFrontEnd::aFullOwnerIsTriedAgain()
{
    QList<QLocalSocket *> taken;
    for (int i = 0; i < ControlServer::maxClients; ++i) {
        auto *socket = new QLocalSocket(this);
        socket->connectToServer(endpoint);
        taken << socket;
    }
    QTRY_COMPARE_WITH_TIMEOUT(server->clientCount(), ControlServer::maxClients, 10000);

    RemoteOwner *owner = RemoteOwner::find();
    QVERIFY(owner);
    QVERIFY(!owner->isConnected());
    window =
        std::make_unique<MainWindow>(TestWindow::options(platform, Heartbeat::intervalMs, owner));
    StatusView *view = MainWindowAccess::statusView(*window);
    QVERIFY(view->feederLine()->text().startsWith(QStringLiteral("Not fed")));

    for (QLocalSocket *socket : taken)
        delete socket;
    QTRY_COMPARE_WITH_TIMEOUT(view->statusLine()->fullText(), answering().text,
                              RemoteOwner::reconnectMs + 3000);
    QCOMPARE(view->feederLine()->text(), QStringLiteral("Fed by the system service"));
}

void TestFrontEnd::refusalStaysReadableAndTheSliderSnapsBack()
{
    MainWindow *w = frontEnd();
    QVERIFY(w);
    MainWindowForm &form = MainWindowAccess::form(*w);
    QTRY_COMPARE_WITH_TIMEOUT(form.horizontalSlider->value(), 4, 5000);
    connect(server, &ControlServer::periodRequested, this,
            [this] { server->refuseCommand(QStringLiteral("the period is the owner's")); });
    QElapsedTimer clock;
    clock.start();
    form.horizontalSlider->setValue(7);
    // Back to the period in effect as soon as the refusal is in, not at the
    // next status.
    QTRY_COMPARE_WITH_TIMEOUT(form.horizontalSlider->value(), 4, 1000);
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(form.label->text(), QStringLiteral("4"));
    QVERIFY(w->statusBar()->currentMessage().contains(QStringLiteral("the period is the owner's")));
    QTest::qWait(1500);
    QVERIFY(w->statusBar()->currentMessage().contains(QStringLiteral("the period is the owner's")));
}

// Another client's firmware question is answered to it alone; this front
// end's own question gets its box.
void TestFrontEnd::firmwareAnswerGoesToWhoAsked()
{
    MainWindow *w = frontEnd();
    QVERIFY(w);
    StatusView *view = MainWindowAccess::statusView(*w);
    QTRY_COMPARE_WITH_TIMEOUT(view->statusLine()->fullText(), answering().text, 5000);
    ControlClient other;
    QSignalSpy connected(&other, &ControlClient::connected);
    other.connectToOwner({endpoint});
    QVERIFY(connected.wait(5000));
    QSignalSpy answer(&other, &ControlClient::firmwareReceived);
    QSignalSpy asked(server, &ControlServer::firmwareRequested);
    other.askFirmware();
    QVERIFY(asked.wait(5000));
    server->reportFirmware(QStringLiteral("0123456789abcdef"));
    QVERIFY(answer.wait(5000));
    QTest::qWait(300);
    QCOMPARE(firmwareBoxes(), 0);

    MainWindowAccess::form(*w).actionAbout->trigger();
    QVERIFY(asked.wait(5000));
    server->reportFirmware(QStringLiteral("0123456789abcdef"));
    QTRY_COMPARE_WITH_TIMEOUT(firmwareBoxes(), 1, 5000);
    closeFirmwareBoxes();
}

void TestFrontEnd::ledBlinksOnTheOwnersAnswers()
{
    MainWindow *w = frontEnd();
    QVERIFY(w);
    QLabel *led = MainWindowAccess::form(*w).label_4;
    const auto lit = [led] {
        return led->pixmap(Qt::ReturnByValue).toImage().pixelColor(5, 5) == QColor(Qt::green);
    };
    QTRY_VERIFY_WITH_TIMEOUT(!lit(), 2000);
    ControlStatus status = answering();
    status.lastAnswer = QDateTime::currentDateTime().addSecs(3);
    server->setStatus(status);
    QTRY_VERIFY_WITH_TIMEOUT(lit(), 2000);
    QTRY_VERIFY_WITH_TIMEOUT(!lit(), 2000);
}

// A loss the owner rates a warning (e.g. heartbeats withheld while report-only)
// is told as one, as the tray program on its own tells it.
void TestFrontEnd::lossIsToldAtTheStatesLevel()
{
    MainWindow *w = frontEnd();
    QVERIFY(w);
    StatusView *view = MainWindowAccess::statusView(*w);
    QTRY_COMPARE_WITH_TIMEOUT(view->statusLine()->fullText(), answering().text, 5000);
    QList<LinkState::Level> levels;
    view->setNotificationSink(
        [&](const QString &, const QString &, LinkState::Level level) { levels << level; });
    ControlStatus status = answering();
    status.state = QStringLiteral("not-answering");
    status.level = ControlStatus::Level::Warning;
    status.text = QStringLiteral("Board not answering on ttyACM0");
    server->setStatus(status);
    QTRY_COMPARE_WITH_TIMEOUT(levels.size(), 1, 2000);
    QCOMPARE(levels.first(), LinkState::Level::Warning);
}

// A front end found its owner at one endpoint; after the owner goes, only that
// endpoint is tried again, never the others a search would look at: a run
// with settings of its own never becomes the front end of the user's owner.
void TestFrontEnd::anOwnerIsSoughtAgainOnlyWhereItWasFound()
{
    const QString elsewhere = folder->filePath(QStringLiteral("elsewhere"));
    qputenv("TARVELLE_CONTROL_ENDPOINTS", elsewhere.toLocal8Bit());
    RemoteOwner *owner = RemoteOwner::find({endpoint});
    QVERIFY(owner);
    QVERIFY(owner->isConnected());
    window =
        std::make_unique<MainWindow>(TestWindow::options(platform, Heartbeat::intervalMs, owner));
    server->close();
    QTRY_VERIFY_WITH_TIMEOUT(!owner->isConnected(), 5000);

    ControlServer other;
    other.setOwner(QStringLiteral("tarvelle-monitord"), QStringLiteral("user service"));
    other.setStatus(answering());
    QString error;
    QVERIFY2(other.listen(elsewhere, ControlEndpoint::Scope::User, &error), qPrintable(error));
    QTest::qWait(2 * RemoteOwner::reconnectMs + 500);
    QCOMPARE(other.clientCount(), 0);
    QVERIFY(!owner->isConnected());

    QVERIFY2(server->listen(endpoint, ControlEndpoint::Scope::System, &error), qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(owner->isConnected(), RemoteOwner::reconnectMs + 3000);
}

// The tray program feeding a board: a client's reload is answered once the
// period it sends is done with, as the service answers it, and fails when the
// board did not answer it.
void TestFrontEnd::trayAnswersAReloadOnceTheBoardHasThePeriod()
{
    PtyBoard board;
    QVERIFY(board.isValid());
    {
        QSettings store(QStringLiteral("Brumholt"), QStringLiteral("Tarvelle Monitor"));
        store.clear();
        store.setValue(QStringLiteral("Port"), board.portName());
        store.setValue(QStringLiteral("Time"), 6);
    }
    window = std::make_unique<MainWindow>(TestWindow::options(platform));
    Monitor *monitor = window->monitor();
    QVERIFY(monitor);
    QTRY_VERIFY_WITH_TIMEOUT(board.requestBytes().contains("~W6"), 5000);
    // Silent from now on: the reload's period waits for its reply to time out.
    board.setReply([](const QByteArray &) { return QByteArray(); });

    ControlClient client;
    QSignalSpy connected(&client, &ControlClient::connected);
    // The tray program serves where a run with its settings looks.
    const QString own = ControlEndpoint::instancePath();
    client.connectToOwner(
        {own.isEmpty() ? ControlEndpoint::ownerPath(ControlEndpoint::Scope::User) : own});
    QVERIFY(connected.wait(5000));
    QSignalSpy ended(monitor, &Monitor::requestEnded);
    QSignalSpy answers(&client, &ControlClient::answered);
    int endedAtAnswer = -1;
    connect(&client, &ControlClient::answered, this,
            [&](int, bool) { endedAtAnswer = ended.count(); });
    const int id = client.reload();
    QTRY_COMPARE_WITH_TIMEOUT(answers.count(), 1, 10000);
    QCOMPARE(answers.at(0).at(0).toInt(), id);
    // A period the board did not answer is a failed reload, as for the service.
    QVERIFY(!answers.at(0).at(1).toBool());
    QVERIFY2(endedAtAnswer >= 1, "the reload was answered before its period was done with");
}

TARVELLE_TEST_MAIN(TestFrontEnd)
#include "tst_frontend.moc"
