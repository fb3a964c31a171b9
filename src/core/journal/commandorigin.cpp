/*
 * Builds the origin of a client's command, setting the kind because it defaults to Menu.
 */
#include "core/journal/commandorigin.h"

CommandOrigin CommandOrigin::client(const QString &program, const QString &user,
                                    const QString &peer)
{
    CommandOrigin origin;
    origin.kind = Kind::Client;
    origin.program = program;
    origin.user = user;
    origin.peer = peer;
    return origin;
}
