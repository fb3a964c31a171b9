#pragma once

#include <QString>

// A sysfs tree of the test's own, shaped as the kernel's: /sys/class/tty's
// links into /sys/devices, the USB device's attribute files above the
// interface, the driver's link. For code that reads a replaceable root, or
// bound over /sys in a private mount namespace.
class SysfsTree
{
public:
    explicit SysfsTree(const QString &root) : root(root) {}

    // A USB serial port: ttyName (ttyUSB0), its device number ("188:0"),
    // the USB ids in hex, the serial number (empty: none), the place on the
    // bus ("1-1.4") and the driver (ch341-uart).
    bool addUsbSerial(const QString &ttyName, const QString &deviceNumber, const QString &vendor,
                      const QString &product, const QString &serial, const QString &busPath,
                      const QString &driver) const;

    QString path() const { return root; }

private:
    QString root;
};
