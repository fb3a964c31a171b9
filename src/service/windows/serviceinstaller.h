#pragma once

#include <QString>

// The service's own install step, for a copy unpacked from the zip
// (tarvelle-monitord --install / --uninstall); the MSI does the same through
// Windows Installer and calls only setRecoveryActions(). Each returns an
// error text, empty on success. All need an administrator.
class ServiceInstaller
{
public:
    // Registers the service (automatic start, LocalSystem) for this program,
    // its recovery actions and its event source, then starts it.
    static QString install(const QString &program);
    // Restart on failure: after 5 s, again after 5 s, then after 30 s; the
    // count starts over after a day without failures.
    static QString setRecoveryActions();
    // Stops the service, waiting for the orderly stop, and removes it and its
    // event source. The machine's settings and the journal stay.
    static QString uninstall();
    // Removes this user's log-on start of the tray program when it starts a
    // program in folder, the one being removed; another one's stays. Run as
    // the user who uninstalls (an MSI's impersonated step).
    static QString forgetAutostart(const QString &folder);
};
