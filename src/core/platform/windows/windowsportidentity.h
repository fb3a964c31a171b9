#pragma once

#include "core/board/usbidentity.h"

#include <QString>
#include <QVector>

// What is behind each COM port: the USB vendor, product and serial number as
// Qt reads them from the port registry, and, for a device without a serial
// number, its place on the bus (the location information of the port's
// device node or of its parent, "Port_#0002.Hub_#0001"). Reads device
// properties only; no port is opened.
class WindowsPortIdentity
{
public:
    struct Port {
        QString name; // COM7
        UsbIdentity identity;
    };
    static QVector<Port> ports();
};
