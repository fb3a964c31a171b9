/*
 * Examines the way to the board once and collects what it finds. start() looks for an owner; its
 * status, a sign that there is none, or the timeout leads to ownerKnown(), and the first of them
 * runs examine(). That inspects the port, then the owner and the holder, and last asks the board,
 * through the owner if it feeds this port and otherwise over a BoardLink. Each way ends in
 * finish(), which queues finished() once. The flags examined and done keep late signals from
 * starting a step again.
 */
#include "core/doctor/portdoctor.h"

#include "control/controlclient.h"
#include "core/board/boardlink.h"
#include "core/board/boardrequest.h"
#include "core/platform/platform.h"

#include <QSerialPort>
#include <QTimer>

#include <algorithm>

PortDoctor::PortDoctor(const Platform &platform, const Sources &sources, const QString &port,
                       QObject *parent)
    : QObject(parent), platform(platform), sources(sources),
      inspector(platform.createPortInspector(sources)), chosen(port),
      client(new ControlClient(this)), timer(new QTimer(this))
{
    timer->setSingleShot(true);
    // A connection alone does not tell which port is fed, so the status is asked for at once and
    // the examination waits for it.
    connect(client, &ControlClient::connected, this, [this] { client->requestStatus(); });
    connect(client, &ControlClient::statusReceived, this, [this](const ControlStatus &status) {
        // After the timeout the findings rest on there being no owner, so a late status must not
        // change that.
        if (examined)
            return;
        owner = status;
        ownerName = client->feeder().isEmpty() ? client->program() : client->feeder();
        ownerKnown();
    });
    connect(client, &ControlClient::noOwner, this, &PortDoctor::ownerKnown);
    connect(client, &ControlClient::protocolError, this, &PortDoctor::ownerKnown);
    connect(client, &ControlClient::firmwareReceived, this, [this](const QString &version) {
        answered = true;
        firmware = version;
        boardDone(true);
    });
}

PortDoctor::~PortDoctor() = default;

void PortDoctor::start()
{
    // One wait covers both connecting and the status: an owner that connects but sends no status
    // in time is treated as none.
    connect(timer, &QTimer::timeout, this, &PortDoctor::ownerKnown);
    timer->start(sources.ownerWaitMs);
    client->connectToOwner(sources.endpoints);
}

DoctorFinding::Level PortDoctor::worst() const
{
    DoctorFinding::Level level = DoctorFinding::Level::Ok;
    // Comparing works because the levels rise in value from Ok to Critical; with no findings the
    // result is Ok.
    for (const DoctorFinding &finding : found)
        level = std::max(level, finding.level);
    return level;
}

void PortDoctor::add(const QString &topic, DoctorFinding::Level level, const QString &text,
                     const QString &fix)
{
    found.append(DoctorFinding{topic, level, text, fix});
}

void PortDoctor::ownerKnown()
{
    if (examined)
        return;
    examined = true;
    timer->stop();
    disconnect(timer, nullptr, this, nullptr);
    examine();
}

void PortDoctor::examine()
{
    using Level = DoctorFinding::Level;
    // The caller's port comes first, then the one the owner feeds, then the configured one.
    if (chosen.isEmpty() && owner)
        chosen = owner->port;
    if (chosen.isEmpty())
        chosen = inspector->configuredPort();
    if (chosen.isEmpty()) {
        add(QStringLiteral("port"), Level::Critical, tr("No port is chosen"),
            inspector->noPortFix());
        // Without a port the owner is still reported, but there is no board to ask.
        lookAtOwner();
        finish();
        return;
    }
    const bool present = inspector->inspect(chosen, &found);
    // Must run before askBoard(), which decides by the ownerFeedsIt and holderPid set here whether
    // the port may be opened.
    lookAtOwner();
    if (present)
        askBoard(inspector->pathOf(chosen));
    else
        finish();
}

void PortDoctor::lookAtOwner()
{
    using Level = DoctorFinding::Level;
    const PortInspector::Holder holder = inspector->holder(chosen);
    holderPid = holder.pid;
    if (!owner) {
        add(QStringLiteral("owner"), Level::Warning, tr("No Tarvelle Monitor feeds the board"),
            inspector->startOwnerFix());
    } else {
        // The inspector compares the ports, not a plain string test, since one device can go by
        // several names.
        const bool samePort = !chosen.isEmpty() && inspector->samePort(owner->port, chosen);
        ownerFeedsIt = samePort;
        if (samePort)
            add(QStringLiteral("owner"),
                owner->state == QLatin1String("answering") ? Level::Ok : Level::Warning,
                tr("The %1 feeds it: %2").arg(ownerName, owner->text));
        else
            add(QStringLiteral("owner"), Level::Warning,
                tr("The %1 feeds %2, not %3").arg(ownerName, owner->port, chosen),
                inspector->pointOwnerFix(chosen));
    }
    if (!chosen.isEmpty())
        inspector->inspectService(chosen, owner ? client->program() : QString(), ownerFeedsIt,
                                  &found);
    // A pid of 0 means that no holder was found, so there is nothing to report on it.
    if (holder.pid == 0)
        return;
    const QString who = tr("%1 (pid %2)").arg(holder.program).arg(holder.pid);
    // The pids are not compared: once the owner says that it feeds this port, the holder is taken
    // for it if it is a feeder or if the owner's board is answering.
    if (ownerFeedsIt && (holder.feeder || owner->state == QLatin1String("answering")))
        add(QStringLiteral("holder"), Level::Ok, tr("Held by its owner, %1").arg(who));
    else if (holder.feeder)
        // A Tarvelle Monitor that feeds the port but did not answer at the
        // endpoints asked: its port is left to it, never opened beside it.
        add(QStringLiteral("holder"), Level::Warning,
            tr("Held by %1, which does not answer here: the port is left to it").arg(who),
            tr("Ask it where it answers: tarvelle-monitorctl status (or --endpoint its pipe)"));
    else
        add(QStringLiteral("holder"), Level::Critical,
            tr("Held by %1: while it holds the port no Tarvelle Monitor can feed the board")
                .arg(who),
            tr("Stop %1, or choose the board's own port").arg(who));
}

void PortDoctor::askBoard(const QString &path)
{
    using Level = DoctorFinding::Level;
    if (ownerFeedsIt) {
        // The owner's port is never opened beside it: the owner asks.
        const int asked = client->askFirmware();
        // Connected after the query because the handler needs its id to know the answer. It deals
        // with a refusal only; a success is left to firmwareReceived, which brings the version.
        connect(client, &ControlClient::answered, this,
                [this, asked](int id, bool ok, const QString &code, const QString &message) {
                    if (id != asked || ok || done)
                        return;
                    add(QStringLiteral("board"), DoctorFinding::Level::Warning,
                        tr("Not asked: the owner refused the firmware query (%1)")
                            .arg(message.isEmpty() ? code : message));
                    finish();
                });
        // Bounds the wait for the owner's answer. If the version or a refusal came first, done is
        // set and this call does nothing.
        QTimer::singleShot(sources.answerWaitMs, this, [this] { boardDone(true); });
        return;
    }
    // Reached when the owner does not feed this port but some program holds it. Two programs
    // reading one serial line would take each other's bytes, so the board is not asked.
    if (holderPid != 0) {
        add(QStringLiteral("board"), Level::Warning,
            tr("Not asked: another program holds the port"));
        finish();
        return;
    }
    link = new BoardLink(platform, this);
    link->setPort(path);
    connect(link, &BoardLink::replyReceived, this, [this](const QString &, const QString &reply) {
        // Any reply counts as an answer, even one without a version; boardDone() then warns that
        // something else may be on the port.
        answered = true;
        for (const ReplyScanner::Event &event : scanner.scan(reply)) {
            if (event.kind == ReplyScanner::Event::FirmwareVersion)
                firmware = event.version;
        }
    });
    // The error is only noted here; boardDone() words it when the query's ticket ends.
    connect(link, &BoardLink::openFailed, this,
            [this](const QString &, int error, const QString &reason) {
                openError = reason;
                openErrorCode = error;
            });
    connect(link, &BoardLink::ended, this, [this](quint64 ticket) {
        if (ticket == queryTicket)
            boardDone(false);
    });
    // Sent after the signals are connected, so that none is missed; the ticket kept here is how
    // the handler of ended knows this query.
    queryTicket = link->send(BoardRequest::firmwareQuery());
}

void PortDoctor::boardDone(bool viaOwner)
{
    using Level = DoctorFinding::Level;
    if (done)
        return;
    // An open error is judged first, because silence says nothing about the board when the port
    // never opened. A refused permission means a holder only where the inspector says so;
    // elsewhere it is reported as a port that would not open.
    if (!openError.isEmpty() && openErrorCode == QSerialPort::PermissionError &&
        inspector->refusalMeansHeld())
        add(QStringLiteral("holder"), Level::Critical,
            tr("Another program has %1 open: while it holds the port no Tarvelle Monitor can "
               "feed the board")
                .arg(chosen),
            tr("Close the program that holds it (a terminal program, another user's Tarvelle "
               "Monitor), or choose the board's own port"));
    else if (!openError.isEmpty())
        add(QStringLiteral("board"), Level::Critical,
            tr("The port would not open: %1").arg(openError));
    else if (!firmware.isEmpty())
        add(QStringLiteral("board"), Level::Ok,
            viaOwner ? tr("The board answers its owner: firmware %1").arg(firmware)
                     : tr("The board answers: firmware %1").arg(firmware));
    else if (answered)
        add(QStringLiteral("board"), Level::Warning,
            tr("Something answers, but told no firmware version"),
            tr("Is it the board? Check which device this is (%1)")
                .arg(inspector->whereDevicesAreListed()));
    else
        add(QStringLiteral("board"), Level::Critical,
            tr("The board is silent: no answer to the firmware query"),
            tr("Check the cable and that this port is the board's (%1)")
                .arg(inspector->whereDevicesAreListed()));
    finish();
}

void PortDoctor::finish()
{
    if (done)
        return;
    // Set before disconnecting, so that a signal caused by that cannot add a finding through
    // boardDone() or finish a second time.
    done = true;
    client->disconnectFromOwner();
    // The worker closes the port once the query's transaction is over.
    if (link)
        link->worker()->finishQueued(0);
    // From the event loop, never from within start(), so that it is seen.
    QMetaObject::invokeMethod(this, &PortDoctor::finished, Qt::QueuedConnection);
}
