/*
 * Works out whether the board belongs to the installed system service, and finds the moment at
 * which a feeding program can hand it over. The static functions compare the ports and build a
 * front end that waits for the service. An instance polls with a timer, with at most one
 * connection try open at a time; once the service answers, polling stops and the connected client
 * goes out by signal, wrapped in a RemoteOwner.
 */
#include "core/owner/servicehandover.h"

#include "control/controlclient.h"
#include "control/controlendpoint.h"
#include "core/monitorsettings.h"
#include "core/owner/remoteowner.h"
#include "core/platform/platform.h"

#include <QSettings>
#include <QTimer>

bool ServiceHandover::leavesBoardToService(const Platform &platform, const QString &userPort)
{
    if (!platform.systemServiceInstalled())
        return false;
    // With the service on COM3, a user port of com3 or an empty one gives true, and COM4 gives
    // false. An empty service port matches whatever the user has.
    const QString port = servicePort();
    // Port names are case-blind on Windows, where alone a service is asked.
    return userPort.isEmpty() || port.isEmpty() || port.compare(userPort, Qt::CaseInsensitive) == 0;
}

QString ServiceHandover::servicePort()
{
    const MonitorSettings machine(new QSettings(QSettings::NativeFormat, QSettings::SystemScope,
                                                QStringLiteral("Brumholt"),
                                                QStringLiteral("Tarvelle Monitor")));
    return machine.port();
}

RemoteOwner *ServiceHandover::waitForService(QObject *parent)
{
    const QString port = servicePort();
    return RemoteOwner::waitFor(
        {ControlEndpoint::systemPath()},
        port.isEmpty()
            ? tr("Waiting for the system service, which feeds the board")
            : tr("Waiting for the system service, which feeds the board on %1").arg(port),
        parent);
}

ServiceHandover::ServiceHandover(const Platform &platform, std::function<QString()> userPort,
                                 QObject *parent)
    : QObject(parent), platform(platform), userPort(std::move(userPort)), watch(new QTimer(this))
{
    watch->setInterval(watchMs);
    connect(watch, &QTimer::timeout, this, &ServiceHandover::look);
    watch->start();
}

// One try at a time; a service that is not installed, or that feeds another
// port, is not asked at all.
void ServiceHandover::look()
{
    // A set client means an earlier try is still open, which can outlast a tick. The user's port
    // is asked for again at each tick, so a change of port counts from the next one.
    if (client || !leavesBoardToService(platform, userPort()))
        return;
    client = new ControlClient(this);
    connect(client, &ControlClient::connected, this, [this] {
        watch->stop();
        // The member is cleared before the signal goes out, because the client now belongs to the
        // new front end and not to this watch.
        ControlClient *answered = client;
        client = nullptr;
        emit serviceAnswered(new RemoteOwner(answered));
    });
    const auto giveUp = [this] {
        // Deleted later, not at once: the client is still emitting the signal that led here.
        // Clearing the member lets the next tick try again.
        client->deleteLater();
        client = nullptr;
    };
    connect(client, &ControlClient::noOwner, this, giveUp);
    connect(client, &ControlClient::protocolError, this, giveUp);
    client->connectToOwner({ControlEndpoint::systemPath()});
}
