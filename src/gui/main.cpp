#include "core/locale/translations.h"
#include "core/monitorsettings.h"
#include "core/owner/remoteowner.h"
#include "gui/commandline.h"
#include "gui/mainwindow.h"
#include "gui/singleinstance.h"

#include <QApplication>

#ifndef Q_OS_WIN
#include "core/platform/linux/unixsignalwatcher.h"
#endif

int main(int argc, char *argv[])
{
    // The program's own names, not the executable's: on Windows the journal's
    // folder is named after them, and a renamed .exe must still find it.
    QCoreApplication::setOrganizationName(QStringLiteral("Brumholt"));
    // Lower case, as the executable: Qt titles its helper windows (the tray
    // icon's) with this name, and only the main window is "Tarvelle Monitor".
    QCoreApplication::setApplicationName(QStringLiteral("tarvelle-monitor"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TARVELLE_VERSION));
    // --help, --version and wrong options answer without a display, before
    // the GUI exists.
    if (const std::optional<int> exitCode = CommandLine::answerWithoutGui(argc, argv))
        return *exitCode;

    // The icons live in the program's library; register them before the
    // application object exists.
    Q_INIT_RESOURCE(resources);

    QApplication app(argc, argv);
    // The user's language for the window, the tray and the journal's text.
    Translations::install(&app);
    CommandLine commandLine;
    if (commandLine.parse(QApplication::arguments()) == CommandLine::Result::Exit) {
        commandLine.print();
        return commandLine.exitCode();
    }

    // A second start shows the running program's window and ends before it
    // touches the settings or the port.
    SingleInstance instance;
    if (instance.start() == SingleInstance::Role::Second)
        return 0;

    // With an owner, the window is its front end and never opens the port;
    // without one, this program feeds the board and serves the endpoint.
    // Asked once, before the window exists: the system service first, then
    // this user's service or tray program.
    MainWindow::Options options;
    options.owner = RemoteOwner::find();
    MainWindow window(options);
    window.setWindowFlags(Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint);
    QObject::connect(&instance, &SingleInstance::activationRequested, &window, [&window] {
        // Shown on request is shown for good: the next start is not hidden.
        window.settings()->setHidden(false);
        window.showNormal();
        window.raise();
        window.activateWindow();
    });
    if (commandLine.showWindowAtStart(QSystemTrayIcon::isSystemTrayAvailable()))
        window.show();
#ifndef Q_OS_WIN
    // SIGTERM and SIGINT end the program in order, like a session's end:
    // pending releases are sent and the worker performs what is queued.
    UnixSignalWatcher unixSignals;
    QObject::connect(&unixSignals, &UnixSignalWatcher::terminateRequested, &app,
                     &QCoreApplication::quit);
#endif
    return app.exec();
}
