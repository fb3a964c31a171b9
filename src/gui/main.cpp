#include "control/controlendpoint.h"
#include "core/locale/translations.h"
#include "core/monitorsettings.h"
#include "core/owner/remoteowner.h"
#include "core/owner/servicehandover.h"
#include "core/platform/platform.h"
#include "gui/commandline.h"
#include "gui/mainwindow.h"
#include "gui/singleinstance.h"

#include <QApplication>

#include <memory>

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

    // Nothing here draws with OpenGL. Widgets that could use it make Qt's X11
    // integration load Mesa and LLVM the first time a window or balloon
    // shows, and the program then keeps more than twice its memory for good.
    // Both are read only later, so they must be set before the application
    // object exists; a user's own choice of GL integration stands.
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
#ifndef Q_OS_WIN
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", QByteArrayLiteral("none"));
#endif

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
    // Asked before the window exists: the system service first, then this
    // user's service or tray program. Where the system service is installed
    // but does not answer yet, the window waits for it rather than feed its
    // board. A run with settings of its own looks only where it serves.
    const Platform &platform = Platform::system();
    const bool ownInstance = ControlEndpoint::frontEndCandidates() != ControlEndpoint::candidates();
    BoardOwner *owner = RemoteOwner::find();
    if (!owner && !ownInstance &&
        ServiceHandover::leavesBoardToService(platform, MonitorSettings().port()))
        owner = ServiceHandover::waitForService();

    // Ends as at a log-off: the window's aboutToQuit stops the feeding in order.
    QObject::connect(&instance, &SingleInstance::quitRequested, &app, &QCoreApplication::quit);
    // So does the package's upgrade, before its files are replaced.
    if (UpgradeNotice *upgrade = platform.createUpgradeNotice(UpgradeNotice::Role::Watch, &app))
        QObject::connect(upgrade, &UpgradeNotice::upgradeStarting, &app, &QCoreApplication::quit);
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<ServiceHandover> handover;
    const auto makeWindow = [&](BoardOwner *takes, bool show) {
        MainWindow::Options options;
        options.owner = takes;
        window = std::make_unique<MainWindow>(options);
        window->setWindowFlags(Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                               Qt::WindowMinimizeButtonHint);
        QObject::connect(&instance, &SingleInstance::activationRequested, window.get(), [&window] {
            // Shown on request is shown for good: the next start is not hidden.
            window->settings()->setHidden(false);
            window->showNormal();
            window->raise();
            window->activateWindow();
        });
        // Hidden from the start, it is kept in the tray: drawn only once shown.
        window->setVisible(show);
    };
    makeWindow(owner, commandLine.showWindowAtStart(QSystemTrayIcon::isSystemTrayAvailable()));
    if (!owner && !ownInstance) {
        // Feeding: once the system service answers for this board, this
        // program stops its heartbeats and becomes the service's front end.
        handover = std::make_unique<ServiceHandover>(
            platform, [&window] { return window->settings()->port(); });
        QObject::connect(handover.get(), &ServiceHandover::serviceAnswered, &app,
                         [&](RemoteOwner *service) {
                             const bool shown = window->isVisible();
                             window->owner()->stop();
                             window->hide();
                             // The old window goes after this signal, not in
                             // its middle; its monitor's end waits for the
                             // worker's last requests.
                             window.release()->deleteLater();
                             makeWindow(service, shown);
                             handover.release()->deleteLater();
                         });
    }
#ifndef Q_OS_WIN
    // SIGTERM and SIGINT end the program in order, like a session's end:
    // pending releases are sent and the worker performs what is queued.
    UnixSignalWatcher unixSignals;
    QObject::connect(&unixSignals, &UnixSignalWatcher::terminateRequested, &app,
                     &QCoreApplication::quit);
#endif
    return app.exec();
}
