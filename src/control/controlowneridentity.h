#pragma once

#include <QString>
#include <QtGlobal>

// Whether the program serving a control endpoint the client reached may be
// trusted with the board: a program that made the endpoint's name first
// (while the service was stopped, say) would otherwise show a state it
// made up and swallow the user's commands. Asked of the system, never of
// what the owner says.
// Linux: the socket's peer (SO_PEERCRED) is root, the service's own user or
// this user.
// Windows: the pipe's server process (GetNamedPipeServerProcessId) is the
// system service's, as its service manager names it, or runs as SYSTEM; at
// a user's endpoint, runs as this user.
class ControlOwnerIdentity
{
public:
    // descriptor: the connected socket (Linux) or the pipe's handle
    // (Windows); systemEndpoint: the system's endpoint, not a user's.
    // Empty when trusted, else why not, for the user to read.
    static QString distrust(qintptr descriptor, bool systemEndpoint);
};
