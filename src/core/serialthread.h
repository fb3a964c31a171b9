#pragma once

#include <QMutex>
#include <QQueue>
#include <QString>
#include <QThread>
#include <QWaitCondition>

class QSerialPort;

// Performs serial transactions with the watchdog board on a thread of its own,
// one at a time and in submission order, so that the GUI thread never blocks
// on the port. Outcomes come back only through the three signals.
class SerialThread : public QThread
{
    Q_OBJECT

public:
    explicit SerialThread(QObject *parent = nullptr);
    ~SerialThread() override;

    // Queues one transaction and returns its ticket, never 0, for written().
    // An empty port name with an empty request is the link reset: the worker
    // closes its port and reports nothing.
    quint64 submit(const QString &portName, int waitTimeout, const QString &request);

    // A reply stops growing at this many bytes or this long after its first byte.
    static constexpr int maxReplyBytes = 4096;
    static constexpr int maxReplyMs = 1000;
    // The line must be quiet this long before a reply counts as complete.
    static constexpr int replyQuietMs = 10;

signals:
    void response(const QString &s);
    void error(const QString &s);
    void timeout(const QString &s);
    // The port could not be opened: the system's reason, beside error().
    void openFailed(const QString &port, int code, const QString &reason);
    // The request of this ticket is written out to the port, before its reply.
    void written(quint64 ticket);

protected:
    void run() override;

private:
    struct Submission {
        QString port;
        int wait = 0;
        QString request;
        quint64 ticket = 0;
    };

    bool takeNext(Submission &next);
    void transact(QSerialPort &port, QString &currentPort, const Submission &job);
    QByteArray collectReply(QSerialPort &port);

    QQueue<Submission> pending;
    QMutex pendingLock;
    QWaitCondition wakeUp;
    bool stopRequested = false;
    quint64 lastTicket = 0;
};
