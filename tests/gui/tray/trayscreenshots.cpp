// Pictures of the window and the tray in each protection level, for release
// notes, reviews and the software centres' metadata (the target
// "screenshots", the test appstream_screenshots). Run under a real tray host:
//   run-with-tray.sh tray-screenshots OUTPUT_FOLDER
// Plays the board on a pseudo-terminal: answering (fed), silent (warning),
// gone (unprotected). Each picture is the whole screen with the tray icon's
// tool tip shown, plus the window alone.

#include "gui/statusline.h"
#include "mainwindowaccess.h"
#include "ptyboard.h"
#include "testwindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

namespace
{
constexpr int waitMs = 15000;

QWidget *widgetOfClass(const char *className)
{
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets) {
        if (qstrcmp(widget->metaObject()->className(), className) == 0 && widget->isVisible())
            return widget;
    }
    return nullptr;
}

QWidget *embeddedIcon()
{
    return widgetOfClass("QSystemTrayIconSys");
}

// Qt's own notification balloon, drawn beside the icon without a
// notification server; empty when none shows.
QString balloonText()
{
    QWidget *balloon = widgetOfClass("QBalloonTip");
    QStringList texts;
    if (balloon) {
        const auto labels = balloon->findChildren<QLabel *>();
        for (const QLabel *label : labels)
            texts << label->text();
    }
    return texts.join(QLatin1Char(' '));
}

bool waitForStatus(MainWindow &w, const QString &start)
{
    return QTest::qWaitFor(
        [&] { return MainWindowAccess::statusView(w)->statusLine()->fullText().startsWith(start); },
        waitMs);
}

// As a hover over the icon would: Qt's embedded icon shows its tool tip.
void showTrayToolTip()
{
    if (QWidget *icon = embeddedIcon()) {
        const QPoint centre = icon->rect().center();
        QHelpEvent hover(QEvent::ToolTip, centre, icon->mapToGlobal(centre));
        QApplication::sendEvent(icon, &hover);
    }
    QTest::qWait(500);
}

bool shoot(MainWindow &w, const QString &folder, const QString &name)
{
    showTrayToolTip();
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    const bool saved = screen.save(QDir(folder).filePath(name + QStringLiteral(".png"))) &&
                       w.grab().save(QDir(folder).filePath(name + QStringLiteral("-window.png")));
    std::printf("%s: status line \"%s\"; tool tip \"%s\"; notification \"%s\"\n", qPrintable(name),
                qPrintable(MainWindowAccess::statusView(w)->statusLine()->fullText()),
                qPrintable(MainWindowAccess::trayIcon(w)->toolTip()), qPrintable(balloonText()));
    return saved;
}
} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    qputenv("XDG_STATE_HOME", (home.path() + QStringLiteral("/state")).toLocal8Bit());
    Q_INIT_RESOURCE(resources);
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: tray-screenshots OUTPUT_FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    TestPlatform platform; // lists no port

    auto board = std::make_unique<PtyBoard>();
    // A name that goes with the board: a freed pseudo-terminal number is
    // soon another program's.
    const QString port = home.filePath(QStringLiteral("board"));
    QFile::link(board->portName(), port);
    QSettings(QStringLiteral("Brumholt"), QStringLiteral("Tarvelle Monitor"))
        .setValue(QStringLiteral("Port"), port);
    MainWindow w(TestWindow::options(platform));
    w.show();
    if (!QTest::qWaitForWindowExposed(&w, waitMs) ||
        !QTest::qWaitFor([] { return embeddedIcon() != nullptr; }, waitMs)) {
        std::fprintf(stderr, "no window or no tray icon\n");
        return 1;
    }

    // The board in this process answers only while the event loop runs, so
    // the window's first show under X may cost it the first replies and a
    // notification that says so: not the picture of a fed board.
    bool ok = waitForStatus(w, QStringLiteral("Board answering"));
    if (QWidget *stale = widgetOfClass("QBalloonTip"))
        stale->hide();
    ok = ok && shoot(w, folder, "fed");
    board->setReply([](const QByteArray &) { return QByteArray(); });
    ok = ok && waitForStatus(w, QStringLiteral("Board not answering")) &&
         shoot(w, folder, "warning");
    QFile::remove(port);
    board.reset();
    // The change within the notifier's quiet window is told at its end.
    ok = ok && waitForStatus(w, QStringLiteral("Port ")) &&
         QTest::qWaitFor([] { return balloonText().contains(QStringLiteral("unavailable")); },
                         waitMs) &&
         shoot(w, folder, "unprotected");

    if (!ok)
        std::fprintf(stderr, "stopped at: status line \"%s\", notification \"%s\"\n",
                     qPrintable(MainWindowAccess::statusView(w)->statusLine()->fullText()),
                     qPrintable(balloonText()));
    MainWindowAccess::form(w).actionEvent_log->trigger();
    QTest::qWait(500);
    ok = ok && QGuiApplication::primaryScreen()->grabWindow(0).save(
                   QDir(folder).filePath(QStringLiteral("event-log.png")));
    QWidget *log = w.findChild<QWidget *>(QStringLiteral("eventLogDialog"));
    ok = ok && log &&
         log->grab().save(QDir(folder).filePath(QStringLiteral("event-log-window.png")));
    return ok ? 0 : 1;
}
