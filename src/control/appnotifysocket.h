#pragma once

#include <QObject>
#include <QString>

class QSocketNotifier;

// The notification socket app exec hands its command (NOTIFY_SOCKET), so
// that a program written for systemd's watchdog kicks unchanged: WATCHDOG=1
// is a kick, WATCHDOG=trigger a failure, EXTEND_TIMEOUT_USEC= an extension,
// STATUS= the note. Each run makes one of its own, in a folder only its user
// may enter, and reads only what a process of that user sent (the sender's
// credentials, from the system): the command's children and short-lived
// senders such as systemd-notify count too. Linux only; elsewhere open()
// says there is none.
class AppNotifySocket : public QObject
{
    Q_OBJECT

public:
    // Datagrams longer than this are cut: what is read stays bounded.
    static constexpr int maxMessageBytes = 4096;

    explicit AppNotifySocket(QObject *parent = nullptr);
    ~AppNotifySocket() override;

    bool open(QString *error);
    // For NOTIFY_SOCKET.
    QString path() const { return socketPath; }

signals:
    // status: the message's STATUS=, or the last one said; null: none yet.
    void kicked(const QString &status);
    void triggered(const QString &status);
    void extended(qint64 microseconds);
    // A message from a process of another user, left unread.
    void refused(const QString &why);

private:
    void readPending();
    void handle(const QByteArray &message);

    int fd = -1;
    QSocketNotifier *notifier = nullptr;
    QString folder;
    QString socketPath;
    QString lastStatus;
};
