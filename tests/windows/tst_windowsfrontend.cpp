// The tray program's window as the front end of the installed Windows
// service, found through the system pipe as the program finds it at start.
// Run by tools/windows/wine-test.sh while the service feeds the virtual board
// on COM5 (TARVELLE_TEST_SERVICE_FRONTEND=1); skipped anywhere else. The
// script judges the wire: the Power pulse below must reach the board through
// the service.

#include "control/controlclient.h"
#include "core/owner/remoteowner.h"
#include "core/owner/servicehandover.h"
#include "gui/eventlogdialog.h"
#include "mainwindowaccess.h"
#include "testmain.h"
#include "testwindow.h"

#include <QAction>
#include <QJsonArray>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSettings>
#include <QStatusBar>

#include <memory>

namespace
{
bool sameIcon(const QIcon &shown, LinkState::Level level)
{
    return shown.pixmap(16).toImage() == QIcon(StatusView::iconPath(level)).pixmap(16).toImage();
}
} // namespace

class TestWindowsFrontEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void windowFrontsTheService();
    void impostorRefused();
};

void TestWindowsFrontEnd::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("TARVELLE_TEST_SERVICE_FRONTEND") &&
        qEnvironmentVariableIsEmpty("TARVELLE_TEST_IMPOSTOR"))
        QSKIP("needs the installed service feeding a board (tools/windows/wine-test.sh service)");
}

void TestWindowsFrontEnd::windowFrontsTheService()
{
    if (qEnvironmentVariableIsEmpty("TARVELLE_TEST_SERVICE_FRONTEND"))
        QSKIP("run with the service feeding the board");
    // The endpoints the tray program tries at start: the system pipe first.
    auto *client = new ControlClient();
    QSignalSpy connected(client, &ControlClient::connected);
    client->connectToOwner();
    QVERIFY(connected.wait(10000));
    auto *owner = new RemoteOwner(client);
    QSignalSpy failures(owner, &RemoteOwner::requestFailed);
    // The test's platform lists no port.
    TestPlatform platform;
    MainWindow w(TestWindow::options(platform, Heartbeat::intervalMs, owner));
    QVERIFY(!w.monitor());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w, 10000));

    // The service's state: its port (this user has none), who feeds, the
    // level in the tray. Under Wine the board's replies never arrive, so the
    // service counts it as not answering: a warning.
    auto *feeder = w.statusBar()->findChild<QLabel *>(QStringLiteral("feederLine"));
    QVERIFY(feeder);
    QTRY_COMPARE_WITH_TIMEOUT(feeder->text(), QStringLiteral("Fed by the system service"), 5000);
    StatusView *view = MainWindowAccess::statusView(w);
    QTRY_VERIFY_WITH_TIMEOUT(view->statusLine()->fullText().contains(QStringLiteral("COM5")), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(sameIcon(MainWindowAccess::trayIcon(w)->icon(), owner->level()), 5000);
    QVERIFY2(owner->level() != LinkState::Level::Protected,
             qPrintable(view->statusLine()->fullText()));
    QVERIFY(client->mayCommand());

    // Power on channel 4 from the menu, through the service: accepted, and
    // the window stays until the release is due.
    MainWindowAccess::form(w).actionPower_2->trigger();
    QTest::qWait(7000);
    QVERIFY2(failures.isEmpty(), qPrintable(failures.value(0).value(0).toString()));
    QVERIFY(!w.monitor());

    // The service's journal as people read it: the command, without the
    // records kept for programs.
    MainWindowAccess::form(w).actionEvent_log->trigger();
    EventLogDialog *log = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((log = w.findChild<EventLogDialog *>()) != nullptr, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(log->view()->toPlainText().contains(QStringLiteral("pulse 4 power")),
                             5000);
    QVERIFY2(!log->view()->toPlainText().contains(QStringLiteral("{\"kind\":")),
             qPrintable(log->view()->toPlainText().right(400)));

    // A check added through the window is the service's to keep, in its
    // machine key, and removed there again; one that only reports, so that
    // the board's wire stays the script's to judge.
    QSignalSpy refused(owner, &BoardOwner::checkRefused);
    QSignalSpy tested(owner, &BoardOwner::checkTested);
    QVERIFY(owner->editsChecks());
    const auto machineKey = [] {
        return QSettings(QSettings::NativeFormat, QSettings::SystemScope,
                         QStringLiteral("Brumholt"), QStringLiteral("Tarvelle Monitor"))
            .value(QStringLiteral("check.signage/Path"))
            .toString();
    };
    owner->putCheck(QStringLiteral("signage"),
                    {{QStringLiteral("Kind"), QStringLiteral("file")},
                     {QStringLiteral("Action"), QStringLiteral("report")},
                     {QStringLiteral("Path"), QStringLiteral("C:\\tarvelle-test\\alive")}});
    QTRY_COMPARE_WITH_TIMEOUT(machineKey(), QStringLiteral("C:\\tarvelle-test\\alive"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(
        owner->status().extra.value(QStringLiteral("checks")).toArray().size() > 0, 10000);
    owner->testCheck(QStringLiteral("signage"), QVariantMap());
    QTRY_COMPARE_WITH_TIMEOUT(tested.size(), 1, 15000);
    QCOMPARE(tested.first().at(1).toString(), QStringLiteral("fail"));
    owner->removeCheck(QStringLiteral("signage"));
    QTRY_VERIFY_WITH_TIMEOUT(machineKey().isEmpty(), 10000);
    QVERIFY2(refused.isEmpty(), qPrintable(refused.value(0).value(0).toString()));
}

// The service stopped, and another program serving the system pipe's name
// (the service's own program, started from a console): refused before a word
// of it is believed, and the window that waits for the service says so.
void TestWindowsFrontEnd::impostorRefused()
{
    if (qEnvironmentVariableIsEmpty("TARVELLE_TEST_IMPOSTOR"))
        QSKIP("run with another program holding the system pipe");
    ControlClient client;
    QSignalSpy connected(&client, &ControlClient::connected);
    QSignalSpy none(&client, &ControlClient::noOwner);
    client.connectToOwner({ControlEndpoint::systemPath()});
    QTRY_VERIFY_WITH_TIMEOUT(!connected.isEmpty() || !none.isEmpty(), 10000);
    QVERIFY2(connected.isEmpty(), "the program holding the pipe was taken for the service");
    const QString reason = none.value(0).value(0).toString();
    QVERIFY2(reason.contains(QStringLiteral("not by the system service: not trusted")),
             qPrintable(reason));

    std::unique_ptr<RemoteOwner> owner(ServiceHandover::waitForService());
    QTRY_VERIFY_WITH_TIMEOUT(owner->status().text.contains(QStringLiteral("not trusted")), 10000);
    QVERIFY(!owner->isConnected());
    QCOMPARE(owner->level(), LinkState::Level::Unprotected);
}

TARVELLE_TEST_MAIN(TestWindowsFrontEnd)
#include "tst_windowsfrontend.moc"
