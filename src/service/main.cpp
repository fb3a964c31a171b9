// tarvelle-monitord: Tarvelle Monitor without a desktop, for systemd or the
// Windows service manager.

#include "monitorservice.h"
#ifdef Q_OS_WIN
#include "windowsservice.h"
#endif

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>

namespace
{
// Qt's own messages go to journald with the priority they deserve.
void journalMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
{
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
    case QtFatalMsg:
        MonitorService::writeLine(MonitorService::Critical, message);
        break;
    }
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvelle-monitord"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TARVELLE_VERSION));
    qInstallMessageHandler(journalMessage);
    // The ping step's per-tick chatter would fill the journal; QT_LOGGING_RULES
    // still turns it back on.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));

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
#ifdef Q_OS_WIN
    WindowsService::addOptions(parser);
#endif
    const QCommandLineOption metricsOption(
        QStringLiteral("metrics-dir"),
        QCoreApplication::translate("main", "Keep the metrics for node_exporter's textfile "
                                            "collector in this folder (over Metrics_dir)."),
        QStringLiteral("DIR"));
    parser.addOption(metricsOption);
    parser.process(app);

    MonitorService::Options options;
    if (parser.isSet(configOption))
        options.configFile = QFileInfo(parser.value(configOption)).absoluteFilePath();
    options.journalFolder = MonitorService::stateDirectory();
    if (parser.isSet(metricsOption))
        options.metricsFolder = QFileInfo(parser.value(metricsOption)).absoluteFilePath();
#ifdef Q_OS_WIN
    return WindowsService::exec(app, parser, options);
#endif

    MonitorService service(options);
    QObject::connect(&service, &MonitorService::finished, &app, &QCoreApplication::exit);
    service.start();
    return app.exec();
}
