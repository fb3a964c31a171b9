#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTemporaryDir>

class QSocketNotifier;

// Plays the service manager's end of the notify protocol: a Unix datagram
// socket, in a temporary folder or under an abstract name, whose address()
// goes into NOTIFY_SOCKET. It records every message with its sender's pid,
// which the manager uses to accept only the service's main process.
class NotifySocket : public QObject
{
    Q_OBJECT

public:
    enum class Naming { Path, Abstract };

    struct Message {
        QByteArray text;
        qint64 senderPid = 0;
        qint64 atMs = 0; // since the socket was created
    };

    explicit NotifySocket(Naming naming = Naming::Path, QObject *parent = nullptr);
    ~NotifySocket() override;

    bool isValid() const { return fd >= 0; }
    // The NOTIFY_SOCKET value: a path, or '@' and the abstract name.
    QByteArray address() const { return socketAddress; }

    QList<Message> messages();
    void clear();

    // Waits, serving the event loop, for a message that holds this exact
    // line (a message may carry several, "READY=1\nSTATUS=..."); returns its
    // index in messages(), looking at those already received first, or -1.
    int waitForLine(const QByteArray &line, int timeoutMs);

signals:
    void received(const QByteArray &text);

private:
    void readPending();
    int indexOfLine(const QByteArray &line) const;

    int fd = -1;
    QByteArray socketAddress;
    QTemporaryDir dir;
    QSocketNotifier *notifier = nullptr;
    QList<Message> recorded;
    qint64 createdMs = 0;
};
