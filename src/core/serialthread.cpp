#include "serialthread.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSerialPort>
#include <QTime>

SerialThread::SerialThread(QObject *parent) : QThread(parent) {}

SerialThread::~SerialThread()
{
    {
        QMutexLocker lock(&pendingLock);
        stopRequested = true;
        wakeUp.wakeOne();
    }
    wait();
}

quint64 SerialThread::submit(const QString &portName, int waitTimeout, const QString &request)
{
    QMutexLocker lock(&pendingLock);
    const quint64 ticket = ++lastTicket;
    pending.enqueue({portName, waitTimeout, request, ticket});
    // The worker checks the queue before it waits, so a wake sent while it is
    // busy is not needed to get this submission performed.
    if (!isRunning())
        start(QThread::InheritPriority);
    else
        wakeUp.wakeOne();
    return ticket;
}

// Blocks until there is work or a stop; returns false on stop. What is still
// queued at a stop is discarded.
bool SerialThread::takeNext(Submission &next)
{
    QMutexLocker lock(&pendingLock);
    while (!stopRequested && pending.isEmpty())
        wakeUp.wait(&pendingLock);
    if (stopRequested)
        return false;
    next = pending.dequeue();
    return true;
}

void SerialThread::run()
{
    // The port object belongs to this thread: created, used and destroyed here.
    QSerialPort port;
    QString currentPort;
    Submission job;
    while (takeNext(job))
        transact(port, currentPort, job);
}

// An unplugged board is retried on every tick. Opening takes a lock file
// that is written through to disk, so a missing device node is reported
// the way a failed open would report it, without trying.
static bool deviceMayExist(const QString &portName)
{
#ifdef Q_OS_UNIX
    if (portName.isEmpty())
        return true;
    const QString path =
        portName.startsWith(QLatin1Char('/')) ? portName : QStringLiteral("/dev/") + portName;
    return QFileInfo::exists(path);
#else
    Q_UNUSED(portName)
    return true;
#endif
}

static QString timeText()
{
    return QTime::currentTime().toString(Qt::TextDate);
}

void SerialThread::transact(QSerialPort &port, QString &currentPort, const Submission &job)
{
    if (job.port.isEmpty() && job.request.isEmpty()) {
        // Link reset after an error: drop the port so the next real request
        // opens it afresh. Reporting anything here would only start another
        // error round trip.
        port.close();
        currentPort.clear();
        return;
    }

    if (job.port != currentPort) {
        port.close();
        port.setPortName(job.port);
        const bool present = deviceMayExist(job.port);
        if (!present || !port.open(QIODevice::ReadWrite)) {
            const int code = present ? port.error() : QSerialPort::DeviceNotFoundError;
            const QString reason = present ? port.errorString() : tr("No such file or directory");
            // Forget the name so the next request tries to open it again.
            currentPort.clear();
            emit openFailed(job.port, code, reason);
            emit error(tr("Can't open %1, error code %2").arg(job.port).arg(code));
            return;
        }
        currentPort = job.port;
    }

    // With no port open or nothing to write there is nothing to wait for.
    const bool sent = port.isOpen() && !job.request.isEmpty() &&
                      port.write(job.request.toLocal8Bit()) > 0 &&
                      port.waitForBytesWritten(job.wait);
    if (!sent) {
        emit timeout(tr("Wait write request timeout %1").arg(timeText()));
        return;
    }
    emit written(job.ticket);
    if (!port.waitForReadyRead(job.wait)) {
        emit timeout(tr("Wait read response timeout %1").arg(timeText()));
        return;
    }

    QByteArray reply = collectReply(port);
    const int zero = reply.indexOf('\0');
    if (zero >= 0)
        reply.truncate(zero);
    emit response(QString::fromUtf8(reply));
}

QByteArray SerialThread::collectReply(QSerialPort &port)
{
    QElapsedTimer sinceFirstByte;
    sinceFirstByte.start();
    QByteArray reply = port.read(maxReplyBytes);
    while (reply.size() < maxReplyBytes) {
        const qint64 left = maxReplyMs - sinceFirstByte.elapsed();
        if (left <= 0)
            break;
        if (port.bytesAvailable() == 0 &&
            !port.waitForReadyRead(int(qMin<qint64>(replyQuietMs, left))))
            break;
        reply += port.read(maxReplyBytes - reply.size());
    }
    // Whatever a babbling device sent past the bound is dropped, so that it
    // neither piles up in memory nor poses as the reply to the next request.
    port.skip(port.bytesAvailable());
    return reply;
}
