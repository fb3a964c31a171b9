#pragma once

#include <QString>

// One serial port as a scan found it. Plain data, so that tests can describe
// ports the machine does not have.
struct SerialPortEntry {
    // What gets stored under "Port" and opened: the stable /dev/serial/by-id
    // path where the system offers one, otherwise the system's own name.
    QString portName;
    // The name the system gives it now: ttyACM0, ttyS0, COM3.
    QString systemName;
    // Product text and maker, as far as the device reports them.
    QString description;
    QString manufacturer;
    // True when the port reports a USB vendor id: only such a port may be
    // chosen without the user.
    bool usb = false;
    quint16 vendorId = 0;
    quint16 productId = 0;
};
