/*
 * Lists the serial ports to choose from, and finds and words the entries of such a list. scan()
 * takes the raw list from the lister handed in, puts USB ports first and swaps in stable names
 * where a folder of links gives them. The static methods then work on the result by index, so an
 * index holds only for the list it came from.
 */
#include "portscanner.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

#ifdef Q_OS_WIN
#include <QSerialPortInfo>
#else
#include "sysfsserialports.h"
#endif

PortScanner::PortScanner(Lister lister, QString stableNameFolder)
    : lister(std::move(lister)), stableNameFolder(std::move(stableNameFolder))
{
}

QVector<SerialPortEntry> PortScanner::scan() const
{
    QVector<SerialPortEntry> entries = lister ? lister() : QVector<SerialPortEntry>();
    // Stable, so that the lister's order stays within each group: COM1, COM7 (USB), COM3, COM9
    // (USB) becomes COM7, COM9, COM1, COM3.
    std::stable_partition(entries.begin(), entries.end(),
                          [](const SerialPortEntry &entry) { return entry.usb; });
    if (stableNameFolder.isEmpty())
        return entries;
    const QHash<QString, QString> stable = stableNames(stableNameFolder);
    for (SerialPortEntry &entry : entries) {
        // Looked up by system name, which stays as it was; only portName becomes the link's path.
        // A port without a link keeps the name the lister gave.
        const QString path = stable.value(entry.systemName);
        if (!path.isEmpty())
            entry.portName = path;
    }
    return entries;
}

int PortScanner::autoSelectIndex(const QVector<SerialPortEntry> &entries)
{
    // With two USB ports either may be a modem or another device: asking
    // the user costs one click, guessing may cost the other device its state.
    int found = -1;
    for (int i = 0; i < entries.size(); ++i) {
        if (!entries[i].usb)
            continue;
        // -1 therefore stands for more than one USB port as well as for none.
        if (found >= 0)
            return -1;
        found = i;
    }
    return found;
}

int PortScanner::indexOfPort(const QVector<SerialPortEntry> &entries, const QString &port)
{
    if (port.isEmpty())
        return -1;
#ifdef Q_OS_WIN
    const Qt::CaseSensitivity nameCase = Qt::CaseInsensitive;
#else
    const Qt::CaseSensitivity nameCase = Qt::CaseSensitive;
#endif
    for (int i = 0; i < entries.size(); ++i) {
        const SerialPortEntry &entry = entries[i];
        if (port.compare(entry.portName, nameCase) == 0 ||
            port.compare(entry.systemName, nameCase) == 0)
            return i;
#ifndef Q_OS_WIN
        // With a stable path in portName, "/dev/ttyUSB0" would match neither name above, so it is
        // tried against the system name too.
        if (port == QStringLiteral("/dev/") + entry.systemName)
            return i;
#endif
    }
    return -1;
}

QString PortScanner::displayText(const SerialPortEntry &entry)
{
    QString details = entry.description;
    // The manufacturer is added only where the description does not name it yet, whatever the
    // case: "Acme cable" made by "ACME" stays as it is.
    if (!entry.manufacturer.isEmpty() && !details.contains(entry.manufacturer, Qt::CaseInsensitive))
        details = details.isEmpty()
                      ? entry.manufacturer
                      : details + QStringLiteral(" (") + entry.manufacturer + QLatin1Char(')');

    QString text = entry.portName;
    if (!details.isEmpty())
        text += QStringLiteral(" — ") + details;
    if (entry.portName != entry.systemName && !entry.systemName.isEmpty())
        text += QStringLiteral(" [") + entry.systemName + QLatin1Char(']');
    return text;
}

QHash<QString, QString> PortScanner::stableNames(const QString &folder)
{
    QHash<QString, QString> names;
    const QDir links(folder);
    // System: a link whose device has gone still names it; the name is all
    // that counts, the device is never touched.
    const QFileInfoList infos = links.entryInfoList(
        QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed);
    for (const QFileInfo &info : infos) {
        if (!info.isSymLink())
            continue;
        // A link to ../../ttyUSB0 gives the key ttyUSB0.
        const QString target = QFileInfo(info.symLinkTarget()).fileName();
        // The list runs in reverse name order and insert() replaces, so of two links to one device
        // the one that sorts first is left.
        if (!target.isEmpty())
            names.insert(target, links.filePath(info.fileName())); // first by name wins
    }
    return names;
}

PortScanner::Lister PortScanner::systemLister()
{
#ifdef Q_OS_WIN
    // The port registry: enumerating reads device properties, opens no port.
    return [] {
        QVector<SerialPortEntry> entries;
        const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
        for (const QSerialPortInfo &info : ports) {
            SerialPortEntry entry;
            entry.portName = info.portName();
            entry.systemName = info.portName();
            entry.description = info.description();
            entry.manufacturer = info.manufacturer();
            entry.usb = info.hasVendorIdentifier();
            entry.vendorId = info.vendorIdentifier();
            entry.productId = info.productIdentifier();
            entries.append(entry);
        }
        return entries;
    };
#else
    return [] { return SysfsSerialPorts().list(); };
#endif
}

QString PortScanner::defaultStableNameFolder()
{
#ifdef Q_OS_WIN
    // An empty folder makes scan() skip the stable names.
    return QString();
#else
    return QStringLiteral("/dev/serial/by-id");
#endif
}
