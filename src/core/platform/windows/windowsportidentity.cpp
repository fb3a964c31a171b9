/*
 * Joins two readings of the same ports: Qt's list, which gives the USB ids and serial numbers, and
 * the Ports class's device nodes, which give the place on the bus. ports() builds the table of
 * places first, then looks up each USB port by its upper-case name. A USB port missing from the
 * table is still listed, with an empty location.
 */
#include "core/platform/windows/windowsportidentity.h"

#include "core/platform/windows/windowsportdevice.h"

#include <QHash>
#include <QSerialPortInfo>

#include <windows.h>

#include <cfgmgr32.h>
#include <devguid.h>
#include <setupapi.h>

#include <vector>

namespace
{
QString locationOf(DEVINST node)
{
    wchar_t text[256] = {};
    // In bytes, and overwritten by the call with the length it found.
    ULONG size = sizeof(text) - sizeof(wchar_t);
    if (CM_Get_DevNode_Registry_PropertyW(node, CM_DRP_LOCATION_INFORMATION, nullptr, text, &size,
                                          0) == CR_SUCCESS)
        return QString::fromWCharArray(text);
    return QString();
}

// Port name -> location information, from the Ports class's device nodes.
QHash<QString, QString> locations()
{
    QHash<QString, QString> found;
    HDEVINFO devices = SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
    if (devices == INVALID_HANDLE_VALUE)
        return found;
    SP_DEVINFO_DATA device = {};
    device.cbSize = sizeof(device);
    for (DWORD index = 0; SetupDiEnumDeviceInfo(devices, index, &device); ++index) {
        const QString name = WindowsPortDevice::portNameOf(devices, device);
        if (name.isEmpty())
            continue;
        QString location = locationOf(device.DevInst);
        // A USB serial converter's port sits below the USB device that has
        // the place on the hub.
        DEVINST parent = 0;
        // Looks one level up only. A port whose own text lacks Port_# takes its parent's, such as
        // Port_#0002.Hub_#0001; if the parent has none, its own text stays.
        if (!location.contains(QLatin1String("Port_#")) &&
            CM_Get_Parent(&parent, device.DevInst, 0) == CR_SUCCESS) {
            const QString above = locationOf(parent);
            if (!above.isEmpty())
                location = above;
        }
        // The upper-case key has to match the one used in ports(). Should two nodes carry one
        // name, the later replaces the earlier.
        found.insert(name.toUpper(), location);
    }
    SetupDiDestroyDeviceInfoList(devices);
    return found;
}
} // namespace

QVector<WindowsPortIdentity::Port> WindowsPortIdentity::ports()
{
    // Read once before the loop, so the device nodes are not walked again for each port.
    const QHash<QString, QString> places = locations();
    QVector<Port> found;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        Port port;
        port.name = info.portName();
        // A port without a vendor id, such as one on the mainboard, is listed with its name alone.
        if (info.hasVendorIdentifier()) {
            port.identity.usb = true;
            port.identity.vendorId = info.vendorIdentifier();
            port.identity.productId = info.productIdentifier();
            port.identity.serial = info.serialNumber();
            port.identity.manufacturer = info.manufacturer();
            port.identity.product = info.description();
            port.identity.location = places.value(port.name.toUpper());
        }
        found.append(port);
    }
    return found;
}
