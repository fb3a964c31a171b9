/*
 * Turns what a ControlClient signals into a held status, a bounded journal and notifications. Each
 * status, whether pushed by the owner or made up in lost(), goes through setStatus(), which stores
 * it, announces it and decides whether the user is told. Connecting starts a new journal and
 * subscribes; a lost link or a protocol error drops the connection and starts the retry timer.
 */
#include "gui/remoteowner.h"

#include "control/controlclient.h"

#include <QDateTime>
#include <QTimer>

namespace
{
const QString goneState = QStringLiteral("owner-gone");

// A key that kindFromKey() does not know counts as a loss only if it is the local gone state, so
// an unknown state from an owner raises no alarm.
bool isLoss(const QString &state)
{
    LinkState::Kind kind;
    if (LinkState::kindFromKey(state, &kind))
        return LinkState::isLossOfProtection(kind);
    return state == goneState;
}
} // namespace

RemoteOwner::RemoteOwner(ControlClient *client, QObject *parent)
    : QObject(parent), controlClient(client), retry(new QTimer(this))
{
    // As a child, the client is deleted together with this object.
    controlClient->setParent(this);
    retry->setInterval(reconnectMs);
    connect(retry, &QTimer::timeout, this, &RemoteOwner::tryAgain);
    connect(controlClient, &ControlClient::connected, this, &RemoteOwner::connected);
    // An owner that does not answer now is sought again at the next try.
    connect(controlClient, &ControlClient::noOwner, retry, [this] { retry->start(); });
    connect(controlClient, &ControlClient::disconnected, this, &RemoteOwner::lost);
    connect(controlClient, &ControlClient::protocolError, this, &RemoteOwner::lost);
    connect(controlClient, &ControlClient::statusReceived, this, &RemoteOwner::statusReceived);
    connect(controlClient, &ControlClient::eventsReceived, this,
            [this](int, const QStringList &more) { appendLines(more); });
    connect(controlClient, &ControlClient::eventReceived, this,
            [this](const QString &line) { appendLines({line}); });
    connect(controlClient, &ControlClient::firmwareReceived, this,
            &RemoteOwner::firmwareVersionReceived);
    connect(controlClient, &ControlClient::answered, this,
            [this](int, bool ok, const QString &, const QString &message) {
                if (!ok)
                    emit requestFailed(message);
            });
    // A client that connected earlier has already emitted its signal, so the subscription has to
    // be started by hand.
    if (controlClient->isConnected())
        connected();
}

bool RemoteOwner::isConnected() const
{
    return controlClient->isConnected();
}

LinkState::Level RemoteOwner::level() const
{
    switch (current.level) {
    case ControlStatus::Level::Protected:
        return LinkState::Level::Protected;
    case ControlStatus::Level::Warning:
        return LinkState::Level::Warning;
    case ControlStatus::Level::Unprotected:
        break;
    }
    return LinkState::Level::Unprotected;
}

QString RemoteOwner::toolTip() const
{
    const QString tip = current.extra.value(QStringLiteral("toolTip")).toString();
    return tip.isEmpty() ? current.text : tip;
}

QString RemoteOwner::feederText() const
{
    // The feeder's name outlives the connection, so the link is checked first.
    if (!isConnected())
        return tr("Not fed: no program answers for the board");
    return tr("Fed by the %1").arg(feeder);
}

void RemoteOwner::connected()
{
    retry->stop();
    feeder = controlClient->feeder();
    // The subscription brings the journal again; lines kept from before would appear twice.
    lines.clear();
    controlClient->subscribe(keptLines);
}

void RemoteOwner::lost()
{
    ControlStatus gone;
    gone.state = goneState;
    gone.level = ControlStatus::Level::Unprotected;
    // Carried over from the last known status, before setStatus() overwrites it.
    gone.port = current.port;
    gone.periodMinutes = current.periodMinutes;
    gone.lastAnswer = current.lastAnswer;
    gone.text = tr("The %1 stopped at %2: nothing feeds the board")
                    .arg(feeder.isEmpty() ? tr("owner") : feeder,
                         QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss")));
    controlClient->disconnectFromOwner();
    setStatus(gone);
    retry->start();
}

void RemoteOwner::tryAgain()
{
    // Stopped so that one attempt runs at a time; noOwner or lost() starts the next wait.
    retry->stop();
    if (!controlClient->isConnected())
        controlClient->connectToOwner();
}

void RemoteOwner::statusReceived(const ControlStatus &status)
{
    setStatus(status);
}

void RemoteOwner::setStatus(const ControlStatus &status)
{
    const ControlStatus before = current;
    current = status;
    emit statusChanged();
    // A new text or tool tip in the same state still emits statusChanged(), but never notifies.
    if (before.state == status.state)
        return;
    // Told once per kind of loss, and once when it is over.
    if (isLoss(status.state)) {
        // Loss A, a state that is neither a loss nor Answering, then A again notifies once; a
        // different loss B notifies anew.
        if (lossTold && lossToldState == status.state)
            return;
        lossTold = true;
        lossToldState = status.state;
        emit notify(tr("Protection lost"), status.text, LinkState::Level::Unprotected);
    } else if (lossTold && status.state == LinkState::keyOf(LinkState::Kind::Answering)) {
        lossTold = false;
        lossToldState.clear();
        emit notify(tr("Protection restored"), status.text, LinkState::Level::Protected);
    }
}

void RemoteOwner::appendLines(const QStringList &more)
{
    lines << more;
    // With 498 lines kept and 5 added, the oldest 3 go and 500 stay.
    if (lines.size() > keptLines)
        lines.erase(lines.begin(), lines.begin() + (lines.size() - keptLines));
}
