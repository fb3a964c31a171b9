#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

// Writes what the file systems hold back to the disks before the board may
// reset the computer: on a thread of its own, since sync() can take many
// seconds and the heartbeat's path must never wait. finished() says how long
// it took (seen within pollMs of its end); stillRunning() once, when it has
// not ended after stillRunningMs.
class DiskSync : public QObject
{
    Q_OBJECT

public:
    static constexpr int stillRunningMs = 10000;
    static constexpr int pollMs = 100;

    explicit DiskSync(std::function<void()> sync, QObject *parent = nullptr);
    // A sync still running is left to end on its own.
    ~DiskSync() override;

    // Nothing when one runs already.
    void start();
    bool isRunning() const { return done != nullptr; }

signals:
    void finished(qint64 elapsedMs);
    void stillRunning(qint64 elapsedMs);

private:
    void checkDone();

    std::function<void()> sync;
    // Set by the sync's own thread when it is done; shared, since the
    // thread may outlive this object.
    std::shared_ptr<std::atomic<bool>> done;
    QElapsedTimer clock;
    QTimer slow;
    QTimer poll;
};
