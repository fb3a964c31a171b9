/*
 * Runs a child program with its standard streams on /dev/null and reports its end through
 * finished(). start() spawns it and sets up one of two triggers, a notifier on a pidfd or a timer;
 * both lead to reap(), which collects the exit status and emits the signal, so the event loop must
 * run. The methods share pid, which is above 0 from a successful spawn until the child is reaped.
 */
#include "core/platform/spawnedprocess.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char **environ;

SpawnedProcess::SpawnedProcess(QObject *parent) : QObject(parent) {}

SpawnedProcess::~SpawnedProcess()
{
    // The kill comes first so that the blocking wait is short; the wait then keeps the child from
    // staying a zombie. finished() is not emitted on this path.
    if (pid > 0) {
        ::kill(pid_t(pid), SIGKILL);
        int status = 0;
        while (::waitpid(pid_t(pid), &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (pidfd >= 0)
        ::close(pidfd);
}

bool SpawnedProcess::start(const QString &program, const QStringList &arguments)
{
    if (pid > 0)
        return false;
    const QByteArray name = QFile::encodeName(program);
    QList<QByteArray> encoded;
    for (const QString &argument : arguments)
        encoded << argument.toLocal8Bit();
    // argv holds pointers into name and encoded, so both must stay alive and unchanged until the
    // spawn has returned.
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(name.constData()));
    for (const QByteArray &argument : qAsConst(encoded))
        argv.push_back(const_cast<char *>(argument.constData()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    // The program starts as from a shell: no signal blocked (the service
    // blocks the ones it reads through its signal watcher), and the ones Qt
    // or the caller ignore back at their defaults.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t child = -1;
    // posix_spawnp() returns its error number instead of setting errno, and searches PATH when the
    // name has no slash.
    const int failed =
        posix_spawnp(&child, name.constData(), &files, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    if (failed != 0)
        return false;
    pid = child;

    // A pidfd turns readable when the program ends. Without one (a kernel
    // before 5.3) its end is looked for now and then.
    pidfd = int(::syscall(SYS_pidfd_open, child, 0));
    if (pidfd >= 0) {
        ::fcntl(pidfd, F_SETFD, FD_CLOEXEC);
        exitNotifier = new QSocketNotifier(pidfd, QSocketNotifier::Read, this);
        connect(exitNotifier, &QSocketNotifier::activated, this, &SpawnedProcess::reap);
    } else {
        exitPoll = new QTimer(this);
        connect(exitPoll, &QTimer::timeout, this, &SpawnedProcess::reap);
        exitPoll->start(20);
    }
    return true;
}

bool SpawnedProcess::isRunning() const
{
    return pid > 0;
}

void SpawnedProcess::kill()
{
    // pid stays set until reap() has collected the child, so isRunning() is still true right after
    // this call.
    if (pid > 0)
        ::kill(pid_t(pid), SIGKILL);
}

void SpawnedProcess::reap()
{
    if (pid <= 0)
        return;
    int status = 0;
    pid_t reaped = -1;
    do {
        reaped = ::waitpid(pid_t(pid), &status, WNOHANG);
    } while (reaped < 0 && errno == EINTR);
    if (reaped == 0)
        return; // not yet: the fallback's poll comes again
    // State is settled before the signal, so a slot already sees isRunning() as false. The
    // notifier must go off because a pidfd stays readable after the exit and would fire again and
    // again.
    pid = -1;
    if (exitNotifier)
        exitNotifier->setEnabled(false);
    if (exitPoll)
        exitPoll->stop();
    // An exit with code 3 gives finished(3, true); death by a signal, or a failed waitpid(), gives
    // finished(-1, false).
    const bool normal = reaped > 0 && WIFEXITED(status);
    emit finished(normal ? WEXITSTATUS(status) : -1, normal);
}
