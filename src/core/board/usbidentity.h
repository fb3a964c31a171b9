#pragma once

#include <QString>
#include <QtGlobal>

// What a USB serial adapter or board is, whatever name the system gives its
// port today: its vendor and product, its serial number when it has one, and
// where it sits on the bus (for one without a serial number).
struct UsbIdentity {
    bool usb = false;
    quint16 vendorId = 0;
    quint16 productId = 0;
    QString serial;
    // The USB path ("1-1.4") on Linux, the location information on Windows.
    QString location;
    QString manufacturer;
    QString product;
    // The kernel driver bound to the port (cdc_acm, ch341-uart, ftdi_sio).
    QString driver;

    // "1a86:7523"
    QString ids() const
    {
        return QStringLiteral("%1:%2")
            .arg(vendorId, 4, 16, QLatin1Char('0'))
            .arg(productId, 4, 16, QLatin1Char('0'));
    }
    // Two ports are one device's when their identities match: the serial
    // number where there is one, the place on the bus otherwise.
    bool sameDevice(const UsbIdentity &other) const
    {
        if (!usb || !other.usb || vendorId != other.vendorId || productId != other.productId)
            return false;
        if (!serial.isEmpty() || !other.serial.isEmpty())
            return serial == other.serial;
        return !location.isEmpty() && location == other.location;
    }
};
