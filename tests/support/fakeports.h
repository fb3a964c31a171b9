#pragma once

#include "core/board/serialportentry.h"

#include <QStringList>
#include <QVector>

// Ports as a scan would report them, for tests that play the system.
namespace FakePorts
{

// USB serial ports (they report a vendor id), by name.
inline QVector<SerialPortEntry> usb(const QStringList &names)
{
    QVector<SerialPortEntry> entries;
    for (const QString &name : names) {
        SerialPortEntry entry;
        entry.portName = name;
        entry.systemName = name;
        entry.usb = true;
        entry.vendorId = 0x1209;
        entry.productId = 0x0001;
        entries.append(entry);
    }
    return entries;
}

// Ports that are not USB devices: mainboard UARTs and the like.
inline QVector<SerialPortEntry> other(const QStringList &names)
{
    QVector<SerialPortEntry> entries = usb(names);
    for (SerialPortEntry &entry : entries) {
        entry.usb = false;
        entry.vendorId = entry.productId = 0;
    }
    return entries;
}

} // namespace FakePorts
