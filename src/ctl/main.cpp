// tarvelle-monitorctl: asks the program that feeds the Tarvelle board
// (tarvelle-monitord or the tray program) for its state, or sends it a
// command, through its control endpoint.

#include "core/locale/translations.h"
#include "ctl/monitorctl.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#if !defined(Q_OS_UNIX)
#include <QDir>
#include <QProcess>
#endif

#include <cstdio>
#include <cstring>
#include <vector>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

namespace
{
// doctor and pin are the helper's: the arguments go to it as they are, and
// its exit code is the command's. Beside this program in a build, in the
// package's libexec folder once installed.
int runHelper(int argc, char *argv[])
{
#if defined(Q_OS_UNIX)
    const QString name = QStringLiteral("tarvelle-monitor-doctor");
    QString helper = QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
    // Tests for an executable file, not just an existing one, so a file that cannot be run does
    // not hide the installed helper.
    if (!QFileInfo(helper).isExecutable())
        helper = QStringLiteral(TARVELLE_LIBEXEC_DIR "/") + name;
    // Has to outlive the argument list below, which points into its buffer.
    const QByteArray path = QFile::encodeName(helper);
    // execv() wants pointers to non-const characters but does not change them, hence the cast.
    std::vector<char *> arguments{const_cast<char *>(path.constData())};
    // Starts at 1 because the helper's path has taken the place of argv[0]: "tarvelle-monitorctl
    // pin --yes" becomes the path, "pin" and "--yes".
    for (int i = 1; i < argc; ++i)
        arguments.push_back(argv[i]);
    // execv() finds the end of the list by this null pointer.
    arguments.push_back(nullptr);
    ::execv(path.constData(), arguments.data());
    // Reached only on failure, since a successful execv() replaces this process and does not
    // return.
    std::fprintf(stderr, "tarvelle-monitorctl: %s: %s\n", path.constData(), std::strerror(errno));
#else
    // No exec on Windows: the helper runs as a child, on this console.
    Q_UNUSED(argc)
    Q_UNUSED(argv)
    const QString helper =
        QCoreApplication::applicationDirPath() + QStringLiteral("/tarvelle-monitor-doctor.exe");
    if (QFileInfo::exists(helper)) {
        // The first argument is this program's own name and is left out. A negative code means
        // that the helper did not start or crashed; it is no exit code of its own and falls
        // through to the message.
        const int code = QProcess::execute(helper, QCoreApplication::arguments().mid(1));
        if (code >= 0)
            return code;
    }
    std::fprintf(stderr, "tarvelle-monitorctl: %s could not be started\n",
                 QFile::encodeName(QDir::toNativeSeparators(helper)).constData());
#endif
    // 3 is none of the results doctor gives for its findings, 0 to 2, so a missing helper is not
    // read as a finding.
    return 3;
}
} // namespace

// Settles doctor and pin first by handing them to the helper. For other commands it turns the
// command line into an Invocation, has MonitorCtl::check() judge it and then runs it in the event
// loop, whose return value is the exit code.
int main(int argc, char *argv[])
{
    // Comes before the helper is looked for, because applicationDirPath() needs the application
    // object.
    QCoreApplication app(argc, argv);
    // Messages in the user's language; --json and check's line stay English
    // for the programs that read them.
    Translations::install(&app);
    QCoreApplication::setApplicationName(QStringLiteral("tarvelle-monitorctl"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TARVELLE_VERSION));

    // Before the parser, which knows none of their options.
    for (int i = 1; i < argc; ++i) {
        // Options before the command are passed over, so "--json doctor" still reaches the helper.
        if (argv[i][0] == '-')
            continue;
        if (std::strcmp(argv[i], "doctor") == 0 || std::strcmp(argv[i], "pin") == 0)
            return runHelper(argc, argv);
        // Only the first word can be the command: "app kick doctor" stops at "app" and is handled
        // here, with doctor as an application's name.
        break;
    }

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
        "  check-set NAME KEY=VALUE...  stores a check's keys (Kind=file Path=...) whole\n"
        "  check-remove NAME        removes a check from the owner's settings\n"
        "  check-test NAME [KEY=VALUE...]  runs a check once (or the one given), counting\n"
        "                           toward no verdict\n"
        "  events [-n N] [--follow] the journal's last N lines (10), then new ones\n"
        "  period N                 the watchdog period, 1 to 9 minutes\n"
        "  pulse 3|4 reset|power    sets a channel and releases it after the width\n"
        "  set 3|4, release 3|4     sets or releases a channel\n"
        "  test 1|2                 the board's self test: 1 reset, 2 power\n"
        "  pause, resume            pauses or resumes the board's timer\n"
        "  firmware                 the board's firmware version\n"
        "  reload                   the owner reads its settings again\n"
        "  app kick NAME [--note TEXT]           an application says it is alive\n"
        "  app register NAME TIMEOUT [report|withhold]\n"
        "  app extend NAME SECONDS, app fail NAME [REASON], app unregister NAME\n"
        "  app list                 the applications and their deadlines\n"
        "  app exec NAME [--timeout S] [--action A] -- COMMAND...\n"
        "                           runs COMMAND, kicking while it runs; passes its\n"
        "                           exit status on and fails NAME on a non-zero one\n"
        "  doctor [PORT] [--json]   what stands between the program and the board, with\n"
        "                           the fixes: 0 nothing, 1 a warning, 2 critical\n"
        "  pin [PORT] [--yes]       (root) a udev rule for the board: ModemManager leaves\n"
        "                           it alone, /dev/tarvelle-board names it; --remove\n\n"
        "Exit status: 0 done, 1 refused or failed, 2 usage error, 3 no owner answers;\n"
        "check: the codes above, and 3 for a usage error."));
    // parse() does not act on help and version by itself, so both options are kept and tested
    // further down.
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption jsonOption(
        QStringLiteral("json"),
        QCoreApplication::translate("MonitorCtl", "status: every field, as JSON."));
    // The default is text, so the conversion to a number below goes the same way whether or not
    // the option was given.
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
    const QCommandLineOption noteOption(
        QStringLiteral("note"),
        QCoreApplication::translate("MonitorCtl", "app kick: a short note, e.g. what was done."),
        QStringLiteral("TEXT"));
    const QCommandLineOption actionOption(
        QStringLiteral("action"),
        QCoreApplication::translate("MonitorCtl",
                                    "app exec: what a miss does, report (default) or withhold."),
        QStringLiteral("ACTION"), QStringLiteral("report"));
    parser.addOptions({jsonOption, countOption, followOption, endpointOption, timeoutOption,
                       noteOption, actionOption});
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QCoreApplication::translate("MonitorCtl", "What to do."),
                                 QStringLiteral("<command> [arguments]"));
    // Not process(): it ends a wrong command line with 1, which a monitoring
    // system reads as WARNING.
    const bool parsed = parser.parse(QCoreApplication::arguments());
    // showHelp() and showVersion() end the process themselves. They come before the checks, so
    // help is shown even when no command was given.
    if (parsed && parser.isSet(helpOption))
        parser.showHelp(0);
    if (parsed && parser.isSet(versionOption))
        parser.showVersion();

    // Filled in even when parsing failed, because the exit code for an error depends on whether
    // the command was check.
    MonitorCtl::Invocation invocation;
    QStringList positional = parser.positionalArguments();
    if (!positional.isEmpty())
        invocation.command = positional.takeFirst();
    // What is left after the command's name, so arguments.at(0) is the first word after it.
    invocation.arguments = positional;
    invocation.json = parser.isSet(jsonOption);
    invocation.follow = parser.isSet(followOption);
    invocation.endpoints = parser.values(endpointOption);
    // The flag tells text that is no number from a real 0; both are refused below.
    bool countOk = false;
    invocation.count = parser.value(countOption).toInt(&countOk);
    bool timeoutOk = false;
    // Fractions are allowed: 0.5 seconds become 500 ms.
    const double seconds = parser.value(timeoutOption).toDouble(&timeoutOk);
    invocation.timeoutMs = int(seconds * 1000);
    // Stays null when the option is absent, and app kick then sends no note field.
    if (parser.isSet(noteOption))
        invocation.note = parser.value(noteOption);
    invocation.action = parser.value(actionOption);
    // For app exec, --timeout is the application's: the owner's answer is
    // waited for as long as ever.
    if (invocation.command == QLatin1String("app") &&
        invocation.arguments.value(0) == QLatin1String("exec")) {
        // isSet() tells a given --timeout from the option's default of 5, which is meant for
        // answers: "app exec" without it gets 60 seconds for the application. A fraction is cut
        // off here, so 90.5 gives 90.
        invocation.appTimeoutS = parser.isSet(timeoutOption) ? int(seconds) : 60;
        invocation.timeoutMs = 5000;
    }

    // The first error found is the one shown: a failed parse, then the two numbers, then the
    // command itself.
    QString error;
    if (!parsed)
        error = parser.errorText();
    else if (!countOk || invocation.count < 1)
        error = QCoreApplication::translate("MonitorCtl", "-n takes a number of lines, 1 or more");
    else if (!timeoutOk || seconds <= 0 || seconds > 3600)
        error = QCoreApplication::translate("MonitorCtl", "--timeout takes a number of seconds");
    // check() runs only when there is no error so far, so it does not overwrite an earlier
    // message. The code in MonitorCtl relies on it having passed.
    if (!error.isEmpty() || !MonitorCtl::check(invocation, &error)) {
        std::fprintf(stderr, "tarvelle-monitorctl: %s\nTry tarvelle-monitorctl --help.\n",
                     error.toLocal8Bit().constData());
        // A monitoring system reads any trouble of a check as UNKNOWN.
        return invocation.command == QLatin1String("check") ? MonitorCtl::NoOwner
                                                            : MonitorCtl::Usage;
    }

    // On the stack until exec() returns, so it outlives the signals it handles.
    MonitorCtl ctl(invocation);
    // The code that finished() carries goes straight to exit(). The connection is queued because
    // start() may finish at once, for instance with no owner, and an exit() before exec() would be
    // lost.
    QObject::connect(&ctl, &MonitorCtl::finished, &app, &QCoreApplication::exit,
                     Qt::QueuedConnection);
    ctl.start();
    return app.exec();
}
