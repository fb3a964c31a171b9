#pragma once

#include "control/controlendpoint.h"
#include "control/controlprotocol.h"
#include "control/controlstatus.h"
#include "control/settingschange.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

class QLocalSocket;

// A client of the owner's control endpoint (docs/control-protocol.md), for
// the command line and the tray program's front end. Never waits: it tries
// the endpoints in turn and reports through its signals. Requests made
// before connected() are sent once the connection stands; each returns the
// id that its answered() carries.
class ControlClient : public QObject
{
    Q_OBJECT

public:
    explicit ControlClient(QObject *parent = nullptr);

    // connected() or noOwner() tells how it went.
    void connectToOwner(const QStringList &endpoints = ControlEndpoint::candidates());
    // Ends the connection without a signal.
    void disconnectFromOwner();
    bool isConnected() const { return ready; }

    // Once connected: where, who and what it allows this client.
    QString endpoint() const { return at; }
    QString program() const { return ownerProgram; }
    QString feeder() const { return ownerFeeder; }
    bool mayCommand() const { return commandsAllowed; }
    // The protocol version both speak: 2 and later know applications.
    int protocol() const { return spoken; }

    int requestStatus();
    // Status changes and journal events from now on; first the newest
    // recentEvents lines of the journal.
    int subscribe(int recentEvents = 0);
    int requestEvents(int count);
    int setPeriod(int minutes);
    // set: true sets the channel, false releases it.
    int setChannel(int channel, bool set);
    int pulse(int channel, ControlProtocol::PulseWidth width);
    int selfTest(int number);
    // true pauses the board's timer, false resumes it.
    int pause(bool pause);
    int askFirmware();
    int reload();
    int changeSettings(const SettingsChange &change);
    // Any request object; its id is added.
    int send(QJsonObject request);

signals:
    void connected();
    // No endpoint answered: what each one said.
    void noOwner(const QString &reason);
    // The owner went away after connected().
    void disconnected();
    // The owner speaks another protocol version, or sent what is not one.
    void protocolError(const QString &message);
    void statusReceived(const ControlStatus &status);
    void eventReceived(const QString &line);
    // id: the request's, or -1 for the lines that start a subscription.
    void eventsReceived(int id, const QStringList &lines);
    // A request's outcome: ok, or an error code and message.
    void answered(int id, bool ok, const QString &code, const QString &message);
    // An "ok" whole, with the fields it carries (app-list's "apps"), just
    // before its answered().
    void okReceived(int id, const QJsonObject &message);
    void firmwareReceived(const QString &version);

private:
    void tryNext();
    void checkOwner();
    void sendHello();
    void socketFailed();
    void socketClosed();
    void readAvailable();
    void handleMessage(const QJsonObject &message);
    void finishHandshake();
    void fail(const QString &message);

    QLocalSocket *socket = nullptr;
    QStringList endpoints;
    QStringList failures;
    QString at;
    QByteArray input;
    QByteArray pending;
    int nextId = 1;
    int helloId = 0;
    bool greeted = false;
    bool helloSent = false;
    bool helloAnswered = false;
    bool ready = false;
    bool commandsAllowed = false;
    int spoken = ControlProtocol::version;
    QString ownerProgram;
    QString ownerFeeder;
};
