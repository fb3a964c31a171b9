#pragma once

#include "core/board/serialportentry.h"
#include "core/board/usbidentity.h"

#include <QString>
#include <QVector>

// Lists the serial ports from the kernel's tty class folder in sysfs. It reads
// attribute files and links only: QSerialPortInfo opens each 8250 UART to
// probe it, which raises DTR and RTS on whatever is attached there.
class SysfsSerialPorts
{
public:
    explicit SysfsSerialPorts(QString ttyClassFolder = QStringLiteral("/sys/class/tty"));

    // Ports with a device behind them, in name order. A UART slot the kernel
    // reserves without hardware (type 0) is left out, like virtual consoles.
    QVector<SerialPortEntry> list() const;

    // The USB identity and driver of the tty of this name (ttyUSB0); not usb
    // when it has none or is not there.
    UsbIdentity identity(const QString &ttyName) const;
    // Whether the tty class has a device of this name.
    bool has(const QString &ttyName) const;
    // Its device number, "188:0"; empty when unknown.
    QString deviceNumber(const QString &ttyName) const;

private:
    QString ttyClassFolder;
};
