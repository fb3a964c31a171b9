#pragma once

#include "core/platform/upgradenotice.h"

class QTimer;
class QWinEventNotifier;

// The word is a manual-reset event in the Global namespace, which every
// session sees and which only the system and administrators may create:
// a user cannot make it before the service and give the word to everyone.
// The service makes it with a DACL that gives everyone logged on no more than
// SYNCHRONIZE; the installer's helper, run as the system, sets it. A tray
// program started while the service was not running finds it later (the
// helper makes it too where no one has).
class WindowsUpgradeNotice : public UpgradeNotice
{
    Q_OBJECT

public:
    // Also written in the installer's helper (src/installer/closetray.cpp).
    static const wchar_t eventName[];
    // Who may do what with it, as SDDL: the system and Administrators all,
    // authenticated users SYNCHRONIZE (wait for it) alone.
    static const wchar_t eventRights[];

    WindowsUpgradeNotice(Role role, QObject *parent = nullptr);
    ~WindowsUpgradeNotice() override;

private:
    void hold();
    void watch();

    void *event = nullptr; // HANDLE
    QWinEventNotifier *notifier = nullptr;
    QTimer *retry = nullptr;
};
