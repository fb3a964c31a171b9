#pragma once

#include <QString>

// Who gave a command, for the journal: the menu of this program's window, a
// client of the control endpoint (its program and user). What the monitor
// does on its own says so in its own records.
struct CommandOrigin {
    enum class Kind { Menu, Client };
    Kind kind = Kind::Menu;
    QString program; // a client's, by its full path
    QString user;
    QString peer; // as ControlPeer describes it: "uid 1000 (alice), pid 4321"

    static CommandOrigin client(const QString &program, const QString &user, const QString &peer);
};
