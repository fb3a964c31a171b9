#pragma once

#include "control/controladmission.h"

#include <QString>
#include <QtGlobal>

// Who is at the other end of a control connection, as the system tells it
// (never as the client says), and whether it may send commands to the board.
// Reading the state is open to every local user; commands are for those who
// could open the serial port themselves, so the endpoint grants nobody more
// than they have.
// Linux: the peer's credentials from the socket (SO_PEERCRED, its groups from
// SO_PEERGROUPS or else the group database); root, the owner's own user and
// the members of the command group may command.
// Windows: the pipe client's token, through impersonation; the owner's own
// user and members of Administrators may command.
class ControlPeer
{
public:
    // descriptor: the connected socket (Linux) or the pipe's handle (Windows).
    // commandGroup: the group whose members may command (Linux only).
    // appGroup: a group whose members may register applications besides
    // those who may command (Linux only; empty: none).
    // Windows asks once data was read from the pipe, so the owner makes this
    // at the first command.
    ControlPeer(qintptr descriptor, const QString &commandGroup,
                const QString &appGroup = QString());

    bool mayCommand() const { return allowed; }
    // Root or the owner's own user (Linux), Administrators or the owner's
    // user (Windows): may change what any user registered.
    bool isAdministrator() const { return administrator; }
    // May change the owner's configuration (its checks): root and the
    // owner's own user (Linux), Administrators and the owner's user
    // (Windows), those who could edit the owner's settings themselves.
    bool mayConfigure() const { return administrator; }
    // Why such a change is refused: for the client and the journal.
    QString configurationRefusal() const;
    // May register an application: whoever may command, and the members of
    // the application group.
    bool mayRegister() const { return allowed || appGroupMember; }
    // "uid 1000 (alice), pid 4321": for the journal.
    QString description() const { return who; }
    // Why commands are refused: for the client and the journal.
    QString refusal() const { return why; }
    // The peer's program by its full path, and its user's name, where the
    // system tells them; empty otherwise.
    QString program() const { return programPath; }
    QString user() const { return peerUser; }

    // Where the peer stands for a slot of the endpoint, read as it connects.
    // Linux: root and the owner's own user, the command group's members, and
    // the others, each by uid. Windows: the owner's own user and SYSTEM, and
    // the others, each by the user's SID.
    static ControlAdmission::Peer standingOf(qintptr descriptor, const QString &commandGroup);

    // Linux: the group of the port's device node when it exists and is not
    // root's, else "dialout". Windows: empty.
    static QString commandGroupFor(const QString &portPath);

private:
    bool allowed = false;
    bool administrator = false;
    bool appGroupMember = false;
    QString who;
    QString why;
    QString programPath;
    QString peerUser;
};
