#include "core/state/linkstate.h"

#include "core/platform/platform.h"

namespace
{
// How many written requests in a row may go unanswered before the board counts
// as not answering: one lost reply is noise, two are a pattern.
constexpr int missesForNotAnswering = 2;

QString withLowerFirst(const QString &text)
{
    if (text.isEmpty())
        return text;
    return text.at(0).toLower() + text.mid(1);
}
} // namespace

// Times are kept in UTC: every answer and heartbeat takes one, and reading
// the local clock consults the time zone each time. They turn local only
// when a text shows them.
LinkState::LinkState(const Platform &platform, QObject *parent)
    : QObject(parent), platform(platform), clock([] { return QDateTime::currentDateTimeUtc(); })
{
    shown = meaning();
}

void LinkState::setClock(Clock replacement)
{
    clock = std::move(replacement);
}

void LinkState::forgetLink()
{
    answered = false;
    missedInARow = 0;
    unavailable = false;
    openReason.clear();
    openHolder.clear();
    refusedByPolicy = false;
    lastAnswerAt = QDateTime();
}

void LinkState::portSelected(const QString &port)
{
    if (port.isEmpty()) {
        noPortChosen();
        return;
    }
    if (port != chosenPort) {
        // What was heard from another port says nothing about this one.
        forgetLink();
        chosenPort = port;
    }
    update();
}

void LinkState::noPortChosen()
{
    chosenPort.clear();
    forgetLink();
    update();
}

void LinkState::replyReceived(const QString &port, qint64 ageMs)
{
    if (chosenPort.isEmpty() || port != chosenPort)
        return;
    answered = true;
    missedInARow = 0;
    unavailable = false;
    lastAnswerAt = clock().addMSecs(-ageMs);
    update();
    emit lastAnswerChanged(lastAnswerAt);
}

void LinkState::noReply(const QString &port)
{
    if (chosenPort.isEmpty() || port != chosenPort)
        return;
    // A request was written, so the port opened again.
    unavailable = false;
    ++missedInARow;
    update();
}

void LinkState::openFailed(const QString &port, const QString &reason, const QString &holder)
{
    markUnavailable(port, reason, holder, false);
}

void LinkState::openRefused(const QString &port, const QString &reason)
{
    markUnavailable(port, reason, QString(), true);
}

void LinkState::markUnavailable(const QString &port, const QString &reason, const QString &holder,
                                bool refused)
{
    if (chosenPort.isEmpty() || port != chosenPort)
        return;
    unavailable = true;
    openReason = reason.trimmed();
    openHolder = holder.trimmed();
    refusedByPolicy = refused;
    // Once it opens again, the board has to prove itself anew.
    answered = false;
    missedInARow = 0;
    update();
}

void LinkState::heartbeatWithheld(const QString &why)
{
    withheld = true;
    withheldWhy = why.trimmed();
    update();
}

void LinkState::heartbeatSubmitted()
{
    withheld = false;
    withheldWhy.clear();
    update();
}

// Handed to the worker is not yet written: a heartbeat queued behind a slow
// request, or one for a port that cannot open, never reached the board.
void LinkState::heartbeatWritten(qint64 ageMs)
{
    lastHeartbeatAt = clock().addMSecs(-ageMs);
}

void LinkState::timerPaused(PauseCause cause)
{
    (cause == PauseCause::Sleep ? pausedForSleep : pausedByUser) = true;
    update();
}

void LinkState::timerResumed(PauseCause cause)
{
    (cause == PauseCause::Sleep ? pausedForSleep : pausedByUser) = false;
    update();
}

void LinkState::guardNotice(const QString &text, bool warning, const QString &budget)
{
    guardText = text;
    guardWarning = warning && !text.isEmpty();
    budgetText = budget;
    update();
}

void LinkState::setUnchecked(bool unchecked)
{
    pingUnchecked = unchecked;
    update();
}

LinkState::Level LinkState::level() const
{
    const Level level = levelOf(current);
    // Heartbeats that go on while checks fail: fed, but not as the user
    // asked. Only a board that is being fed has a notice to show.
    if (level == Level::Protected && guardWarning)
        return Level::Warning;
    return level;
}

// Faults of the link itself come before the states the user or ping mode
// chose: a paused board that stops answering cannot be resumed either.
LinkState::Kind LinkState::derivedKind() const
{
    if (chosenPort.isEmpty())
        return Kind::NoPort;
    if (unavailable)
        return Kind::PortUnavailable;
    if (missedInARow >= missesForNotAnswering)
        return Kind::NotAnswering;
    if (pausedByUser || pausedForSleep)
        return Kind::TimerPaused;
    if (withheld)
        return Kind::HeartbeatsWithheld;
    if (answered)
        return Kind::Answering;
    return Kind::AwaitingAnswer;
}

// Sleep says more than a pause by hand: the computer is away.
LinkState::PauseCause LinkState::shownPauseCause() const
{
    return pausedForSleep ? PauseCause::Sleep : PauseCause::Menu;
}

LinkState::Meaning LinkState::meaning() const
{
    Meaning m;
    m.kind = derivedKind();
    m.port = chosenPort;
    switch (m.kind) {
    case Kind::PortUnavailable:
        m.detail = openReason + QLatin1Char('\n') + openHolder +
                   (refusedByPolicy ? QStringLiteral("\nrefused") : QString());
        break;
    case Kind::HeartbeatsWithheld:
        m.detail = withheldWhy;
        break;
    case Kind::TimerPaused:
        m.detail = keyOf(m.kind) + QString::number(int(shownPauseCause()));
        break;
    default:
        break;
    }
    if (m.kind == Kind::Answering || m.kind == Kind::AwaitingAnswer) {
        m.notice = guardText;
        m.warning = guardWarning;
        // Not a failed check: nothing was there to check.
        if (pingUnchecked) {
            const QString unchecked = tr("Ping mode has no target: heartbeats go on unchecked");
            m.notice = m.notice.isEmpty() ? unchecked : m.notice + QStringLiteral(". ") + unchecked;
        }
    }
    return m;
}

void LinkState::update()
{
    const Meaning now = meaning();
    current = now.kind;
    if (now == shown)
        return;
    shown = now;
    emit changed();
}

QString LinkState::timeText(const QDateTime &at) const
{
    return localOffset.toLocal(at).toString(QStringLiteral("HH:mm:ss"));
}

QString LinkState::headline() const
{
    switch (current) {
    case Kind::NoPort:
        return tr("No port chosen");
    case Kind::AwaitingAnswer:
        return tr("Waiting for the board's first answer on %1").arg(chosenPort);
    case Kind::Answering:
        return tr("Board answering on %1, last answer %2").arg(chosenPort, timeText(lastAnswerAt));
    case Kind::NotAnswering:
        if (lastAnswerAt.isValid())
            return tr("Board not answering on %1, last answer %2")
                .arg(chosenPort, timeText(lastAnswerAt));
        return tr("Board not answering on %1").arg(chosenPort);
    case Kind::PortUnavailable: {
        // The node is there: calling it unavailable would send the user
        // looking for a cable.
        if (refusedByPolicy)
            return tr("Port %1 refused by the service's device policy (%2)")
                .arg(chosenPort, openReason);
        // Another program has the board: that, not the system's error, is
        // what the user needs to know.
        if (!openHolder.isEmpty())
            return tr("Port busy: %1").arg(openHolder);
        QString text = tr("Port %1 unavailable").arg(chosenPort);
        if (!openReason.isEmpty())
            text += QStringLiteral(": ") + openReason;
        return text;
    }
    case Kind::HeartbeatsWithheld:
        if (withheldWhy.isEmpty())
            return tr("Heartbeats withheld");
        return tr("Heartbeats withheld: %1").arg(withheldWhy);
    case Kind::TimerPaused:
        if (shownPauseCause() == PauseCause::Sleep)
            return tr("Board timer paused: computer sleeping");
        return tr("Board timer paused");
    }
    return QString();
}

QString LinkState::hint() const
{
    if (current == Kind::PortUnavailable && refusedByPolicy)
        return tr("Allow it with DeviceAllow= in the unit, or look at its DevicePolicy= "
                  "(systemctl cat tarvelle-monitord)");
    // A service started by hand serves no control endpoint unless told to,
    // so a tray program beside it finds no owner and reaches for the port.
    if (current == Kind::PortUnavailable && openHolder.contains(QLatin1String("tarvelle-monitord")))
        return tr("Start tarvelle-monitord with --control user, and the tray program becomes its "
                  "front end instead of opening the port");
    if (current == Kind::PortUnavailable)
        return platform.openFailureHint(openReason);
    return QString();
}

QString LinkState::summary() const
{
    return headline();
}

QString LinkState::text() const
{
    QString text = headline();
    if (!shown.notice.isEmpty())
        text += QStringLiteral(". ") + shown.notice;
    const QString advice = hint();
    if (!advice.isEmpty())
        text += QStringLiteral(". ") + advice;
    return text;
}

QString LinkState::toolTip(int periodMinutes) const
{
    QString tip = tr("Tarvelle Monitor: %1").arg(withLowerFirst(headline()));
    if (current != Kind::NoPort)
        tip += tr(", period %1 min").arg(periodMinutes);
    if (!shown.notice.isEmpty())
        tip += QLatin1Char('\n') + shown.notice;
    if (!budgetText.isEmpty())
        tip += QLatin1Char('\n') + budgetText;
    const QString advice = hint();
    if (!advice.isEmpty())
        tip += QLatin1Char('\n') + advice;
    return tip;
}

LinkState::Level LinkState::levelOf(Kind kind)
{
    switch (kind) {
    case Kind::Answering:
        return Level::Protected;
    case Kind::NoPort:
    case Kind::PortUnavailable:
        return Level::Unprotected;
    case Kind::AwaitingAnswer:
    case Kind::NotAnswering:
    case Kind::HeartbeatsWithheld:
    case Kind::TimerPaused:
        break;
    }
    return Level::Warning;
}

bool LinkState::isLossOfProtection(Kind kind)
{
    return kind == Kind::PortUnavailable || kind == Kind::NotAnswering ||
           kind == Kind::HeartbeatsWithheld;
}

namespace
{
struct KindKey {
    LinkState::Kind kind;
    const char *key;
};

constexpr KindKey kindKeys[] = {
    {LinkState::Kind::NoPort, "no-port"},
    {LinkState::Kind::AwaitingAnswer, "awaiting"},
    {LinkState::Kind::Answering, "answering"},
    {LinkState::Kind::NotAnswering, "not-answering"},
    {LinkState::Kind::PortUnavailable, "unavailable"},
    {LinkState::Kind::HeartbeatsWithheld, "withheld"},
    {LinkState::Kind::TimerPaused, "paused"},
};
} // namespace

QString LinkState::keyOf(Kind kind)
{
    for (const KindKey &entry : kindKeys) {
        if (entry.kind == kind)
            return QLatin1String(entry.key);
    }
    return QString();
}

bool LinkState::kindFromKey(const QString &key, Kind *kind)
{
    for (const KindKey &entry : kindKeys) {
        if (key == QLatin1String(entry.key)) {
            *kind = entry.kind;
            return true;
        }
    }
    return false;
}
