#pragma once

#include <QStringList>

// One bounded ping of a remote host, run as a separate program.
namespace PingCheck
{

// An address is handed to ping only as one argument that cannot be read as
// an option: not empty, no inner white space, no leading '-'.
bool isSafeAddress(const QString &address);

// The argument list for one echo request with the given reply wait; the
// address goes last, as a single argument, trimmed.
QStringList arguments(int timeoutMs, const QString &address);

// Runs "ping" from PATH and reports whether it exited with 0. The run is
// killed when it takes longer than the reply wait plus a second.
bool hostAnswers(int timeoutMs, const QString &address);

} // namespace PingCheck
