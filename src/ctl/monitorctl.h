#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class ControlClient;
class QTimer;
struct ControlStatus;

// tarvelle-monitorctl: one request to the program that feeds the board, its
// answer printed, and an exit code. 0: done (check: the board answers);
// 1: the owner refused or failed it (check: a warning state); 2: a usage
// error (check: a critical state, and a usage error of check is 3); 3: no
// owner answers.
class MonitorCtl : public QObject
{
    Q_OBJECT

public:
    enum ExitCode { Done = 0, Failed = 1, Usage = 2, NoOwner = 3 };

    struct Invocation {
        QString command;
        QStringList arguments;
        bool json = false;
        int count = 10;
        bool follow = false;
        QStringList endpoints;
        int timeoutMs = 5000;
    };

    // False, with the reason, when the command or its arguments are wrong.
    static bool check(const Invocation &invocation, QString *error);
    // The check's monitoring-plugin line and exit code for a status; now:
    // the time the seconds since the last answer are counted to.
    static int checkResult(const ControlStatus &status, const QDateTime &now, QString *line);

    explicit MonitorCtl(const Invocation &request, QObject *parent = nullptr);

    void start();

signals:
    void finished(int exitCode);

private:
    void connected();
    void send();
    void answered(int id, bool ok, const QString &code, const QString &message);
    void firmwareAnswered();
    void statusReceived(const ControlStatus &status);
    void printChecks(const ControlStatus &status);
    void eventsReceived(int id, const QStringList &lines);
    void noOwner(const QString &reason);
    void lost(const QString &reason);
    void timedOut();
    void end(int code);
    QString ownerName() const;

    Invocation invocation;
    ControlClient *client;
    QTimer *timer;
    int requestId = -1;
    // The owner accepted the firmware request; and what the board said.
    bool waitingForFirmware = false;
    QString firmwareVersion;
    bool ended = false;
};
