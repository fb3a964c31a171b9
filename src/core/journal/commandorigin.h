#pragma once

#include <QString>

// Who gave a command, for the journal: the menu of this program's window, a
// client of the control endpoint (its program and user), or the recovery
// ladder (a peripheral's power-cycle). What else the monitor does on its own
// says so in its own records.
struct CommandOrigin {
    enum class Kind { Menu, Client, Recovery };
    Kind kind = Kind::Menu;
    QString program; // a client's, by its full path
    QString user;
    QString peer; // as ControlPeer describes it: "uid 1000 (alice), pid 4321"

    static CommandOrigin recovery();
    static CommandOrigin client(const QString &program, const QString &user, const QString &peer);
};
