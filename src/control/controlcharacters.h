#pragma once

#include <QString>

// Text from outside (a client's request, a port's name, the system's reason
// for an error, a line of an old journal) made fit for a line of its own: no
// character in it ends, cuts or rewrites a line. A NUL ends a C string and
// every reader that goes by one; an escape sequence rewrites a terminal's
// screen. Shared by the journal and by the command line that prints it.
class ControlCharacters
{
public:
    // White space that breaks or spaces a line (tab, line feed, carriage
    // return, the Unicode line and paragraph separators) becomes a space;
    // every other control character (C0, DEL, C1) becomes U+FFFD, so that
    // one can still see that something was there.
    static QString replaced(const QString &text);
    static bool contains(const QString &text);
};
