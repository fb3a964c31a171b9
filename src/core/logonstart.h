#pragma once

#include <QString>

// Starting the program at each log-on: the Run key of the current user on
// Windows, a freedesktop autostart entry elsewhere.
namespace LogonStart
{

bool isRegistered();
// Registers the given executable; false when the entry could not be written.
bool setRegistered(bool on, const QString &executablePath);

#ifdef Q_OS_WIN
// The Run value: the path in quotes, so that Windows does not guess where a
// path with spaces ends and start C:\Program.exe in its place.
QString runValue(const QString &executablePath);
#endif

} // namespace LogonStart
