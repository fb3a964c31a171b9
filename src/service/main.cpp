// tarvelle-monitord: Tarvelle Monitor without a desktop, for systemd or the
// Windows service manager.

#include "core/configcheck.h"
#include "core/locale/translations.h"
#include "service/monitorservice.h"
#ifdef Q_OS_WIN
#include "service/windows/windowsservice.h"
#endif

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>

#include <cstdio>

namespace
{
// Qt's own messages go to journald with the priority they deserve.
void journalMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Qt can call this from whichever thread logs, at any time after installation. That works
    // without a service object because writeLine is static and puts each message out in one write.
    switch (type) {
    case QtDebugMsg:
        MonitorService::writeLine(MonitorService::Debug, message);
        break;
    case QtInfoMsg:
        MonitorService::writeLine(MonitorService::Info, message);
        break;
    case QtWarningMsg:
        MonitorService::writeLine(MonitorService::Warning, message);
        break;
    case QtCriticalMsg:
        MonitorService::writeLine(MonitorService::Error, message);
        break;
    // Qt aborts the process when the handler returns from a fatal message, so the line must be out
    // by then; writeLine flushes stderr before it returns.
    case QtFatalMsg:
        MonitorService::writeLine(MonitorService::Critical, message);
        break;
    }
}
} // namespace

// Runs in one of two modes. With --check-config it prints its findings and exits with 0 (none), 1
// (problems) or 2 (no file named), and no service is created. Otherwise it turns the arguments
// into MonitorService::Options, exits with 1 on a bad one, and runs the event loop until the
// service has stopped.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Human text in the locale's language; the journal's records, the
    // metrics and the control protocol stay as they are.
    Translations::install(&app);
    QCoreApplication::setApplicationName(QStringLiteral("tarvelle-monitord"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TARVELLE_VERSION));
    qInstallMessageHandler(journalMessage);
    // The ping step's per-tick chatter would fill the journal; QT_LOGGING_RULES
    // still turns it back on.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));

    // The option texts below are translated as they are built, so the translator has to be
    // installed before this point.
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QCoreApplication::translate("main", "Feeds the Tarvelle USB watchdog board without a "
                                            "desktop: the service of Tarvelle Monitor."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption configOption(
        QStringLiteral("config"),
        QCoreApplication::translate("main", "Read the settings from this INI file instead of "
                                            "the user's own settings."),
        QStringLiteral("FILE"));
    parser.addOption(configOption);
    // The parser doesn't compare the value with the three words; that happens after parsing. The
    // default makes an absent option read as "none", so it passes the same comparison.
    const QCommandLineOption controlOption(
        QStringLiteral("control"),
        QCoreApplication::translate(
            "main", "Serve the control endpoint as the system's service (\"system\": under "
                    "$RUNTIME_DIRECTORY or /run/tarvelle-monitor) or as this user's (\"user\": "
                    "under $XDG_RUNTIME_DIR/tarvelle-monitor), or not at all (\"none\", the "
                    "default; on Windows the service started by the service manager serves "
                    "the system pipe unless told otherwise)."),
        QStringLiteral("system|user|none"), QStringLiteral("none"));
    parser.addOption(controlOption);
#ifdef Q_OS_WIN
    // These have to be registered before process(), which ends the program on an option it doesn't
    // know.
    WindowsService::addOptions(parser);
#endif
    const QCommandLineOption metricsOption(
        QStringLiteral("metrics-dir"),
        QCoreApplication::translate("main", "Keep the metrics for node_exporter's textfile "
                                            "collector in this folder (over Metrics_dir)."),
        QStringLiteral("DIR"));
    parser.addOption(metricsOption);
    const QCommandLineOption intervalOption(
        QStringLiteral("heartbeat-interval"),
        QCoreApplication::translate("main", "Send a heartbeat every this many milliseconds, %1 "
                                            "to %2 (default %2). A shorter interval only feeds "
                                            "the board more often: for tests and diagnostics.")
            .arg(MonitorService::minTickMs)
            .arg(MonitorService::maxTickMs),
        QStringLiteral("ms"), QString::number(MonitorService::maxTickMs));
    parser.addOption(intervalOption);
    const QCommandLineOption checkOption(
        QStringLiteral("check-config"),
        QCoreApplication::translate("main", "Check the configuration file (the one --config "
                                            "names, or the FILE given after it) without "
                                            "starting: every problem on a line of its own, "
                                            "exit status 1 if there is any."));
    parser.addOption(checkOption);
    // This only adds FILE to the help text. The parser accepts positional arguments in any number,
    // so the code below has to turn away a stray one itself.
    parser.addPositionalArgument(
        QStringLiteral("FILE"),
        QCoreApplication::translate("main", "With --check-config: the file to check."),
        QStringLiteral("[FILE]"));
    // Answers --help and --version and reports malformed options by exiting on the spot; nothing
    // below runs in those cases.
    parser.process(app);

    if (parser.isSet(checkOption)) {
        // --check-config takes no value of its own, so a name after it arrives as a positional
        // argument and wins over --config: "--config a.ini --check-config b.ini" checks b.ini.
        QString file = parser.value(configOption);
        if (!parser.positionalArguments().isEmpty())
            file = parser.positionalArguments().constFirst();
        if (file.isEmpty()) {
            std::fprintf(stderr, "%s\n",
                         qUtf8Printable(QCoreApplication::translate(
                             "main", "--check-config needs a file, after it or in --config")));
            return 2;
        }
        const QStringList problems = ConfigCheck(file).problems();
        for (const QString &problem : problems)
            std::printf("%s\n", qUtf8Printable(problem));
        if (problems.isEmpty())
            std::printf(
                "%s\n",
                qUtf8Printable(
                    QCoreApplication::translate("main", "%1: no problems found").arg(file)));
        return problems.isEmpty() ? 0 : 1;
    }
    // Without this, "tarvelle-monitord my.ini" would start on the user's settings as if my.ini had
    // not been given.
    if (!parser.positionalArguments().isEmpty()) {
        MonitorService::writeLine(
            MonitorService::Error,
            QCoreApplication::translate("main", "Only --check-config takes a file: %1")
                .arg(parser.positionalArguments().join(QLatin1Char(' '))));
        return 1;
    }

    const QString control = parser.value(controlOption);
    // Control starts as None, so "none" needs no branch of its own. The comparison is
    // case-sensitive: "System" is refused.
    MonitorService::Options options;
    if (control == QLatin1String("system")) {
        options.control = MonitorService::Control::System;
    } else if (control == QLatin1String("user")) {
        options.control = MonitorService::Control::User;
    } else if (control != QLatin1String("none")) {
        MonitorService::writeLine(
            MonitorService::Error,
            QCoreApplication::translate("main", "--control takes system, user or none, not %1")
                .arg(control));
        return 1;
    }
    bool isNumber = false;
    const QString interval = parser.value(intervalOption);
    // toInt leaves isNumber false for text such as "3s" or "2.5". Both bounds are allowed: 100 and
    // 3000 pass, 99 and 3001 don't. The service's constructor would silently clamp such a value;
    // here the user is told instead.
    options.tickMs = interval.toInt(&isNumber);
    if (!isNumber || options.tickMs < MonitorService::minTickMs ||
        options.tickMs > MonitorService::maxTickMs) {
        MonitorService::writeLine(
            MonitorService::Error,
            QCoreApplication::translate("main",
                                        "--heartbeat-interval takes %1 to %2 milliseconds, not %3")
                .arg(MonitorService::minTickMs)
                .arg(MonitorService::maxTickMs)
                .arg(interval));
        return 1;
    }
    // Left empty without --config, which the service takes to mean the user's settings.
    if (parser.isSet(configOption))
        options.configFile = QFileInfo(parser.value(configOption)).absoluteFilePath();
    // Empty when STATE_DIRECTORY is unset; MonitorService::journalFolder then falls back to the
    // platform's state folder.
    options.journalFolder = MonitorService::stateDirectory();
    if (parser.isSet(metricsOption))
        options.metricsFolder = QFileInfo(parser.value(metricsOption)).absoluteFilePath();
#ifdef Q_OS_WIN
    return WindowsService::exec(app, parser, options);
#endif

    MonitorService service(options);
    // Connected before start(), so that the end of the orderly stop reaches the application. The
    // code finished carries, 0 from finishStop, becomes the result of exec() and the exit status.
    QObject::connect(&service, &MonitorService::finished, &app, &QCoreApplication::exit);
    service.start();
    return app.exec();
}
