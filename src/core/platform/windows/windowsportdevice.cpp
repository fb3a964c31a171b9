/*
 * Collects COM ports from three sources that need not agree: the present device nodes of the Ports
 * class, the SERIALCOMM values in the registry, and the DOS device names. present() reads each
 * node's port name and texts and has chainOf() climb the device tree for the instance ids.
 * identityOf() works on such a chain alone, without a system call, and relies on its order, the
 * port's own node first. A failed read gives an empty text or a shorter list, not an error.
 */
#include "core/platform/windows/windowsportdevice.h"

#include <QRegularExpression>

#include <windows.h>

#include <cfgmgr32.h>
#include <devguid.h>
#include <setupapi.h>

#include <vector>

namespace
{
// Empty for a property that is absent, is not plain text, or does not fit the buffer.
QString registryText(HDEVINFO devices, SP_DEVINFO_DATA &device, DWORD property)
{
    // Zeroed, and the call is told of one character less than there is, so the text ends in a null
    // even where the stored value has none.
    wchar_t text[512] = {};
    DWORD type = 0;
    if (!SetupDiGetDeviceRegistryPropertyW(devices, &device, property, &type,
                                           reinterpret_cast<BYTE *>(text),
                                           sizeof(text) - sizeof(wchar_t), nullptr) ||
        type != REG_SZ)
        return QString();
    return QString::fromWCharArray(text);
}

QString instanceIdOf(DEVINST node)
{
    // An empty result ends the walk in chainOf().
    wchar_t id[MAX_DEVICE_ID_LEN + 1] = {};
    if (CM_Get_Device_IDW(node, id, MAX_DEVICE_ID_LEN, 0) != CR_SUCCESS)
        return QString();
    return QString::fromWCharArray(id);
}

// The instance ids from the node up, as far as a USB device: a hub or the
// root above it tells nothing of the board.
QStringList chainOf(DEVINST node)
{
    QStringList chain;
    // The bound matters for a port with no USB device above it, which would otherwise collect ids
    // up to the root of the device tree.
    for (int step = 0; step < 4; ++step) {
        const QString id = instanceIdOf(node);
        if (id.isEmpty())
            break;
        chain << id;
        if (id.startsWith(QLatin1String("USB\\"), Qt::CaseInsensitive) &&
            !id.contains(QLatin1String("&MI_"), Qt::CaseInsensitive))
            break;
        DEVINST parent = 0;
        if (CM_Get_Parent(&parent, node, 0) != CR_SUCCESS)
            break;
        node = parent;
    }
    return chain;
}
} // namespace

QString WindowsPortDevice::portNameOf(HDEVINFO devices, SP_DEVINFO_DATA &device)
{
    // DIREG_DEV opens the key of the device itself; DIREG_DRV would open its driver's key.
    HKEY key = SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    // This call reports failure as INVALID_HANDLE_VALUE, not as null.
    if (key == INVALID_HANDLE_VALUE)
        return QString();
    wchar_t name[64] = {};
    // Counted in bytes: 128 less 2 leaves 126, so 63 characters at most and a null after them.
    DWORD size = sizeof(name) - sizeof(wchar_t);
    DWORD type = 0;
    const LONG read =
        RegQueryValueExW(key, L"PortName", nullptr, &type, reinterpret_cast<BYTE *>(name), &size);
    RegCloseKey(key);
    return read == ERROR_SUCCESS && type == REG_SZ ? QString::fromWCharArray(name) : QString();
}

QVector<WindowsPortDevice::Device> WindowsPortDevice::present()
{
    QVector<Device> found;
    HDEVINFO devices = SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
    if (devices == INVALID_HANDLE_VALUE)
        return found;
    SP_DEVINFO_DATA node = {};
    // Has to be set before the first enumeration call, which otherwise fails and leaves the list
    // empty.
    node.cbSize = sizeof(node);
    for (DWORD index = 0; SetupDiEnumDeviceInfo(devices, index, &node); ++index) {
        Device device;
        device.port = portNameOf(devices, node);
        if (device.port.isEmpty())
            continue;
        device.name = registryText(devices, node, SPDRP_FRIENDLYNAME);
        if (device.name.isEmpty())
            device.name = registryText(devices, node, SPDRP_DEVICEDESC);
        device.manufacturer = registryText(devices, node, SPDRP_MFG);
        device.driver = registryText(devices, node, SPDRP_SERVICE);
        device.location = registryText(devices, node, SPDRP_LOCATION_INFORMATION);
        device.instanceIds = chainOf(node.DevInst);
        found.append(device);
    }
    // The entries found hold their own copies of the texts, so they outlive the list freed here.
    SetupDiDestroyDeviceInfoList(devices);
    return found;
}

// Read with the registry's own calls: its value names ("\Device\Serial0")
// hold backslashes, which QSettings would take for keys.
QStringList WindowsPortDevice::listedPorts()
{
    QStringList ports;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_QUERY_VALUE,
                      &key) != ERROR_SUCCESS)
        return ports;
    for (DWORD index = 0;; ++index) {
        // Buffers and sizes are set anew for each value, because the call writes the lengths it
        // found back into the sizes, and a short value would leave too little room for the next.
        // The name's size counts characters, the data's counts bytes.
        wchar_t name[256] = {};
        DWORD nameSize = DWORD(sizeof(name) / sizeof(name[0]));
        wchar_t data[64] = {};
        DWORD dataSize = sizeof(data) - sizeof(wchar_t);
        DWORD type = 0;
        const LONG read = RegEnumValueW(key, index, name, &nameSize, nullptr, &type,
                                        reinterpret_cast<BYTE *>(data), &dataSize);
        if (read == ERROR_NO_MORE_ITEMS)
            break;
        if (read == ERROR_SUCCESS && type == REG_SZ && data[0] != 0)
            ports << QString::fromWCharArray(data);
    }
    RegCloseKey(key);
    return ports;
}

QStringList WindowsPortDevice::dosDevicePorts()
{
    static const QRegularExpression comName(QStringLiteral("^COM[0-9]+$"),
                                            QRegularExpression::CaseInsensitiveOption);
    // With a null name the call returns all device names in one block, each ended by a null. If
    // they do not fit it returns 0, the loop does not run and the list stays empty.
    std::vector<wchar_t> names(64 * 1024);
    const DWORD length = QueryDosDeviceW(nullptr, names.data(), DWORD(names.size()));
    QStringList ports;
    for (DWORD at = 0; at < length && names[at] != 0;) {
        const QString name = QString::fromWCharArray(&names[at]);
        if (comName.match(name).hasMatch())
            ports << name;
        // Steps over the name and its null: COM5 at 10 is followed by the next name at 15.
        at += DWORD(name.size()) + 1;
    }
    return ports;
}

UsbIdentity WindowsPortDevice::identityOf(const QStringList &instanceIds)
{
    static const QRegularExpression usbId(
        QStringLiteral("^USB\\\\VID_([0-9A-F]{4})&PID_([0-9A-F]{4})([^\\\\]*)\\\\([^\\\\]+)$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression busId(
        QStringLiteral("^[A-Z0-9_]+\\\\VID_([0-9A-F]{4})\\+PID_([0-9A-F]{4})\\+([^\\\\]+)\\\\"),
        QRegularExpression::CaseInsensitiveOption);
    UsbIdentity identity;
    QString busSerial;
    for (const QString &id : instanceIds) {
        const QRegularExpressionMatch usb = usbId.match(id);
        if (usb.hasMatch()) {
            // Set for an interface too, so vendor and product are known even if the chain ends
            // before the device itself.
            identity.usb = true;
            identity.vendorId = quint16(usb.captured(1).toUInt(nullptr, 16));
            identity.productId = quint16(usb.captured(2).toUInt(nullptr, 16));
            // An interface of a composite device: the device is above it.
            if (usb.captured(3).contains(QLatin1String("&MI_"), Qt::CaseInsensitive))
                continue;
            const QString last = usb.captured(4);
            identity.serial = last.contains(QLatin1Char('&')) ? QString() : last;
            // Ends the search even when the serial number is empty, so one noted from a vendor's
            // bus is not used once the USB device is found.
            return identity;
        }
        const QRegularExpressionMatch bus = busId.match(id);
        // The nearest bus id wins, and a USB id higher up still overwrites it. For
        // FTDIBUS\VID_0403+PID_6001+A50285BIA\0000 alone, the part kept is A50285BIA, and the
        // serial number becomes A50285BI.
        if (bus.hasMatch() && !identity.usb) {
            identity.usb = true;
            identity.vendorId = quint16(bus.captured(1).toUInt(nullptr, 16));
            identity.productId = quint16(bus.captured(2).toUInt(nullptr, 16));
            busSerial = bus.captured(3);
        }
    }
    // No USB device above a vendor's bus: its id's serial number, which
    // the driver ends with the port's letter (A for the first).
    if (identity.serial.isEmpty() && busSerial.size() > 1)
        identity.serial = busSerial.left(busSerial.size() - 1);
    return identity;
}
