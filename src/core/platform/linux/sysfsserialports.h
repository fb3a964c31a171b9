#pragma once

#include "core/board/serialportentry.h"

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

private:
    QString ttyClassFolder;
};
