#include "core/resetguard/disksync.h"

#include <QThread>

DiskSync::DiskSync(std::function<void()> sync, QObject *parent)
    : QObject(parent), sync(std::move(sync))
{
    slow.setSingleShot(true);
    slow.setInterval(stillRunningMs);
    connect(&slow, &QTimer::timeout, this, [this] { emit stillRunning(clock.elapsed()); });
}

DiskSync::~DiskSync()
{
    if (!thread)
        return;
    // Waiting here would hold up the orderly stop behind the disks.
    thread->setParent(nullptr);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
}

void DiskSync::start()
{
    if (thread || !sync)
        return;
    clock.start();
    thread = QThread::create(sync);
    thread->setParent(this);
    connect(thread, &QThread::finished, this, [this] {
        slow.stop();
        thread->deleteLater();
        thread = nullptr;
        emit finished(clock.elapsed());
    });
    thread->start();
    slow.start();
}
