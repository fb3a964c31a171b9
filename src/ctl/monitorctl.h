#pragma once

#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class AppNotifySocket;
class ControlClient;
class QJsonObject;
class QProcess;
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
        // app: the note of a kick, and the timeout and action of a
        // registration made by app exec.
        QString note;
        int appTimeoutS = 60;
        QString action = QStringLiteral("report");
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
    // app: the request of each subcommand, and app exec's run.
    void sendApp();
    // check-set, check-remove, check-test.
    void sendCheck();
    void appAnswered(int id, const QJsonObject &message);
    void startCommand();
    void commandFinished(int exitCode, bool crashed);
    int sendAppRequest(const QJsonObject &request);
    void listenForNotifications(QProcessEnvironment *environment);
    void sendKick();

    Invocation invocation;
    ControlClient *client;
    QTimer *timer;
    int requestId = -1;
    // The owner accepted the firmware request; and what the board said.
    bool waitingForFirmware = false;
    QString firmwareVersion;
    bool ended = false;
    // app exec: the command, its kicks, and the status to pass on.
    QProcess *child = nullptr;
    QTimer *kicker = nullptr;
    int exitStatus = -1;
    int listId = -1;
    // The command's own kicks through NOTIFY_SOCKET, at most one a quarter
    // of a second: a program may notify far more often than the endpoint
    // takes kicks.
    AppNotifySocket *notifySocket = nullptr;
    QTimer *notifyFlush = nullptr;
    bool notifyKickPending = false;
    QString commandNote;
};
