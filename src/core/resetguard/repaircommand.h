#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QMetaType>
#include <QObject>
#include <QStringList>
#include <QTimer>

class QProcess;

// The repair the user names, run when checks start failing and before
// heartbeats are withheld: restarting the network, say. It is an argument
// list, started directly, never through a shell, so nothing in it is
// expanded or interpreted. It runs without ever blocking the calling thread;
// finished() reports once, when the program ends or its time limit passes
// (it is then terminated, and killed two seconds later if still there).
class RepairCommand : public QObject
{
    Q_OBJECT

public:
    static constexpr int killGraceMs = 2000;
    static constexpr int tailBytes = 2000; // output kept
    static constexpr int tailLines = 5;    // of it, for the journal

    enum class Ending { Exited, Crashed, TimedOut, FailedToStart };
    Q_ENUM(Ending)

    struct Result {
        Ending ending = Ending::FailedToStart;
        int exitCode = -1; // when Exited
        qint64 elapsedMs = 0;
        QString error;      // when FailedToStart: the system's reason
        QString outputTail; // its last lines, output and errors mixed
    };

    explicit RepairCommand(QObject *parent = nullptr);
    // Only at teardown: a program still running is killed and reaped here.
    ~RepairCommand() override;

    // The stored form: a list of one is a command line split at white space,
    // double quotes keeping words together (QProcess::splitCommand); a longer
    // list is the program and its arguments as they are, each trimmed. The
    // program must be named (not empty) and must not look like an option
    // (leading '-'). False with problem set otherwise.
    static bool parse(const QStringList &stored, QString *program, QStringList *arguments,
                      QString *problem = nullptr);
    // Replaces the command; an empty list means none. False (and no
    // command) when parse() refuses it. Applies from the next start().
    bool setCommand(const QStringList &stored, QString *problem = nullptr);
    bool hasCommand() const { return !program.isEmpty(); }
    // The program and its arguments as one line, for people.
    QString commandText() const;

    void setTimeLimitMs(int ms);
    int timeLimitMs() const { return limitMs; }

    // Starts the command and returns at once. False, and nothing started,
    // when there is no command or the last run's program is still there.
    bool start();
    // From start() until the program has gone (also past its time limit).
    bool isRunning() const;

    // "exited with 0 after 2 s", "was stopped at its time limit of 60 s",
    // "could not be started: No such file or directory", then the output
    // tail's last lines after "; output: ", joined by " / ".
    static QString describe(const Result &result);

signals:
    void finished(const RepairCommand::Result &result);

private:
    void readOutput();
    void report(Ending ending, int exitCode);
    QString tailText() const;

    QString program;
    QStringList arguments;
    int limitMs = 60000;
    QProcess *process = nullptr;
    QTimer deadline;
    QTimer killTimer;
    QElapsedTimer clock;
    QByteArray output;
    bool reported = true;
};

Q_DECLARE_METATYPE(RepairCommand::Result)
