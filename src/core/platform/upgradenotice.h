#pragma once

#include <QObject>

// The word that this machine's package is being upgraded or removed, so that
// every tray program, in whichever session it runs, ends in order before its
// files are replaced: a file still in use would be queued for the reboot and
// leave the versions mixed until then. The service holds the word's object
// for the machine; the installer gives the word; the tray programs watch for
// it. Made by the platform (Platform::createUpgradeNotice()); none where the
// package manager needs no such word.
class UpgradeNotice : public QObject
{
    Q_OBJECT

public:
    enum class Role {
        // The service: makes the object, with rights that let only the
        // system and administrators give the word.
        Hold,
        // A tray program: upgradeStarting() once the word is given.
        Watch,
    };

    using QObject::QObject;

signals:
    void upgradeStarting();
};
