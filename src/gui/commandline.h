#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The tray program's command line: --help, --version and --minimized.
class CommandLine
{
public:
    enum class Result {
        Run,  // go on and start the program
        Exit, // print output() and errorOutput(), then end with exitCode()
    };

    // Reads the arguments, program name first (QCoreApplication::arguments()).
    Result parse(const QStringList &arguments);

    // For Result::Exit: 0 after --help or --version, 2 after a usage error.
    int exitCode() const { return exitCode_; }
    // Text for standard output (help, version) and for standard error.
    QString output() const { return output_; }
    QString errorOutput() const { return errorOutput_; }

    bool minimized() const { return minimized_; }

    // Without a tray the window is shown even when asked to start minimised:
    // hidden, there would be no way to bring it back.
    bool showWindowAtStart(bool systemTrayAvailable) const;

    // main()'s first step, before the GUI exists, so that --help, --version
    // and a wrong option answer the same with or without a display. Returns
    // the exit code when the program is to end, nothing when it is to run.
    // QApplication's own options are known here and passed on to it.
    static std::optional<int> answerWithoutGui(int argc, char *argv[]);

    // Writes output() and errorOutput() to the standard streams.
    void print() const;

private:
    QString output_;
    QString errorOutput_;
    int exitCode_ = 0;
    bool minimized_ = false;
};
