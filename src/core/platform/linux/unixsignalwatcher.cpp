/*
 * Carries Unix signals into the event loop as Qt signals. handleSignal() writes the signal's
 * number as one byte to a socket pair, the notifier sees the other end become readable, and
 * readSignals() drains it and emits. handlerWriteFd joins the static handler to the active
 * watcher, and claiming it decides which watcher that is.
 */
#include "core/platform/linux/unixsignalwatcher.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QtGlobal>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

std::atomic<int> UnixSignalWatcher::handlerWriteFd{-1};

UnixSignalWatcher::UnixSignalWatcher(QObject *parent) : QObject(parent)
{
    int fds[2];
    // Non-blocking matters at both ends: the handler must not stall on a full pair, and the read
    // loop ends when the pair is empty.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) != 0) {
        qWarning("Signals: no socket pair (%s); SIGTERM keeps its default action", strerror(errno));
        return;
    }
    int expected = -1;
    // The exchange succeeds only while the value is -1. A watcher that loses keeps readFd at -1,
    // so isActive() is false and its destructor leaves the handlers alone.
    if (!handlerWriteFd.compare_exchange_strong(expected, fds[1])) {
        qWarning("Signals: another watcher already handles SIGTERM, SIGINT and SIGHUP");
        ::close(fds[0]);
        ::close(fds[1]);
        return;
    }
    readFd = fds[0];
    writeFd = fds[1];
    notifier = new QSocketNotifier(readFd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &UnixSignalWatcher::readSignals);

    struct sigaction action = {};
    action.sa_handler = &UnixSignalWatcher::handleSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // The handlers go in last, once everything they lead to is ready.
    for (int i = 0; i < watchedCount; ++i)
        ::sigaction(watchedSignals[i], &action, &previousActions[i]);
}

UnixSignalWatcher::~UnixSignalWatcher()
{
    if (!isActive())
        return;
    // The old handlers return first, and the shared descriptor is cleared before the close, so
    // that the handler does not write to a closed or reused number.
    for (int i = 0; i < watchedCount; ++i)
        ::sigaction(watchedSignals[i], &previousActions[i], nullptr);
    handlerWriteFd.store(-1);
    delete notifier;
    ::close(readFd);
    ::close(writeFd);
}

// Async-signal-safe only: an atomic load and write(2), errno kept.
void UnixSignalWatcher::handleSignal(int signalNumber)
{
    // A signal can land between a failed call and the interrupted code's look at errno, which
    // write() may change.
    const int savedErrno = errno;
    const int fd = handlerWriteFd.load();
    if (fd >= 0) {
        const unsigned char number = static_cast<unsigned char>(signalNumber);
        // A full pair drops the byte: the signals still queued there say the same.
        [[maybe_unused]] const ssize_t written = ::write(fd, &number, 1);
    }
    errno = savedErrno;
}

void UnixSignalWatcher::readSignals()
{
    // A slot may delete the watcher, closing the pair under the loop.
    const QPointer<UnixSignalWatcher> alive(this);
    unsigned char numbers[64];
    ssize_t count;
    while ((count = ::read(readFd, numbers, sizeof(numbers))) > 0) {
        for (ssize_t i = 0; i < count; ++i) {
            if (numbers[i] == SIGHUP)
                emit reloadRequested();
            else
                emit terminateRequested(numbers[i]);
            if (!alive)
                return;
        }
    }
}
