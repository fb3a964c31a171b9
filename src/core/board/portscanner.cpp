#include "core/board/portscanner.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

#include "core/platform/platform.h"

PortScanner::PortScanner(Lister lister, QString stableNameFolder)
    : lister(std::move(lister)), stableNameFolder(std::move(stableNameFolder))
{
}

QVector<SerialPortEntry> PortScanner::scan() const
{
    QVector<SerialPortEntry> entries = lister ? lister() : QVector<SerialPortEntry>();
    std::stable_partition(entries.begin(), entries.end(),
                          [](const SerialPortEntry &entry) { return entry.usb; });
    if (stableNameFolder.isEmpty())
        return entries;
    const QHash<QString, QString> stable = stableNames(stableNameFolder);
    for (SerialPortEntry &entry : entries) {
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
        if (found >= 0)
            return -1;
        found = i;
    }
    return found;
}

int PortScanner::indexOfPort(const QVector<SerialPortEntry> &entries, const QString &port,
                             const Platform &platform)
{
    if (port.isEmpty())
        return -1;
    for (int i = 0; i < entries.size(); ++i) {
        if (platform.namesPort(port, entries[i]))
            return i;
    }
    return -1;
}

int PortScanner::indexOfMovedBoard(const QVector<SerialPortEntry> &entries, const QString &stored,
                                   const UsbIdentity &identity, const Platform &platform)
{
    if (!identity.usb || stored.isEmpty())
        return -1;
    for (int i = 0; i < entries.size(); ++i) {
        const SerialPortEntry &entry = entries[i];
        if (!entry.usb || !platform.portIdentity(entry.portName).sameDevice(identity))
            continue;
        return platform.namesPort(stored, entry) ? -1 : i;
    }
    return -1;
}

QString PortScanner::displayText(const SerialPortEntry &entry)
{
    QString details = entry.description;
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
        const QString target = QFileInfo(info.symLinkTarget()).fileName();
        if (!target.isEmpty())
            names.insert(target, links.filePath(info.fileName())); // first by name wins
    }
    return names;
}

PortScanner::PortScanner(const Platform &platform)
    : PortScanner([&platform] { return platform.serialPorts(); }, platform.stableNameFolder())
{
}
