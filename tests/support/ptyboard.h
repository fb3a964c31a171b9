#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QVector>

#include <functional>

class QSocketNotifier;

// Plays the watchdog board on a pseudo-terminal inside the test process.
// The program under test opens portName() like any serial port; the board
// records what arrives and answers through the reply function.
class PtyBoard : public QObject
{
    Q_OBJECT

public:
    struct Request {
        QByteArray bytes;
        qint64 atMs; // since the board was created
    };

    explicit PtyBoard(QObject *parent = nullptr);
    ~PtyBoard() override;

    bool isValid() const { return masterFd >= 0; }
    QString portName() const { return slavePath; }

    // Maps each complete request to the bytes to answer with; the default
    // acknowledges everything with "~A". An empty answer is no answer.
    void setReply(std::function<QByteArray(const QByteArray &request)> reply);

    void send(const QByteArray &bytes);
    // The board is gone as a USB adapter goes: the master side closes, and
    // the program's descriptor on the slave fails every read and write (EIO).
    void hangUp();

    QByteArray received() const { return rawReceived; }
    QVector<Request> requests() const { return parsed; }
    QList<QByteArray> requestBytes() const;
    void clear();

    // How many descriptors this process holds open on the slave, not
    // counting the board's own: 1 while the program has the port open.
    int programOpenCount() const;

    qint64 elapsedMs() const { return clock.elapsed(); }

signals:
    void requestReceived(const QByteArray &request);

private:
    void readMaster();

    int masterFd = -1;
    int slaveFd = -1; // kept open so that the master never sees a hang-up
    QString slavePath;
    QSocketNotifier *notifier = nullptr;
    QElapsedTimer clock;
    QByteArray rawReceived;
    QByteArray partial;
    QVector<Request> parsed;
    std::function<QByteArray(const QByteArray &)> replyFor;
};
