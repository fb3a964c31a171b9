/*
 * Stands in for a board that another program feeds: statuses and journal lines arrive from a
 * ControlClient, are kept here and passed on as BoardOwner signals, while commands leave as
 * requests. A connection that fails or ends is turned into a status of its own, so a view reads
 * one ControlStatus whether or not an owner answers. The retry timer closes the circle: failed()
 * and lost() start it, its timeout connects again, and connected() stops it. Answers are matched
 * to their requests by id, and lost() drops the requests still open.
 */
#include "core/owner/remoteowner.h"

#include "control/controlclient.h"

#include <QDateTime>
#include <QEventLoop>
#include <QTimer>

namespace
{
// Set on this side of the connection only, by waitFor(), failed() and lost(); isLoss() therefore
// tests for it apart from LinkState's keys.
const QString goneState = QStringLiteral("owner-gone");

// A key that LinkState knows is judged by its kind. Of the rest only goneState is a loss: an
// unknown state from an owner raises no alarm.
bool isLoss(const QString &state)
{
    LinkState::Kind kind;
    if (LinkState::kindFromKey(state, &kind))
        return LinkState::isLossOfProtection(kind);
    return state == goneState;
}
} // namespace

RemoteOwner::RemoteOwner(ControlClient *client, QObject *parent)
    : BoardOwner(parent), controlClient(client), retry(new QTimer(this))
{
    // The client is destroyed with this object, which is what lets find() drop both with one
    // delete.
    controlClient->setParent(this);
    retry->setInterval(reconnectMs);
    // One timeout makes one try. The next is armed by failed(), so a connect that takes longer
    // than the interval is not overtaken by another.
    retry->setSingleShot(true);
    connect(retry, &QTimer::timeout, this, &RemoteOwner::tryAgain);
    // Without an owner no status arrives to drive ticked(), so the retry timer does it meanwhile.
    connect(retry, &QTimer::timeout, this, &BoardOwner::ticked);
    connect(controlClient, &ControlClient::connected, this, &RemoteOwner::connected);
    // Every failed connect is tried again: nothing listening now, an owner
    // with no slot free, one that speaks another version.
    connect(controlClient, &ControlClient::noOwner, this, &RemoteOwner::failed);
    connect(controlClient, &ControlClient::protocolError, this, &RemoteOwner::failed);
    connect(controlClient, &ControlClient::disconnected, this, &RemoteOwner::lost);
    connect(controlClient, &ControlClient::statusReceived, this, &RemoteOwner::setStatus);
    connect(controlClient, &ControlClient::statusReceived, this, &BoardOwner::ticked);
    connect(controlClient, &ControlClient::eventsReceived, this,
            [this](int, const QStringList &more) { appendLines(more); });
    connect(controlClient, &ControlClient::eventReceived, this,
            [this](const QString &line) { appendLines({line}); });
    // Subscribers hear every client's firmware answer: only one this front
    // end asked for is its user's.
    connect(controlClient, &ControlClient::firmwareReceived, this, [this](const QString &version) {
        if (!firmwareAsked)
            return;
        firmwareAsked = false;
        emit firmwareVersionReceived(version);
    });
    connect(controlClient, &ControlClient::answered, this,
            [this](int id, bool ok, const QString &, const QString &message) {
                answered(id, ok, message);
            });
    connect(controlClient, &ControlClient::okReceived, this,
            [this](int id, const QJsonObject &message) {
                // The trial is only looked up here and removed in answered(), which runs for the
                // same id. This slot has to come first, or the name would be gone and no result
                // emitted.
                const auto trial = trials.constFind(id);
                if (trial == trials.constEnd())
                    return;
                emit checkTested(trial.value(), message.value(QStringLiteral("outcome")).toString(),
                                 message.value(QStringLiteral("evidence")).toString(),
                                 qint64(message.value(QStringLiteral("durationMs")).toDouble()));
            });
    // A client handed over already connected has emitted its signal before anyone listened, so the
    // subscription is started by hand.
    if (controlClient->isConnected())
        connected();
}

RemoteOwner *RemoteOwner::find(QObject *parent)
{
    return find(ControlEndpoint::frontEndCandidates(), parent);
}

// Blocks in a local event loop until an owner answers, none is found or findWaitMs is over. The
// last two give nullptr.
RemoteOwner *RemoteOwner::find(const QStringList &endpoints, QObject *parent)
{
    auto *owner = new RemoteOwner(new ControlClient(), parent);
    owner->endpoints = endpoints;
    ControlClient *client = owner->controlClient;
    QEventLoop loop;
    bool answered = false;
    // An endpoint that is not there, or that nobody listens on, fails inside
    // connectToOwner() itself: a quit() before exec() would be lost, and the
    // start would wait the whole bound for nothing.
    bool decided = false;
    // A protocol error counts as an answer as well: a program holds the endpoint, so the object is
    // kept and goes on trying through failed().
    const auto answer = [&] {
        answered = decided = true;
        loop.quit();
    };
    const QMetaObject::Connection onConnected =
        connect(client, &ControlClient::connected, &loop, answer);
    const QMetaObject::Connection onError =
        connect(client, &ControlClient::protocolError, &loop, answer);
    const QMetaObject::Connection onNone = connect(client, &ControlClient::noOwner, &loop, [&] {
        decided = true;
        loop.quit();
    });
    // With the loop as its context the timer's call is dropped once the loop is gone, so an early
    // answer leaves no late quit() behind.
    QTimer::singleShot(findWaitMs, &loop, &QEventLoop::quit);
    client->connectToOwner(endpoints);
    if (!decided)
        loop.exec();
    // The lambdas refer to local variables, and the client outlives this function when an owner
    // was found.
    disconnect(onConnected);
    disconnect(onError);
    disconnect(onNone);
    if (!answered) {
        delete owner;
        return nullptr;
    }
    return owner;
}

// Unlike find(), this returns at once and never nullptr. The gone status is set directly, not
// through setStatus(), so a first failed try finds the state unchanged: it alters the text but
// does not notify of a loss.
RemoteOwner *RemoteOwner::waitFor(const QStringList &endpoints, const QString &waiting,
                                  QObject *parent)
{
    auto *owner = new RemoteOwner(new ControlClient(), parent);
    owner->endpoints = endpoints;
    owner->waitingText = waiting;
    ControlStatus gone;
    gone.state = goneState;
    gone.level = ControlStatus::Level::Unprotected;
    gone.text = waiting;
    owner->current = gone;
    owner->tryAgain();
    return owner;
}

bool RemoteOwner::isConnected() const
{
    return controlClient->isConnected();
}

QString RemoteOwner::feederText() const
{
    if (!isConnected())
        return waitingText.isEmpty() ? tr("Not fed: no program answers for the board")
                                     : waitingText;
    return tr("Fed by the %1").arg(feeder);
}

QString RemoteOwner::noJournalText() const
{
    return tr("No events from the program that feeds the board");
}

void RemoteOwner::setNotificationsSuppressed(bool suppressed)
{
    this->suppressed = suppressed;
}

void RemoteOwner::connected()
{
    retry->stop();
    // The waiting text serves only until the first connection; a later loss is described in the
    // ordinary words.
    waitingText.clear();
    feeder = controlClient->feeder();
    // Emptied before subscribing, so that the lines the new subscription brings are not added to
    // those of the earlier connection.
    lines.clear();
    controlClient->subscribe(keptLines);
}

// A connect that did not come through: said like an owner gone, and tried
// again.
void RemoteOwner::failed(const QString &reason)
{
    // A failure reported while a connection stands must not replace the live status.
    if (controlClient->isConnected())
        return;
    // Already said: the text stays as it is while the tries go on. A new
    // reason is shown: a program that holds the endpoint but is refused.
    if (current.state == goneState && reason == lastReason) {
        retry->start();
        return;
    }
    lastReason = reason;
    ControlStatus gone;
    gone.state = goneState;
    gone.level = ControlStatus::Level::Unprotected;
    // The last known port, period and answer stay on show. The unchanged lastAnswer also keeps
    // setStatus() from emitting boardAnswered().
    gone.port = current.port;
    gone.periodMinutes = current.periodMinutes;
    gone.lastAnswer = current.lastAnswer;
    gone.text = waitingText.isEmpty()
                    ? tr("No program that feeds the board can be reached: %1").arg(reason)
                    : tr("%1 (%2)").arg(waitingText, reason);
    setStatus(gone);
    retry->start();
}

void RemoteOwner::lost()
{
    ControlStatus gone;
    gone.state = goneState;
    gone.level = ControlStatus::Level::Unprotected;
    gone.port = current.port;
    gone.periodMinutes = current.periodMinutes;
    gone.lastAnswer = current.lastAnswer;
    gone.text = tr("The %1 stopped at %2: nothing feeds the board")
                    .arg(feeder.isEmpty() ? tr("owner") : feeder,
                         QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss")));
    controlClient->disconnectFromOwner();
    // No answer can come for these any more. A firmware question left open would later claim
    // another client's answer as this user's.
    settingsRequests.clear();
    checkRequests.clear();
    trials.clear();
    firmwareAsked = false;
    setStatus(gone);
    retry->start();
}

void RemoteOwner::tryAgain()
{
    // The same endpoints as the first search: a run with settings of its
    // own must never become the front end of the user's or the system's owner.
    if (!controlClient->isConnected())
        controlClient->connectToOwner(endpoints);
}

// Takes the owner's statuses and those made here alike. The new one is stored before any signal,
// so that slots reading this object see it, and the old one is kept to tell what changed.
void RemoteOwner::setStatus(const ControlStatus &status)
{
    const ControlStatus before = current;
    current = status;
    emit statusChanged();
    emit settingsChanged();
    if (status.lastAnswer.isValid() && status.lastAnswer != before.lastAnswer)
        emit boardAnswered();
    // New text or figures within the same state update the views but never notify.
    if (before.state == status.state)
        return;
    // Told once per kind of loss, and once when it is over, at the level the
    // state has; held back while the window that shows it is in front.
    if (isLoss(status.state)) {
        // The loss stays told until the board answers again: going from one loss through some
        // other state and back to the same loss notifies once, while a different loss notifies
        // anew.
        if (lossTold && lossToldState == status.state)
            return;
        // Recorded even when suppressed, so a loss held back is not announced later for the same
        // state, though its end can still be.
        lossTold = true;
        lossToldState = status.state;
        if (!suppressed)
            emit notify(tr("Protection lost"), status.text, level());
    } else if (lossTold && status.state == LinkState::keyOf(LinkState::Kind::Answering)) {
        lossTold = false;
        lossToldState.clear();
        if (!suppressed)
            emit notify(tr("Protection restored"), status.text, level());
    }
}

void RemoteOwner::appendLines(const QStringList &more)
{
    lines << more;
    // The oldest lines go first: three lines over keptLines drop the first three.
    if (lines.size() > keptLines)
        lines.erase(lines.begin(), lines.begin() + (lines.size() - keptLines));
}

// On nullptr the user has already been told through requestFailed(), so callers need not report it
// again.
ControlClient *RemoteOwner::ownerClient()
{
    if (controlClient->isConnected())
        return controlClient;
    emit requestFailed(tr("Not sent: no program answers for the board"));
    return nullptr;
}

// A refused change leaves the owner's settings as they were: the widgets
// show those again at once.
void RemoteOwner::answered(int id, bool ok, const QString &message)
{
    // Check requests and trials report a refusal through checkRefused() alone, not
    // requestFailed(). A trial's success was passed on from okReceived.
    if (checkRequests.remove(id) || trials.remove(id)) {
        if (!ok)
            emit checkRefused(message);
        return;
    }
    const bool wasSettings = settingsRequests.remove(id);
    if (ok)
        return;
    // A refused question brings no version; left set, the flag would let the next client's answer
    // through.
    if (id == firmwareRequest)
        firmwareAsked = false;
    emit requestFailed(message);
    if (wasSettings)
        emit settingsChanged();
}

void RemoteOwner::setChannel(int channel, bool set)
{
    if (ControlClient *client = ownerClient())
        client->setChannel(channel, set);
}

void RemoteOwner::pulse(int channel, ControlProtocol::PulseWidth width)
{
    if (ControlClient *client = ownerClient())
        client->pulse(channel, width);
}

void RemoteOwner::selfTest(int number)
{
    if (ControlClient *client = ownerClient())
        client->selfTest(number);
}

void RemoteOwner::pause(bool pause)
{
    if (ControlClient *client = ownerClient())
        client->pause(pause);
}

void RemoteOwner::queryFirmware()
{
    if (ControlClient *client = ownerClient()) {
        // Set before the question goes out and cleared by the version's arrival, a refusal or a
        // lost connection; a plain ok leaves it set.
        firmwareAsked = true;
        firmwareRequest = client->askFirmware();
    }
}

void RemoteOwner::setPeriod(int minutes)
{
    // The id is remembered so that a refusal can put the widgets back to the owner's value; with
    // no owner that happens at once.
    if (ControlClient *client = ownerClient())
        settingsRequests.insert(client->setPeriod(minutes));
    else
        emit settingsChanged();
}

void RemoteOwner::changeSettings(const SettingsChange &change)
{
    if (ControlClient *client = ownerClient())
        settingsRequests.insert(client->changeSettings(change));
    else
        emit settingsChanged();
}

void RemoteOwner::reload()
{
    if (ControlClient *client = ownerClient())
        client->reload();
}

bool RemoteOwner::editsChecks() const
{
    return isConnected() && controlClient->protocol() >= ControlProtocol::checksVersion;
}

// Does not go through ownerClient(), so that a missing or too old owner is reported by
// checkRefused(), like a refusal from the owner itself.
void RemoteOwner::sendCheckRequest(const CheckRequest &request)
{
    if (!editsChecks()) {
        emit checkRefused(isConnected() ? tr("The owner's version cannot change its checks.")
                                        : tr("No owner answers."));
        return;
    }
    const int id = controlClient->send(request.toJson());
    // A test keeps its name beside the id, because checkTested() has to say which check the result
    // belongs to.
    if (request.kind == CheckRequest::Kind::Test)
        trials.insert(id, request.name);
    else
        checkRequests.insert(id);
}

void RemoteOwner::putCheck(const QString &name, const QVariantMap &keys)
{
    CheckRequest request;
    request.kind = CheckRequest::Kind::Put;
    request.name = name;
    request.settings = keys;
    sendCheckRequest(request);
}

void RemoteOwner::removeCheck(const QString &name)
{
    CheckRequest request;
    request.kind = CheckRequest::Kind::Remove;
    request.name = name;
    sendCheckRequest(request);
}

void RemoteOwner::testCheck(const QString &name, const QVariantMap &definition)
{
    CheckRequest request;
    request.kind = CheckRequest::Kind::Test;
    request.name = name;
    // The definition travels in the same field as the keys of a Put; only the kind tells the two
    // apart.
    request.settings = definition;
    sendCheckRequest(request);
}
