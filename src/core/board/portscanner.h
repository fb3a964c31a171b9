#pragma once

#include "core/board/serialportentry.h"
#include "core/board/usbidentity.h"

#include <QHash>
#include <QString>
#include <QVector>

#include <functional>

class Platform;

// Lists the serial ports for the user to choose from, USB ports first, and
// says which one, if any, may be chosen without asking. Listing never opens
// a device: opening a UART raises its modem lines, which can upset whatever
// is attached there.
class PortScanner
{
public:
    using Lister = std::function<QVector<SerialPortEntry>()>;

    // The lister and the folder of stable names belong to this instance, so
    // tests play the system without touching the machine's ports.
    PortScanner(Lister lister, QString stableNameFolder);
    // The platform's ports and stable names; the platform outlives the scanner.
    explicit PortScanner(const Platform &platform);

    // Every port the lister reports, USB ports first, otherwise in listing
    // order; a port with a stable name carries it as its portName.
    QVector<SerialPortEntry> scan() const;

    // The entry that may be selected without the user: the only port with a
    // USB vendor id. -1 when there is none, or several to choose from.
    static int autoSelectIndex(const QVector<SerialPortEntry> &entries);
    // The entry a stored "Port" value names (stable path, system name or
    // /dev path); -1 when none does.
    static int indexOfPort(const QVector<SerialPortEntry> &entries, const QString &port,
                           const Platform &platform);
    // The entry of the board of this identity, where that is not the stored
    // port: the board came back under another name (ttyUSB0 as ttyUSB1, COM5
    // as COM7). -1 without an identity, when no USB port listed is that
    // board, or when the stored port still is. Reads what each USB port is;
    // opens none.
    static int indexOfMovedBoard(const QVector<SerialPortEntry> &entries, const QString &stored,
                                 const UsbIdentity &identity, const Platform &platform);
    // "ttyACM0 — Tarvelle Watchdog (Brumholt)"; a stable path also names the
    // device it points at now.
    static QString displayText(const SerialPortEntry &entry);

    // System name -> stable path, from the symbolic links in folder. The
    // links are read, never followed to the device.
    static QHash<QString, QString> stableNames(const QString &folder);

private:
    Lister lister;
    QString stableNameFolder;
};
