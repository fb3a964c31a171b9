#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

// Asks systemd's manager, over the system bus, whether the system is
// shutting down: its SystemState is "stopping" from the moment a shutdown's
// transaction begins (systemctl poweroff or reboot, logind's PowerOff, a
// shutdown.target started by hand), and only then. Unlike logind's
// PrepareForShutdown it needs no subscription made ahead, and it also sees a
// shutdown that does not pass through logind.
class SystemShutdownProbe : public QObject
{
    Q_OBJECT

public:
    enum class Answer { Running, ShuttingDown, Unknown };

    explicit SystemShutdownProbe(QObject *parent = nullptr);
    SystemShutdownProbe(const QDBusConnection &bus, QObject *parent = nullptr);

    // Asks once; answered() follows within timeoutMs.
    void ask(int timeoutMs);

signals:
    // reason: why the answer is Unknown (no bus, no manager), else empty.
    void answered(Answer answer, const QString &reason);

private:
    QDBusConnection bus;
};
