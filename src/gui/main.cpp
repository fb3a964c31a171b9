#include "control/controlclient.h"
#include "core/monitor.h"
#include "core/monitorsettings.h"
#include "gui/commandline.h"
#include "gui/mainwindow.h"
#include "gui/remoteowner.h"
#include "gui/singleinstance.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#ifndef Q_OS_WIN
#include "core/platform/linux/unixsignalwatcher.h"
#endif

namespace
{
// Long enough for an owner that is busy; a local endpoint answers at once, or
// refuses at once when nothing listens.
constexpr int ownerWaitMs = 3000;

// The program that feeds the board already, when one answers: the system
// service first, then this user's service or tray program; for a run with
// settings of its own, only its own endpoint. Asked once, before
// the window exists. An owner of another protocol version still feeds the
// board: the front end shows that it cannot read it, and never feeds too.
RemoteOwner *findOwner()
{
    auto *client = new ControlClient();
    QEventLoop loop;
    bool answered = false;
    // An endpoint that is not there, or that nobody listens on, fails inside
    // connectToOwner() itself: a quit() before exec() would be lost, and the
    // start would wait the whole bound for nothing.
    bool decided = false;
    QObject::connect(client, &ControlClient::connected, &loop, [&] {
        answered = decided = true;
        loop.quit();
    });
    QObject::connect(client, &ControlClient::protocolError, &loop, [&] {
        answered = decided = true;
        loop.quit();
    });
    QObject::connect(client, &ControlClient::noOwner, &loop, [&] {
        decided = true;
        loop.quit();
    });
    QTimer::singleShot(ownerWaitMs, &loop, &QEventLoop::quit);
    client->connectToOwner(ControlEndpoint::frontEndCandidates());
    if (!decided)
        loop.exec();
    if (!answered) {
        delete client;
        return nullptr;
    }
    return new RemoteOwner(client);
}
} // namespace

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
    MainWindow::Options options;
    options.owner = findOwner();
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
