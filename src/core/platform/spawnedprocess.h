#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QProcess;
class QSocketNotifier;
class QTimer;

// A short-lived helper program (ping), its output discarded, that reports its
// end through the event loop. On Linux it is started with posix_spawn, which
// does not copy the caller's page tables as QProcess's fork does: a fork on
// every tick cost a few milliseconds, most of it in copy-on-write faults the
// caller's threads (the GUI thread too) took afterwards. Its end is watched
// through a pidfd. Elsewhere QProcess does the work.
class SpawnedProcess : public QObject
{
    Q_OBJECT

public:
    explicit SpawnedProcess(QObject *parent = nullptr);
    // A program still running is killed and reaped here.
    ~SpawnedProcess() override;

    // Starts program, looked up on PATH, with stdin, stdout and stderr on the
    // null device. False when it could not be started (on Linux, known at
    // once); finished() then never follows. Where the start is only known
    // later, a failed one is reported as finished(-1, false).
    bool start(const QString &program, const QStringList &arguments);
    bool isRunning() const;
    // A signal only: finished() follows once the program has gone.
    void kill();

signals:
    // exitCode is meaningful only for a normal exit (not killed, not crashed).
    void finished(int exitCode, bool normalExit);

private:
    // Linux (linux/spawnedprocess.cpp): the child's id, its pidfd and the
    // watchers of its end.
    void reap();

    qint64 pid = -1;
    int pidfd = -1;
    QSocketNotifier *exitNotifier = nullptr;
    QTimer *exitPoll = nullptr;
    // Windows (windows/spawnedprocess.cpp): QProcess does the work.
    QProcess *process = nullptr;
};
