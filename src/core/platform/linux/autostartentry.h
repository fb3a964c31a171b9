#pragma once

#include <QString>

// Log-on start through a freedesktop autostart entry in the user's
// configuration folder ($XDG_CONFIG_HOME/autostart).
namespace AutostartEntry
{

QString filePath();

// The executable path as one Exec argument: quoted and escaped by the
// Desktop Entry rules, then with the string escapes of the file format.
QString execValue(const QString &executablePath);

// True when the entry exists and the desktop has not switched it off.
bool isRegistered();

// Writes the whole entry atomically; touches no other file.
bool add(const QString &executablePath);

bool remove();

} // namespace AutostartEntry
