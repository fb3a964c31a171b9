#pragma once

#include <QString>
#include <QStringList>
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

    // As the settings keep it: "1a86:7523 serial=A9X3K1", or
    // "1a86:7523 location=Port_#0002.Hub_#0001" without a serial number;
    // empty for no USB device.
    QString toText() const
    {
        if (!usb)
            return QString();
        return serial.isEmpty() ? ids() + QStringLiteral(" location=") + location
                                : ids() + QStringLiteral(" serial=") + serial;
    }
    // Not usb for a text that is none of those.
    static UsbIdentity fromText(const QString &text)
    {
        UsbIdentity identity;
        const int space = text.indexOf(QLatin1Char(' '));
        const QStringList ids = text.left(space).split(QLatin1Char(':'));
        const QString rest = space < 0 ? QString() : text.mid(space + 1);
        bool vendorOk = false;
        bool productOk = false;
        const uint vendor = ids.value(0).toUInt(&vendorOk, 16);
        const uint product = ids.value(1).toUInt(&productOk, 16);
        if (ids.size() != 2 || !vendorOk || !productOk || vendor > 0xffff || product > 0xffff)
            return identity;
        if (rest.startsWith(QLatin1String("serial=")))
            identity.serial = rest.mid(7);
        else if (rest.startsWith(QLatin1String("location=")))
            identity.location = rest.mid(9);
        if (identity.serial.isEmpty() && identity.location.isEmpty())
            return identity;
        identity.usb = true;
        identity.vendorId = quint16(vendor);
        identity.productId = quint16(product);
        return identity;
    }
};

#include <QMetaType>
Q_DECLARE_METATYPE(UsbIdentity)
