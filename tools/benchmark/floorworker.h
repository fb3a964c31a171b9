#pragma once

#include <QString>
#include <QThread>

#include <condition_variable>
#include <mutex>

// The serial worker of the floor reference, built the way the programs'
// worker is: a thread of its own that owns the port, sleeps on a condition
// variable until a request comes, does blocking I/O on the port unlocked,
// ends each reply with the 10 ms quiet gap, and tells the main thread once
// per request that it is done. Nothing else of the programs is in it.
class FloorWorker : public QThread
{
public:
    explicit FloorWorker(const QString &portName, QObject *parent = nullptr);
    ~FloorWorker() override;

    // A heartbeat request. The period goes out once, as the thread starts.
    void submit();

protected:
    void run() override;

private:
    const QString portName;
    std::mutex lock;
    std::condition_variable wakeUp;
    int pending = 0;
    bool stopping = false;
};
