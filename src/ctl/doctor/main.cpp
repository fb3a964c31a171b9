// tarvelle-monitor-doctor: what tarvelle-monitorctl runs for "doctor" and
// "pin", which need the serial port, the system bus and sysfs; the command
// line itself stays on QtCore and QtNetwork.

#include "core/doctor/portdoctor.h"
#include "core/platform/platform.h"
#if defined(Q_OS_UNIX)
#include "ctl/doctor/boardpin.h"
#endif

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>

namespace
{
// As check's: a usage error is UNKNOWN.
constexpr int usageExit = 3;

void printOut(const QString &text)
{
    // A finding may hold characters of any language; they are converted to the encoding of the
    // user's locale.
    std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

// Goes to stderr, so that a program reading --json from stdout does not meet a message there.
// Returning the code lets main() report and leave in one statement.
int usage(const QString &error)
{
    std::fprintf(stderr, "tarvelle-monitorctl: %s\nTry tarvelle-monitorctl --help.\n",
                 error.toLocal8Bit().constData());
    return usageExit;
}
} // namespace

// pin does its work in one blocking call and returns before the event loop is needed. doctor works
// with signals: it is started, the loop runs, and the finished() handler prints the findings and
// sets the exit code.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The helper speaks under the name of the command the user typed, not under its own.
    QCoreApplication::setApplicationName(QStringLiteral("tarvelle-monitorctl"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TARVELLE_VERSION));

    QCommandLineParser parser;
    const QCommandLineOption jsonOption(QStringLiteral("json"), QStringLiteral("As JSON."));
    const QCommandLineOption endpointOption(QStringLiteral("endpoint"),
                                            QStringLiteral("The owner's endpoint."),
                                            QStringLiteral("PATH"));
    const QCommandLineOption configOption(QStringLiteral("config"),
                                          QStringLiteral("The service's configuration file."),
                                          QStringLiteral("FILE"));
    const QCommandLineOption rulesOption(QStringLiteral("rules-folder"),
                                         QStringLiteral("pin: the udev rules folder."),
                                         QStringLiteral("FOLDER"));
    const QCommandLineOption removeOption(QStringLiteral("remove"),
                                          QStringLiteral("pin: removes the rule."));
    const QCommandLineOption yesOption(QStringLiteral("yes"),
                                       QStringLiteral("pin: points Port= at the link unasked."));
    const QCommandLineOption noReloadOption(QStringLiteral("no-reload"),
                                            QStringLiteral("pin: leaves udev alone."));
    parser.addOptions({jsonOption, endpointOption, configOption, rulesOption, removeOption,
                       yesOption, noReloadOption});
    // parse() hands an error back, where process() would end the program with 1, the code that
    // stands for a warning from doctor.
    if (!parser.parse(QCoreApplication::arguments()))
        return usage(parser.errorText());
    QStringList positional = parser.positionalArguments();
    const QString command = positional.isEmpty() ? QString() : positional.takeFirst();
    // The command has been taken off the list, so "pin /dev/ttyUSB0 extra" leaves two words and is
    // refused.
    if (positional.size() > 1)
        return usage(QStringLiteral("%1 takes one port at most").arg(command));
    // Empty when no port was given; BoardPin then looks for Port= in the configuration.
    const QString port = positional.value(0);

    if (command == QLatin1String("pin")) {
#if !defined(Q_OS_UNIX)
        // No udev to write a rule for.
        return usage(QStringLiteral("pin is not available on this system"));
#else
        // Starts from the defaults in BoardPin::Options. The two paths are overwritten only when
        // their option is given, as value() would return an empty string for an absent one.
        BoardPin::Options options;
        options.port = port;
        options.remove = parser.isSet(removeOption);
        options.yes = parser.isSet(yesOption);
        options.reloadUdev = !parser.isSet(noReloadOption);
        if (parser.isSet(rulesOption))
            options.rulesFolder = parser.value(rulesOption);
        if (parser.isSet(configOption))
            options.configFile = parser.value(configOption);
        return BoardPin(options).run();
#endif
    }
    // A call with no command ends up here as well, with an empty name in the message.
    if (command != QLatin1String("doctor"))
        return usage(QStringLiteral("no command is called \"%1\"").arg(command));

    // As with pin, what the user did not give keeps the default of Sources.
    PortDoctor::Sources sources;
    if (parser.isSet(endpointOption))
        sources.endpoints = parser.values(endpointOption);
    if (parser.isSet(configOption))
        sources.configFile = parser.value(configOption);
    // Lives on the stack of main() until exec() returns, so the handler below may hold it by
    // reference.
    PortDoctor doctor(Platform::system(), sources, port);
    const bool json = parser.isSet(jsonOption);
    // Queued, so that a finished() emitted from within start() waits for the event loop: an exit()
    // called before exec() would have no effect, and the program would go on running.
    QObject::connect(
        &doctor, &PortDoctor::finished, &app,
        [&] {
            const QVector<DoctorFinding> findings = doctor.findings();
            if (json) {
                QJsonArray list;
                for (const DoctorFinding &finding : findings)
                    list.append(finding.toJson());
                // The answer is one compact line with the port, the worst level and the findings;
                // the heading of the text form is left out, as it would break the JSON.
                const QJsonObject answer{
                    {QStringLiteral("port"), doctor.port()},
                    {QStringLiteral("level"), DoctorFinding::levelName(doctor.worst())},
                    {QStringLiteral("findings"), list}};
                printOut(QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact)));
            } else {
                printOut(doctor.port().isEmpty()
                             ? QStringLiteral("The path to the board:")
                             : QStringLiteral("The path to the board on %1:").arg(doctor.port()));
                for (const DoctorFinding &finding : findings)
                    printOut(finding.toText());
            }
            // The worst finding's number is the exit code, so the numbers of the levels are part
            // of the command's interface.
            QCoreApplication::exit(int(doctor.worst()));
        },
        Qt::QueuedConnection);
    doctor.start();
    return app.exec();
}
