#pragma once

#include "control/apprequest.h"
#include "control/checkrequest.h"
#include "control/controlendpoint.h"
#include "control/controlprotocol.h"
#include "control/controlstatus.h"
#include "control/settingschange.h"
#include "core/journal/eventjournal.h"

#include <QList>
#include <QObject>
#include <QString>

class ControlServer;
class Monitor;

// The control endpoint of whichever program feeds the board: serves the
// monitor's state and journal to every local client and carries the commands
// of those allowed to send them to the monitor. The tray program and the
// service make one each; what the monitor does with a command is the same
// for both. A refused or failed command never reaches the board.
class ControlOwner : public QObject
{
    Q_OBJECT

public:
    // program and feeder: what clients are told, e.g. "tarvelle-monitord",
    // "system service".
    ControlOwner(Monitor *monitor, const QString &program, const QString &feeder,
                 QObject *parent = nullptr);

    // Listens at the endpoint of this scope (ControlEndpoint::ownerPath()),
    // or at the given one. On failure the journal says why and the monitor
    // feeds on, unseen: false, with the reason.
    bool start(ControlEndpoint::Scope scope, const QString &endpoint = QString(),
               QString *error = nullptr);
    // No new client and no command any more: the first step of the orderly
    // stop. The clients connected get the rest of the journal, up to the
    // monitor's stop, and are let go once the monitor has shut down.
    void stop();
    ControlServer *server() const { return controlServer; }
    // The monitor's state and settings in effect, as clients are told them.
    static ControlStatus statusOf(const Monitor &monitor);

    // The owner's settings as the clients see them: the extra status fields.
    // Called at each change of the stored settings.
    void settingsChanged();

    // A reload is answered once its owner calls this (the new period has
    // reached the board, or failed to): with a failure, the reload's client
    // is refused with it (the settings were not taken, or the board did not
    // answer), so that systemctl reload fails.
    void reloadFinished(const QString &failure = QString());
    // A group whose members may register applications besides those who
    // may command (App_group=); empty: none.
    void setAppGroup(const QString &group);
    // Called from a slot of checkChangeRequested(): the change is answered
    // with this reason instead of "ok".
    void refuseCheckChange(const QString &reason);

signals:
    // The owner's own business: it re-reads its settings and applies them,
    // then calls reloadFinished().
    void reloadRequested();
    // The owner stores the change and applies it.
    void settingsChangeRequested(const SettingsChange &change);
    // A check's group to store whole, or to remove (check-put, check-remove):
    // a slot connected directly refuses it with refuseCheckChange().
    void checkChangeRequested(const CheckRequest &request);

private:
    void publishStatus();
    void refreshStatus();
    void journalEvent(const QString &text, const QString &line);
    void portChanged();
    bool refuseWithoutPort();
    // Who sent the command being carried out, for the journal.
    EventJournal::Origin origin() const;
    void pulse(int channel, ControlProtocol::PulseWidth width);
    void application(const AppRequest &request);
    void check(const CheckRequest &request);
    void reload();

    Monitor *monitor;
    ControlServer *controlServer;
    QString knownPort;
    // The monitor changed since the server was last given the status.
    bool statusStale = true;
    QList<int> pendingReloads;
};
