#pragma once

#include <QString>
#include <QStringList>

// Where the owner of the board serves its control endpoint, and where
// clients look for it. On Linux a Unix socket: the system service's under
// its RuntimeDirectory= (/run/tarvelle-monitor/control), a user's owner's
// under $XDG_RUNTIME_DIR/tarvelle-monitor/ in a folder only that user may
// enter. On Windows a named pipe of the same two kinds.
class ControlEndpoint
{
public:
    enum class Scope { System, User };

    // Where an owner of this scope listens: under $RUNTIME_DIRECTORY (its
    // first folder) when the service manager gave one, else the default.
    static QString ownerPath(Scope scope);
    static QString systemPath();
    static QString userPath();
    // The system endpoint first, then the user's; $TARVELLE_CONTROL_ENDPOINTS
    // (a list separated by ":" on Linux, ";" on Windows) replaces both.
    static QStringList candidates();

    // A tray program run with settings of its own ($XDG_CONFIG_HOME elsewhere
    // than ~/.config: the demo, the benchmark, a test) is an instance of its
    // own: it serves here, in the user's runtime folder under a name made from
    // its settings folder, and looks for an owner here only. It never becomes
    // the front end of the user's or the system's owner, which feed a real
    // board, nor is the user's own tray program ever its front end. Empty for
    // a run with the user's own settings.
    static QString instancePath();
    // Where a tray program looks for an owner: $TARVELLE_CONTROL_ENDPOINTS
    // when set, else its own endpoint (instancePath()) when it has one, else
    // candidates().
    static QStringList frontEndCandidates();

    // Makes the endpoint's folder. User scope: created with mode 0700, or set
    // to 0700 when it exists and belongs to this user; false, with the
    // reason, when it belongs to someone else. System scope: created with
    // mode 0755 when missing (the service manager makes it otherwise).
    // Nothing to do on Windows.
    static bool prepareFolder(const QString &endpoint, Scope scope, QString *error);
};
