/*
 * Builds the folders, attribute files and links of one USB serial port below the root. Folders
 * come first, since the files and links are placed in them; the first failure skips the remaining
 * steps and gives false, leaving what was already made.
 */
#include "sysfstree.h"

#include <QDir>
#include <QFile>

namespace
{
bool writeText(const QString &path, const QString &text)
{
    QFile file(path);
    // The newline ends the value as in real sysfs, and makes even an empty text count as written.
    return file.open(QIODevice::WriteOnly) && file.write((text + QLatin1Char('\n')).toUtf8()) > 0;
}
} // namespace

bool SysfsTree::addUsbSerial(const QString &ttyName, const QString &deviceNumber,
                             const QString &vendor, const QString &product, const QString &serial,
                             const QString &busPath, const QString &driver) const
{
    const QString usb = QStringLiteral("devices/pci0000:00/0000:00:14.0/usb1/") + busPath;
    const QString interface = usb + QLatin1Char('/') + busPath + QStringLiteral(":1.0");
    const QString port = interface + QLatin1Char('/') + ttyName;
    const QString tty = port + QStringLiteral("/tty/") + ttyName;
    const QDir base(root);
    const QString driverFolder = QStringLiteral("bus/usb-serial/drivers/") + driver;
    // The tty folder is the deepest, so making it also makes the USB device, interface and port
    // folders above it.
    if (!base.mkpath(tty) || !base.mkpath(QStringLiteral("class/tty")) ||
        !base.mkpath(driverFolder))
        return false;
    bool ok = writeText(base.filePath(usb + QStringLiteral("/idVendor")), vendor) &&
              writeText(base.filePath(usb + QStringLiteral("/idProduct")), product) &&
              writeText(base.filePath(usb + QStringLiteral("/manufacturer")),
                        QStringLiteral("Brumholt")) &&
              writeText(base.filePath(usb + QStringLiteral("/product")),
                        QStringLiteral("Tarvelle Watchdog")) &&
              writeText(base.filePath(tty + QStringLiteral("/dev")), deviceNumber);
    // Without a serial number the file is absent, not empty.
    if (!serial.isEmpty())
        ok = ok && writeText(base.filePath(usb + QStringLiteral("/serial")), serial);
    // Relative links, as the kernel makes them: the tree works wherever it is bound.
    ok = ok && QFile::link(QStringLiteral("../../") + tty,
                           base.filePath(QStringLiteral("class/tty/") + ttyName));
    // From port/tty/ttyUSB0, three steps up is the interface folder, which holds the port.
    ok = ok && QFile::link(QStringLiteral("../../../") + ttyName,
                           base.filePath(tty + QStringLiteral("/device")));
    // One step up per path part: "devices/pci0000:00/0000:00:14.0/usb1/1-1.4/1-1.4:1.0/ttyUSB0"
    // has six slashes, so seven steps reach the root.
    const int depth = port.count(QLatin1Char('/')) + 1;
    QString up;
    for (int i = 0; i < depth; ++i)
        up += QStringLiteral("../");
    ok = ok && QFile::link(up + driverFolder, base.filePath(port + QStringLiteral("/driver")));
    return ok;
}
