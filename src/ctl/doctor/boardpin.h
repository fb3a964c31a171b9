#pragma once

#include "core/board/usbidentity.h"

#include <QString>
#include <QStringList>

// tarvelle-monitorctl pin: a udev rule for the board by what it is, so that
// ModemManager leaves it alone (ID_MM_DEVICE_IGNORE), it keeps one name
// whatever socket it is in (/dev/tarvelle-board, with its serial number when
// it has one, so that two boards stay apart), the service's group may open
// it, and systemd sees it come and go. Port= in the service's configuration
// is pointed at the link. pin --remove undoes it.
class BoardPin
{
public:
    struct Options {
        QString port; // empty: the configuration's Port=
        bool remove = false;
        bool yes = false; // Port= changed without asking
        bool reloadUdev = true;
        QString rulesFolder = QStringLiteral("/etc/udev/rules.d");
        QString configFile = QStringLiteral("/etc/tarvelle-monitor.conf");
        QString sysfs = QStringLiteral("/sys");
    };

    // The rule's file names start with this; purge removes what pin wrote.
    static constexpr const char *ruleFilePrefix = "70-tarvelle-board";
    // The first line of every rule file pin writes.
    static constexpr const char *ruleMarker = "# Written by tarvelle-monitorctl pin.";

    explicit BoardPin(const Options &options);

    // The exit code: 0 done, 1 failed, 3 a usage error.
    int run();

    // The link's name: tarvelle-board, or tarvelle-board-SERIAL.
    static QString linkName(const UsbIdentity &identity);
    // The rule's text for a board of this identity.
    static QString ruleText(const UsbIdentity &identity, const QString &group);
    // The configuration's text with Port= set to port; comments kept.
    static QString withPort(const QString &config, const QString &port);

private:
    int pin();
    int unpin();
    void reload(const QString &ttyName) const;
    bool pointPortAt(const QString &link);

    Options options;
};
