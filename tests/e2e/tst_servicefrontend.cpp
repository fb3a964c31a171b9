// The tray program as the front end of the real tarvelle-monitord, under a
// real tray host (run-with-tray.sh), against the virtual board: it shows the
// service's state and says who feeds the board, its menu's Power pulse
// reaches the board through the service, and when the service stops it shows
// the loss within a second and never opens the port itself.

#include "control/controlclient.h"
#include "core/owner/remoteowner.h"
#include "e2eprocesses.h"
#include "mainwindowaccess.h"
#include "serviceprocess.h"
#include "testmain.h"
#include "testwindow.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QStatusBar>

namespace
{
constexpr qint64 tickMs = 3000;
constexpr int startupMs = 8000;

QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringList();
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool sameIcon(const QIcon &shown, LinkState::Level level)
{
    return shown.pixmap(16).toImage() == QIcon(StatusView::iconPath(level)).pixmap(16).toImage();
}
} // namespace

class TestServiceFrontEnd : public QObject
{
    Q_OBJECT

    TestPlatform platform;

private slots:
    void initTestCase();
    void trayFrontsTheService();
};

void TestServiceFrontEnd::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server with a tray host: run through run-with-tray.sh");
    // The window scans no real port, even to list it.
    platform.ports = ([] { return QVector<SerialPortEntry>(); });
}

void TestServiceFrontEnd::trayFrontsTheService()
{
    QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 10000);
    Rig rig(QStringLiteral("front-end"));
    QVERIFY(rig.isValid());
    const QString config = rig.path(QStringLiteral("tarvelle-monitor.conf"));
    {
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Port=" + rig.link().toUtf8() + "\nTime=4\n");
    }
    BoardProcess *board = rig.plugBoard();
    QVERIFY(board);
    const QString runtime = rig.path(QStringLiteral("run"));
    const QString journal = rig.path(QStringLiteral("state/events.log"));
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("RUNTIME_DIRECTORY"), runtime);
    environment.insert(QStringLiteral("STATE_DIRECTORY"), rig.path(QStringLiteral("state")));
    const QStringList arguments{QStringLiteral("--config"), config, QStringLiteral("--control"),
                                QStringLiteral("system")};
    ServiceProcess service;
    QVERIFY(service.start(config, rig.path(QString()), arguments, environment));
    const auto report = [&] { return rig.report() + service.report(); };
    QVERIFY2(
        waitUntil([&] { return service.countErrorLines(QStringLiteral("<6>Board answering")) > 0; },
                  3 * tickMs + startupMs),
        qPrintable(report()));

    // As the tray program finds it at start, and again after a loss.
    qputenv("TARVELLE_CONTROL_ENDPOINTS", (runtime + QStringLiteral("/control")).toLocal8Bit());
    auto *client = new ControlClient();
    QSignalSpy connected(client, &ControlClient::connected);
    client->connectToOwner();
    QVERIFY(connected.wait(5000));
    MainWindow w(TestWindow::options(platform, Heartbeat::intervalMs, new RemoteOwner(client)));
    QVERIFY(!w.monitor());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w, 10000));
    QSystemTrayIcon *tray = MainWindowAccess::trayIcon(w);
    QVERIFY(tray->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(sameIcon(tray->icon(), LinkState::Level::Protected), 5000);
    StatusView *view = MainWindowAccess::statusView(w);
    QVERIFY2(view->statusLine()->fullText().startsWith(QStringLiteral("Board answering on ")),
             qPrintable(view->statusLine()->fullText()));
    QVERIFY(!tray->toolTip().isEmpty());
    auto *feeder = w.statusBar()->findChild<QLabel *>(QStringLiteral("feederLine"));
    QVERIFY(feeder);
    QCOMPARE(feeder->text(), QStringLiteral("Fed by the system service"));

    // Power on channel 4 from the menu: set, then released 5 s later, as the
    // board saw them.
    MainWindowAccess::form(w).actionPower_2->trigger();
    QVERIFY(waitUntil([&] { return !board->requests(QStringLiteral("~R4")).isEmpty(); },
                      5000 + startupMs));
    const QVector<BoardEvent> sets = board->requests(QStringLiteral("~S4"));
    QCOMPARE(sets.size(), 1);
    const qint64 width =
        board->requests(QStringLiteral("~R4")).first().wallMs - sets.first().wallMs;
    QVERIFY2(qAbs(width - 5000) <= 50, qPrintable(QStringLiteral("pulse %1 ms wide").arg(width)));
    QVERIFY(waitUntil(
        [&] { return readLines(journal).filter(QStringLiteral("pulse 4 power")).size() == 1; },
        2000));

    // The service stops: within a second the tray says so, at the
    // unprotected level, with a notification.
    QStringList notifications;
    view->setNotificationSink([&](const QString &title, const QString &text, LinkState::Level) {
        notifications << title + QStringLiteral(": ") + text;
    });
    w.hide();
    const int opensBefore = board->events(QStringLiteral("PORT")).size();
    service.stop();
    QElapsedTimer sinceStop;
    sinceStop.start();
    QVERIFY(waitUntil([&] { return sameIcon(tray->icon(), LinkState::Level::Unprotected); }, 1000));
    QVERIFY2(sinceStop.elapsed() <= 1000, qPrintable(QString::number(sinceStop.elapsed())));
    QVERIFY2(view->statusLine()->fullText().contains(QStringLiteral("system service stopped")),
             qPrintable(view->statusLine()->fullText()));
    QVERIFY(waitUntil([&] { return !notifications.isEmpty(); }, 1000));
    QVERIFY2(notifications.first().startsWith(QStringLiteral("Protection lost: ")),
             qPrintable(notifications.join(QLatin1Char('\n'))));

    // Nothing opens the port: not this front end, which tries the endpoint
    // again every 2 s, nor anyone else.
    QTest::qWait(int(2 * tickMs));
    const QVector<BoardEvent> ports = board->events(QStringLiteral("PORT"));
    for (int i = opensBefore; i < ports.size(); ++i)
        QVERIFY2(ports.at(i).fields.value(QStringLiteral("state")) != QStringLiteral("open"),
                 qPrintable(board->log()));
    QVERIFY(!w.monitor());
    QVERIFY(sameIcon(tray->icon(), LinkState::Level::Unprotected));

    // The service back: the front end finds it again by itself.
    QVERIFY(service.start(config, rig.path(QString()), arguments, environment));
    QVERIFY2(waitUntil([&] { return sameIcon(tray->icon(), LinkState::Level::Protected); },
                       3 * tickMs + startupMs),
             qPrintable(report()));
    QCOMPARE(feeder->text(), QStringLiteral("Fed by the system service"));
}

TARVELLE_TEST_MAIN(TestServiceFrontEnd)
#include "tst_servicefrontend.moc"
