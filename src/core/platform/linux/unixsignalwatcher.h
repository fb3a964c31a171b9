#pragma once

#include <QObject>

#include <atomic>
#include <csignal>

class QSocketNotifier;

// Turns SIGTERM and SIGINT into terminateRequested() and SIGHUP into
// reloadRequested(), delivered by the event loop. The handler itself only
// writes the signal's number to a socket pair that a QSocketNotifier reads,
// so no Qt code ever runs inside it.
//
// Signal dispositions belong to the whole process, so one watcher at a time
// can be active; while it lives it owns the handlers and puts the earlier
// ones back when destroyed. A second watcher made meanwhile stays inactive.
class UnixSignalWatcher : public QObject
{
    Q_OBJECT

public:
    explicit UnixSignalWatcher(QObject *parent = nullptr);
    ~UnixSignalWatcher() override;

    bool isActive() const { return readFd >= 0; }

signals:
    void terminateRequested(int signalNumber);
    void reloadRequested();

private:
    static void handleSignal(int signalNumber);
    void readSignals();

    static constexpr int watchedSignals[] = {SIGTERM, SIGINT, SIGHUP};
    static constexpr int watchedCount = int(sizeof(watchedSignals) / sizeof(watchedSignals[0]));

    // The one piece of process-wide state, because a signal handler can reach
    // nothing else: the write end of the active watcher's socket pair, -1
    // when none is active. Set and cleared by that watcher's lifetime.
    static std::atomic<int> handlerWriteFd;
    static_assert(std::atomic<int>::is_always_lock_free, "the handler needs a lock-free fd");

    int readFd = -1;
    int writeFd = -1;
    QSocketNotifier *notifier = nullptr;
    struct sigaction previousActions[watchedCount] = {};
};
