/*
 * Builds port entries and USB identities from the folders, links and attribute files of sysfs.
 * list() walks the whole tty class folder, while identity() and deviceNumber() start from one name
 * that has() must first confirm. For the USB part, list() and identity() resolve the tty's device
 * link and climb from there to the nearest folder with an idVendor file. Only the class folder's
 * path is kept, so each call reads the system afresh.
 */
#include "core/platform/linux/sysfsserialports.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace
{
// How far above a tty's device the USB device that owns it may sit: the
// interface, then the device (ttyACM), or one more for usb-serial (ttyUSB).
constexpr int maxUsbAncestorLevels = 4;

QString readAttribute(const QString &path)
{
    // A missing or unreadable file gives the same empty string as an empty one. Trimming drops the
    // newline that ends a sysfs value, which would otherwise spoil comparisons such as the one
    // with "0".
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.read(4096)).trimmed();
}

// Fills in the USB identity of the device that owns deviceFolder, if any.
void readUsbIdentity(const QString &deviceFolder, SerialPortEntry &entry)
{
    QDir folder(deviceFolder);
    // Level 0 is deviceFolder itself, so up to five folders are looked at. A ttyACM's device link
    // leads to the interface and the USB device is found at level 1; a ttyUSB has its own folder
    // below the interface, so it is found at level 2.
    for (int level = 0; level <= maxUsbAncestorLevels; ++level) {
        if (folder.exists(QStringLiteral("idVendor"))) {
            bool vendorOk = false;
            bool productOk = false;
            const uint vendor =
                readAttribute(folder.filePath(QStringLiteral("idVendor"))).toUInt(&vendorOk, 16);
            const uint product =
                readAttribute(folder.filePath(QStringLiteral("idProduct"))).toUInt(&productOk, 16);
            // The ids are hexadecimal without a prefix: "0403" is 0x0403. A vendor that does not
            // parse leaves the entry as not USB, while a bad product id only becomes 0.
            if (!vendorOk || vendor > 0xffff)
                return;
            entry.usb = true;
            entry.vendorId = quint16(vendor);
            entry.productId = productOk && product <= 0xffff ? quint16(product) : 0;
            entry.description = readAttribute(folder.filePath(QStringLiteral("product")));
            entry.manufacturer = readAttribute(folder.filePath(QStringLiteral("manufacturer")));
            return;
        }
        if (folder.isRoot() || !folder.cdUp())
            return;
    }
}

// The USB device above deviceFolder: its folder, empty when there is none.
QString usbDeviceFolder(const QString &deviceFolder)
{
    QDir folder(deviceFolder);
    for (int level = 0; level <= maxUsbAncestorLevels; ++level) {
        if (folder.exists(QStringLiteral("idVendor")))
            return folder.absolutePath();
        if (folder.isRoot() || !folder.cdUp())
            break;
    }
    return QString();
}
} // namespace

SysfsSerialPorts::SysfsSerialPorts(QString ttyClassFolder)
    : ttyClassFolder(std::move(ttyClassFolder))
{
}

QVector<SerialPortEntry> SysfsSerialPorts::list() const
{
    QVector<SerialPortEntry> entries;
    const QDir ttyClass(ttyClassFolder);
    const QStringList names =
        ttyClass.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    // Name order is by text, so ttyS10 comes before ttyS2.
    for (const QString &name : names) {
        const QString ttyFolder = ttyClass.filePath(name);
        // The link is resolved before the climb because cdUp() works on the path's text: from
        // ttyUSB0/device it would step to the class entry, not to the parent of the real device.
        const QString device = QFileInfo(ttyFolder + QStringLiteral("/device")).canonicalFilePath();
        if (device.isEmpty())
            continue; // virtual: consoles, ptmx
        // A tty without a type file reads as empty here and is kept.
        const QString uartType = readAttribute(ttyFolder + QStringLiteral("/type"));
        if (uartType == QLatin1String("0"))
            continue; // a reserved UART slot with no hardware behind it

        SerialPortEntry entry;
        entry.portName = name;
        entry.systemName = name;
        readUsbIdentity(device, entry);
        entries.append(entry);
    }
    return entries;
}

bool SysfsSerialPorts::has(const QString &ttyName) const
{
    // The name becomes part of a path, so an empty one, or one with a slash, would test for some
    // other file than a tty's own.
    return !ttyName.isEmpty() && !ttyName.contains(QLatin1Char('/')) &&
           QFileInfo::exists(ttyClassFolder + QLatin1Char('/') + ttyName + QStringLiteral("/dev"));
}

QString SysfsSerialPorts::deviceNumber(const QString &ttyName) const
{
    return has(ttyName)
               ? readAttribute(ttyClassFolder + QLatin1Char('/') + ttyName + QStringLiteral("/dev"))
               : QString();
}

UsbIdentity SysfsSerialPorts::identity(const QString &ttyName) const
{
    UsbIdentity identity;
    if (!has(ttyName))
        return identity;
    const QString ttyFolder = ttyClassFolder + QLatin1Char('/') + ttyName;
    const QString device = QFileInfo(ttyFolder + QStringLiteral("/device")).canonicalFilePath();
    // The driver link leads to the driver's folder, whose name is the driver's, such as cdc_acm.
    // It is filled in before the USB search, so a port that is not USB can have a driver too.
    identity.driver =
        QFileInfo(QFileInfo(device + QStringLiteral("/driver")).canonicalFilePath()).fileName();
    const QString usb = usbDeviceFolder(device);
    if (usb.isEmpty())
        return identity;
    bool vendorOk = false;
    bool productOk = false;
    const uint vendor = readAttribute(usb + QStringLiteral("/idVendor")).toUInt(&vendorOk, 16);
    const uint product = readAttribute(usb + QStringLiteral("/idProduct")).toUInt(&productOk, 16);
    if (!vendorOk || vendor > 0xffff)
        return identity;
    identity.usb = true;
    identity.vendorId = quint16(vendor);
    identity.productId = productOk && product <= 0xffff ? quint16(product) : 0;
    identity.serial = readAttribute(usb + QStringLiteral("/serial"));
    identity.manufacturer = readAttribute(usb + QStringLiteral("/manufacturer"));
    identity.product = readAttribute(usb + QStringLiteral("/product"));
    // The folder is named after the device's place on the bus: 1-1.4 is bus 1, port 1, then port 4
    // of the hub there.
    identity.location = QFileInfo(usb).fileName();
    return identity;
}
