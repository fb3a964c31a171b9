#pragma once

#include "core/monitorsettings.h"

#include <QDateTime>
#include <QObject>
#include <QString>

// What the board is left doing when the program that feeds it stops in
// order, as the kernel's watchdog drivers choose on their close: with
// Stop_action=pause its timer is paused, unless the system is shutting down
// (a shutdown that hangs must still be reset); with count, the default, it
// counts down its period as at any other silence. Either way the decision is
// said in one sentence with what the board will do and when.
class StopAction : public QObject
{
    Q_OBJECT

public:
    explicit StopAction(QObject *parent = nullptr);

    // Decides for this setting; decided() follows, at once for count. Under
    // systemd (INVOCATION_ID set) pause asks the manager whether the system
    // is shutting down, within a second; on Linux without systemd no
    // shutdown is known. Elsewhere a shutdown cannot be told apart yet, and
    // the board is left counting.
    void decide(MonitorSettings::StopAction setting);
    // Where the one who asks for the stop tells a shutdown from a plain stop
    // (the Windows service manager's controls), decide() believes it.
    void setShutdownKnown(bool shuttingDown) { knownShutdown = shuttingDown ? 1 : 0; }

    // The sentence for a board left counting: it resets the computer one
    // period after the last heartbeat written (invalid: after now).
    static QString countingText(const QDateTime &lastHeartbeat, int periodMinutes,
                                const QDateTime &now);
    static QString pausedText();

signals:
    // pauseBoard: pause the board's timer now. why: the reason the setting
    // did not apply as set (a shutdown, or one that could not be told
    // apart), empty otherwise.
    void decided(bool pauseBoard, const QString &why);

private:
    int knownShutdown = -1; // -1: not told
};
