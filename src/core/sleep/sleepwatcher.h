#pragma once

#include <QObject>
#include <QString>

// Tells when the computer is about to sleep and when it has woken, so the
// board's timer can be paused first: a board left counting through a sleep
// resets the machine as it wakes. Each platform has its own watcher
// (Platform::createSleepWatcher).
class SleepWatcher : public QObject
{
    Q_OBJECT

public:
    // The longest the watcher holds the computer back from sleeping.
    static constexpr int maxSleepDelayMs = 2000;

    explicit SleepWatcher(QObject *parent = nullptr);

    // True while sleep is watched and can be held back for the pause.
    virtual bool isAvailable() const = 0;
    // One line for the journal when sleep cannot be watched; empty otherwise,
    // also while the watcher is still finding out.
    virtual QString unavailableReason() const = 0;

    // The pause is out: the computer may sleep now. Harmless when it is not
    // about to sleep, or has been allowed already.
    virtual void allowSleep() = 0;

signals:
    // Sleep is close: pause the board, then call allowSleep(). The watcher
    // allows it by itself after maxSleepDelayMs at most.
    void aboutToSleep();
    void wokeUp();
    // The system begins to shut down or reboot (start), or called it off.
    void shutdownComing(bool start);
    // isAvailable() or unavailableReason() changed. Always emitted from the
    // event loop, never from the constructor, so it is seen when connected
    // right after create().
    void availabilityChanged();
};
