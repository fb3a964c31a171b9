#include "core/resetguard/disksync.h"

#include <thread>

DiskSync::DiskSync(std::function<void()> sync, QObject *parent)
    : QObject(parent), sync(std::move(sync))
{
    slow.setSingleShot(true);
    slow.setInterval(stillRunningMs);
    connect(&slow, &QTimer::timeout, this, [this] { emit stillRunning(clock.elapsed()); });
    poll.setInterval(pollMs);
    connect(&poll, &QTimer::timeout, this, &DiskSync::checkDone);
}

// A sync still running goes on by itself: it touches nothing of this object,
// nor anything of Qt's, so neither the orderly stop nor the program's end
// waits for the disks.
DiskSync::~DiskSync() = default;

void DiskSync::start()
{
    if (done || !sync)
        return;
    clock.start();
    done = std::make_shared<std::atomic<bool>>(false);
    std::thread([work = sync, flag = done] {
        work();
        flag->store(true);
    }).detach();
    poll.start();
    slow.start();
}

void DiskSync::checkDone()
{
    if (!done || !done->load())
        return;
    done.reset();
    poll.stop();
    slow.stop();
    emit finished(clock.elapsed());
}
