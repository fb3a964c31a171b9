#pragma once

#include "core/board/usbidentity.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <windows.h>

#include <setupapi.h>

// What Windows knows of its COM ports without opening one: the present
// devices of the Ports class (SetupAPI: the port's name in the device's
// key, its friendly name, maker, driver service, location, and the instance
// ids of the device and the ones above it), and the ports the system lists
// in HKLM\HARDWARE\DEVICEMAP\SERIALCOMM, which also holds ports that have
// no device node (a driver's own, or Wine's).
class WindowsPortDevice
{
public:
    struct Device {
        QString port; // COM5
        QString name; // "USB-SERIAL CH340 (COM5)"
        QString manufacturer;
        QString driver; // the driver's service: usbser, CH341SER_A64, FTDIBUS
        QString location;
        // The port's device first, then its parents up to the USB device.
        QStringList instanceIds;
    };

    static QVector<Device> present();
    // The COM name in a Ports device's key ("PortName"), empty if none.
    static QString portNameOf(HDEVINFO devices, SP_DEVINFO_DATA &device);
    static QStringList listedPorts();
    // The COM names the object manager knows (QueryDosDevice), whether or
    // not a driver lists them.
    static QStringList dosDevicePorts();

    // The USB identity in a chain of instance ids, nearest first: the USB
    // device's vendor and product (USB\VID_1A86&PID_7523\...), and its serial
    // number, the last part of its id when Windows took it from the device
    // (an id Windows made up instead holds '&'). A port of a composite
    // device (&MI_00) or of a vendor's bus (FTDIBUS\VID_0403+PID_6001+...)
    // takes the serial number from the USB device above it.
    static UsbIdentity identityOf(const QStringList &instanceIds);
};
