#pragma once

#include "control/apprequest.h"
#include "control/checkrequest.h"
#include "control/controladmission.h"
#include "control/controlendpoint.h"
#include "control/controlprotocol.h"
#include "control/controlstatus.h"
#include "control/settingschange.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class ControlConnection;
class ControlPeer;
class QLocalServer;
class QTimer;

// The owner's control endpoint (docs/control-protocol.md): serves the state
// it is given and its journal's events to every local client, and turns the
// commands of those allowed to send them into the typed signals below. It
// knows nothing of the monitor: its owner pushes the status and the events
// in and carries the commands out. Everything runs on the owner's thread
// without ever waiting on a client.
//
// Each command is answered "ok" once its signal returns, unless a slot
// connected directly called refuseCommand(); a command refused for the peer's
// rights is answered with an error and reported through commandRefused(),
// and no command signal fires.
class ControlServer : public QObject
{
    Q_OBJECT

public:
    // More are told so and closed; each user holds a share of them, and the
    // last are kept for those who may command (ControlAdmission).
    static constexpr int maxClients = ControlAdmission::Limits().total;
    // A connection that asks nothing for this long is closed, unless it
    // subscribes and reads what it is sent, or waits for an answer.
    static constexpr int idleTimeoutMs = 60 * 1000;
    // Of the refused commands of one user, this many are reported in each
    // window; the rest are counted and told as one (refusalsFolded()).
    static constexpr int reportedRefusals = 3;
    static constexpr int refusalWindowMs = 60 * 1000;
    // A refused command's text is cut to this length for the journal.
    static constexpr int maxRefusedCommandChars = 160;
    // The newest journal lines kept for "events".
    static constexpr int keptEvents = 1000;
    // Bound on an "events" reply, in bytes of lines.
    static constexpr int maxEventsBytes = 128 * 1024;

    explicit ControlServer(QObject *parent = nullptr);
    ~ControlServer() override;

    // For the greeting and the status: the program's name and who feeds the
    // board, e.g. "tarvelle-monitord", "system service".
    void setOwner(const QString &program, const QString &feeder);
    // Linux: the group whose members may command (ControlPeer::commandGroupFor).
    void setCommandGroup(const QString &group);
    // Linux: a group whose members may register applications besides those
    // who may command; empty: none.
    void setAppGroup(const QString &group);

    // The slots' limits, the peer's standing as it connects (by default what
    // the system says, ControlPeer::standingOf), the idle bound and the
    // refusals' window: set before listening.
    void setLimits(const ControlAdmission::Limits &limits);
    void
    setPeerClassifier(const std::function<ControlAdmission::Peer(qintptr descriptor)> &classifier);
    void setIdleTimeout(int ms);
    void setRefusalWindow(int ms);

    // Listens at this endpoint. System scope: every local user may connect
    // (the folder is the service manager's). User scope: the folder is made
    // private to this user first. Fails when another owner answers there; a
    // socket left over by an owner that is gone is replaced.
    bool listen(const QString &endpoint, ControlEndpoint::Scope scope, QString *error);
    // No new client, and commands are refused, while the clients connected
    // still get the last events (the owner's stop is journaled after this).
    void stopListening();
    // Every connection ends once what it was sent is written; folded
    // refusals are told first.
    void close();
    bool isListening() const;
    QString endpoint() const { return listeningAt; }
    int clientCount() const { return connections.size(); }
    ControlStatus status() const { return current; }
    bool hasSubscribers() const;

    // Called from a slot of a command signal: the command is answered with
    // this error instead of "ok".
    void refuseCommand(const QString &reason);
    // The same with another error code (ControlProtocol), e.g. not-permitted
    // for a kick of another user's application, which is journaled too.
    void refuseCommandAs(const char *code, const QString &reason);
    // Called from a slot of appRequested(): fields the "ok" carries.
    void answerWith(const QJsonObject &fields);
    // Called from a slot of a command signal: the command is answered only
    // when answerDeferred() is called with the token returned here (a reload
    // is answered once the board has its new settings).
    int deferAnswer();
    // Called from a slot of a command signal: who sent the command.
    const ControlPeer *commandPeer() const { return firingPeer; }
    // Answers a deferred command: "ok" with these fields, or an error with
    // this reason. A client gone meanwhile gets nothing.
    void answerDeferred(int token, const QString &refusalReason = QString(),
                        const QJsonObject &fields = QJsonObject());

public slots:
    // Subscribers get the status when it differs from the last one.
    void setStatus(const ControlStatus &status);
    // One journal line, pushed to subscribers and kept for "events".
    void addEvent(const QString &line);
    // The journal's newest lines at start, oldest first.
    void setRecentEvents(const QStringList &lines);
    // The board's firmware version: to the clients that asked and to
    // subscribers.
    void reportFirmware(const QString &version);

signals:
    void periodRequested(int minutes);
    // set: true sets the channel, false releases it.
    void channelRequested(int channel, bool set);
    void pulseRequested(int channel, ControlProtocol::PulseWidth width);
    void selfTestRequested(int number);
    // true pauses the board's timer, false resumes it.
    void pauseRequested(bool pause);
    void firmwareRequested();
    void reloadRequested();
    // Port, period or ping setup for the owner to store and apply.
    void settingsChangeRequested(const SettingsChange &change);
    // An application's request, with its sender's identity filled in; a slot
    // connected directly may refuse it (refuseCommandAs()) or add to the
    // answer (answerWith()).
    void appRequested(const AppRequest &request);
    // A change to the checks or a run of one, from a peer that may change the
    // configuration; a slot connected directly may refuse it
    // (refuseCommandAs()), add to the answer (answerWith()) or defer it
    // (deferAnswer(), a run's result).
    void checkRequested(const CheckRequest &request);
    // A connection closed: the applications it kicked lost it.
    void appConnectionClosed(quintptr connection);

    // For the journal: a command carried out, and one refused for the peer's
    // rights ("pulse 4 power", "uid 65534 (nobody), pid 77", why).
    void commandAccepted(const QString &command, const QString &peer);
    void commandRefused(const QString &command, const QString &peer, const QString &reason);
    // More refused commands of one user than were reported in the window:
    // how many more, and who ("uid 65534 (nobody)").
    void refusalsFolded(int count, const QString &who);
    // A client dropped because it did not read what it was sent.
    void clientDropped(const QString &reason);
    // A client asked for the status: an owner that holds it back while nobody
    // subscribes brings it up to date now, through setStatus().
    void statusWanted();

private:
    void acceptConnections();
    void closeIdleConnections();
    // Reports a refusal, or counts it when its user has had its share.
    void reportRefusal(ControlConnection *client, const QString &command, const QString &peer,
                       const QString &reason);
    void tellFoldedRefusals();
    void handleLine(ControlConnection *client, const QByteArray &line);
    void handleRequest(ControlConnection *client, const QJsonObject &request);
    void handleApp(ControlConnection *client, const QString &name, const QJsonObject &request,
                   const QJsonValue &id);
    bool handleCommand(ControlConnection *client, const QString &name, const QJsonObject &request,
                       const QJsonValue &id);
    void handleCheck(ControlConnection *client, const QString &name, const QJsonObject &request,
                     const QJsonValue &id);
    void sendError(ControlConnection *client, const QJsonValue &id, const QString &request,
                   const char *code, const QString &message);
    void sendOk(ControlConnection *client, const QJsonValue &id, const QString &request,
                const QJsonObject &fields = QJsonObject());
    void sendEvents(ControlConnection *client, const QJsonValue &id, int count);
    QJsonObject statusMessage() const;
    QJsonObject greeting() const;
    static QJsonArray spokenVersions();

    QLocalServer *server;
    QTimer *idleSweep;
    QTimer *refusalWindow;
    ControlAdmission admission;
    std::function<ControlAdmission::Peer(qintptr)> classify;
    int idleMs = idleTimeoutMs;
    bool stopping = false;
    struct Refusals {
        QString who;
        int reported = 0;
        int folded = 0;
    };
    QHash<QString, Refusals> refusals;
    QString listeningAt;
    QList<ControlConnection *> connections;
    QString program;
    QString feeder;
    QString commandGroup;
    QString appGroup;
    const char *refusalCode = ControlProtocol::refusedError;
    QJsonObject answerFields;
    ControlStatus current;
    QJsonObject currentJson;
    QStringList events;
    const ControlPeer *firingPeer = nullptr;
    bool refusing = false;
    QString refusal;
    struct Deferred {
        QPointer<ControlConnection> client;
        QJsonValue id;
        QString request;
        QString command;
        QString peer;
    };
    int deferring = 0;
    int lastToken = 0;
    QHash<int, Deferred> deferred;
};
