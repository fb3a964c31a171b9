#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

class QThread;

// Writes what the file systems hold back to the disks before the board may
// reset the computer: on a thread of its own, since sync() can take many
// seconds and the heartbeat's path must never wait. finished() says how long
// it took; stillRunning() once, when it has not ended after stillRunningMs.
class DiskSync : public QObject
{
    Q_OBJECT

public:
    static constexpr int stillRunningMs = 10000;

    explicit DiskSync(std::function<void()> sync, QObject *parent = nullptr);
    // A sync still running is left to end on its own.
    ~DiskSync() override;

    // Nothing when one runs already.
    void start();
    bool isRunning() const { return thread != nullptr; }

signals:
    void finished(qint64 elapsedMs);
    void stillRunning(qint64 elapsedMs);

private:
    std::function<void()> sync;
    QThread *thread = nullptr;
    QElapsedTimer clock;
    QTimer slow;
};
