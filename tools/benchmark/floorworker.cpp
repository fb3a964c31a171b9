#include "floorworker.h"

#include "referenceoptions.h"

#include <QCoreApplication>
#include <QSerialPort>

FloorWorker::FloorWorker(const QString &portName, QObject *parent)
    : QThread(parent), portName(portName)
{
}

FloorWorker::~FloorWorker()
{
    {
        std::lock_guard<std::mutex> guard(lock);
        stopping = true;
    }
    wakeUp.notify_one();
    wait();
}

void FloorWorker::submit()
{
    {
        std::lock_guard<std::mutex> guard(lock);
        ++pending;
    }
    wakeUp.notify_one();
}

// The exchange with the 10 ms quiet gap that ends a reply; false when the
// board did not answer in time or the port failed.
static bool exchange(QSerialPort &port, const QByteArray &request)
{
    port.clear(QSerialPort::Input);
    if (port.write(request) != request.size() ||
        !port.waitForBytesWritten(ReferenceOptions::replyWaitMs))
        return false;
    if (!port.waitForReadyRead(ReferenceOptions::replyWaitMs))
        return false;
    QByteArray reply = port.readAll();
    while (port.waitForReadyRead(ReferenceOptions::quietMs))
        reply += port.readAll();
    return reply.contains("~A");
}

void FloorWorker::run()
{
    QSerialPort port;
    port.setPortName(portName);
    // The period once at the start, answered or not, as the programs send
    // theirs whatever their checks say.
    if (port.open(QIODevice::ReadWrite))
        exchange(port, "~W5");
    for (;;) {
        {
            std::unique_lock<std::mutex> guard(lock);
            wakeUp.wait(guard, [this] { return stopping || pending > 0; });
            if (stopping)
                return;
            --pending;
        }
        if ((port.isOpen() || port.open(QIODevice::ReadWrite)) && !exchange(port, "~U"))
            port.close();
        // One report a request, as any worker that tells its owner owes.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
    }
}
