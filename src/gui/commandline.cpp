#include "gui/commandline.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace
{
// Our own help and version options rather than QCommandLineParser's, which
// add --help-all for Qt options this program does not document.
QCommandLineOption helpOption()
{
    return QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                              QCoreApplication::translate("CommandLine", "Show this help."));
}

QCommandLineOption versionOption()
{
    return QCommandLineOption({QStringLiteral("v"), QStringLiteral("version")},
                              QCoreApplication::translate("CommandLine", "Show the version."));
}

QCommandLineOption minimizedOption()
{
    return QCommandLineOption(QStringLiteral("minimized"),
                              QCoreApplication::translate(
                                  "CommandLine", "Start with the window hidden in the system tray "
                                                 "(shown anyway when there is no tray)."));
}

// The options QApplication takes for itself, with or without a value. They
// are known before the GUI exists, so that a wrong option is told from them
// without a display; QApplication removes them before the second reading.
void addQtOptions(QCommandLineParser &parser)
{
    const auto add = [&parser](const char *name, bool takesValue) {
        QCommandLineOption option(QString::fromLatin1(name));
        if (takesValue)
            option.setValueName(QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    };
    for (const char *name :
         {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
          "qwindowtitle", "qwindowicon", "geometry", "title", "icon", "display", "name", "session",
          "style", "stylesheet", "qmljsdebugger"})
        add(name, true);
    for (const char *name : {"reverse", "testability", "nograb", "dograb", "sync", "widgetcount"})
        add(name, false);
}

void setUp(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QCoreApplication::translate(
        "CommandLine", "Heartbeat source for the Tarvelle USB watchdog board."));
    // Qt's own options have one dash: "-style" is not "-s -t -y -l -e".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(helpOption());
    parser.addOption(versionOption());
    parser.addOption(minimizedOption());
    addQtOptions(parser);
}

QString versionText()
{
    return QStringLiteral("tarvelle-monitor %1\n").arg(QCoreApplication::applicationVersion());
}
} // namespace

CommandLine::Result CommandLine::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    setUp(parser);
    const bool parsed = parser.parse(arguments);
    output_.clear();
    errorOutput_.clear();
    minimized_ = false;

    // Help and version answer even beside a wrong option: asking for help is
    // what one does after a wrong option.
    if (parser.isSet(helpOption())) {
        output_ = parser.helpText();
        exitCode_ = 0;
        return Result::Exit;
    }
    if (parser.isSet(versionOption())) {
        output_ = versionText();
        exitCode_ = 0;
        return Result::Exit;
    }
    QString error;
    if (!parsed)
        error = parser.errorText();
    else if (!parser.positionalArguments().isEmpty())
        error = QCoreApplication::translate("CommandLine", "Unexpected argument '%1'.")
                    .arg(parser.positionalArguments().constFirst());
    if (!error.isEmpty()) {
        errorOutput_ =
            QStringLiteral("tarvelle-monitor: %1\n%2\n")
                .arg(error,
                     QCoreApplication::translate("CommandLine", "Try 'tarvelle-monitor --help'."));
        exitCode_ = 2;
        return Result::Exit;
    }
    minimized_ = parser.isSet(minimizedOption());
    exitCode_ = 0;
    return Result::Run;
}

bool CommandLine::showWindowAtStart(bool systemTrayAvailable) const
{
    return !(minimized_ && systemTrayAvailable);
}

std::optional<int> CommandLine::answerWithoutGui(int argc, char *argv[])
{
    // A core application is enough for the parser, and needs no display.
    QCoreApplication app(argc, argv);
    CommandLine commandLine;
    if (commandLine.parse(app.arguments()) == Result::Run)
        return std::nullopt;
    commandLine.print();
    return commandLine.exitCode();
}

void CommandLine::print() const
{
    if (!output_.isEmpty()) {
        std::fputs(output_.toLocal8Bit().constData(), stdout);
        std::fflush(stdout);
    }
    if (!errorOutput_.isEmpty()) {
        std::fputs(errorOutput_.toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
    }
}
