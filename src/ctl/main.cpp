// tarvelle-monitorctl: asks the program that feeds the Tarvelle board
// (tarvelle-monitord or the tray program) for its state, or sends it a
// command, through its control endpoint.

#include "core/locale/translations.h"
#include "ctl/monitorctl.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Messages in the user's language; --json and check's line stay English
    // for the programs that read them.
    Translations::install(&app);
    QCoreApplication::setApplicationName(QStringLiteral("tarvelle-monitorctl"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TARVELLE_VERSION));

    QCommandLineParser parser;
    //: Keep the command column (up to the 27th character of each line)
    //: as it is: the shell's completion reads the commands from it.
    parser.setApplicationDescription(QCoreApplication::translate(
        "MonitorCtl",
        "Shows the state of the program that feeds the Tarvelle watchdog board, or sends it a "
        "command.\n\n"
        "Commands:\n"
        "  status [--json]          the link state, as the status line shows it\n"
        "  check                    monitoring-plugin check: 0 OK, 1 WARNING, 2 CRITICAL,\n"
        "                           3 UNKNOWN; names the failing checks\n"
        "  checks [NAME]            each check (or one): kind, action, verdict, since when,\n"
        "                           evidence\n"
        "  events [-n N] [--follow] the journal's last N lines (10), then new ones\n"
        "  period N                 the watchdog period, 1 to 9 minutes\n"
        "  pulse 3|4 reset|power    sets a channel and releases it after the width\n"
        "  set 3|4, release 3|4     sets or releases a channel\n"
        "  test 1|2                 the board's self test: 1 reset, 2 power\n"
        "  pause, resume            pauses or resumes the board's timer\n"
        "  firmware                 the board's firmware version\n"
        "  reload                   the owner reads its settings again\n\n"
        "Exit status: 0 done, 1 refused or failed, 2 usage error, 3 no owner answers;\n"
        "check: the codes above, and 3 for a usage error."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption jsonOption(
        QStringLiteral("json"),
        QCoreApplication::translate("MonitorCtl", "status: every field, as JSON."));
    const QCommandLineOption countOption(
        QStringList{QStringLiteral("n"), QStringLiteral("lines")},
        QCoreApplication::translate("MonitorCtl", "events: how many lines."), QStringLiteral("N"),
        QStringLiteral("10"));
    const QCommandLineOption followOption(
        QStringList{QStringLiteral("f"), QStringLiteral("follow")},
        QCoreApplication::translate("MonitorCtl",
                                    "events: go on printing new events until the owner stops."));
    const QCommandLineOption endpointOption(
        QStringLiteral("endpoint"),
        QCoreApplication::translate(
            "MonitorCtl",
            "Ask the owner at this socket (or pipe) instead of the system's, then the "
            "user's; may be given more than once."),
        QStringLiteral("PATH"));
    const QCommandLineOption timeoutOption(
        QStringLiteral("timeout"),
        QCoreApplication::translate("MonitorCtl", "Seconds to wait for an answer (5)."),
        QStringLiteral("SECONDS"), QStringLiteral("5"));
    parser.addOptions({jsonOption, countOption, followOption, endpointOption, timeoutOption});
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QCoreApplication::translate("MonitorCtl", "What to do."),
                                 QStringLiteral("<command> [arguments]"));
    // Not process(): it ends a wrong command line with 1, which a monitoring
    // system reads as WARNING.
    const bool parsed = parser.parse(QCoreApplication::arguments());
    if (parsed && parser.isSet(helpOption))
        parser.showHelp(0);
    if (parsed && parser.isSet(versionOption))
        parser.showVersion();

    MonitorCtl::Invocation invocation;
    QStringList positional = parser.positionalArguments();
    if (!positional.isEmpty())
        invocation.command = positional.takeFirst();
    invocation.arguments = positional;
    invocation.json = parser.isSet(jsonOption);
    invocation.follow = parser.isSet(followOption);
    invocation.endpoints = parser.values(endpointOption);
    bool countOk = false;
    invocation.count = parser.value(countOption).toInt(&countOk);
    bool timeoutOk = false;
    const double seconds = parser.value(timeoutOption).toDouble(&timeoutOk);
    invocation.timeoutMs = int(seconds * 1000);

    QString error;
    if (!parsed)
        error = parser.errorText();
    else if (!countOk || invocation.count < 1)
        error = QCoreApplication::translate("MonitorCtl", "-n takes a number of lines, 1 or more");
    else if (!timeoutOk || seconds <= 0 || seconds > 3600)
        error = QCoreApplication::translate("MonitorCtl", "--timeout takes a number of seconds");
    if (!error.isEmpty() || !MonitorCtl::check(invocation, &error)) {
        std::fprintf(stderr, "tarvelle-monitorctl: %s\nTry tarvelle-monitorctl --help.\n",
                     error.toLocal8Bit().constData());
        // A monitoring system reads any trouble of a check as UNKNOWN.
        return invocation.command == QLatin1String("check") ? MonitorCtl::NoOwner
                                                            : MonitorCtl::Usage;
    }

    MonitorCtl ctl(invocation);
    QObject::connect(&ctl, &MonitorCtl::finished, &app, &QCoreApplication::exit,
                     Qt::QueuedConnection);
    ctl.start();
    return app.exec();
}
