#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>

class QProcess;

// A private dbus-daemon playing the system bus, and on it a fake logind
// (fake_logind.py) that hands out pipe ends as inhibitor locks. Point the
// code under test at address(): through clientConnection(), or through
// DBUS_SYSTEM_BUS_ADDRESS for a child process. Stops both on destruction.
class FakeLogind : public QObject
{
    Q_OBJECT

public:
    explicit FakeLogind(QObject *parent = nullptr);
    ~FakeLogind() override;

    // The bus alone, as on a machine without logind.
    bool startBus();
    // logind on the bus started before.
    bool startLogind();
    bool start() { return startBus() && startLogind(); }
    void stopLogind();
    void stop();

    QString address() const { return busAddress; }
    // A connection of the test's own to the private bus, new for each name.
    QDBusConnection clientConnection(const QString &name);

    // Sends PrepareForSleep(start) to every listener.
    bool emitPrepareForSleep(bool start);
    // Every Inhibit call so far: what, who, why, mode.
    QList<QStringList> inhibitCalls();
    // Locks handed out and not yet closed by their holders; -1 on failure.
    int openLocks();
    // When each lock closed so far was seen closed, in wall-clock ms since
    // 1970 (the virtual board's "t=" clock), in order.
    QList<qint64> releaseTimes();
    // Inhibit answers AccessDenied from now on.
    bool refuseInhibit(bool refuse);

    // Sends PrepareForShutdown(start) to every listener.
    bool emitPrepareForShutdown(bool start);
    // When each Reboot call came (wall-clock ms since 1970), in order; it is
    // only recorded, never performed.
    QList<qint64> rebootTimes();
    // Reboot answers InteractiveAuthorizationRequired from now on.
    bool refuseReboot(bool refuse);

    // What the bus and logind printed, for failure messages.
    QString log() const;

private:
    QDBusConnection control();
    bool callControl(const QString &method, const QVariantList &arguments,
                     QVariantList *replyArguments = nullptr);
    void endProcess(QProcess *process);

    QTemporaryDir dir;
    QProcess *bus;
    QProcess *logind;
    QString busAddress;
    QStringList connectionNames;
    QString logText;
};
