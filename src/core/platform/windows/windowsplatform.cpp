#include "core/platform/windows/windowsplatform.h"

#include "core/platform/windows/powerbroadcastwatcher.h"

#include <QDateTime>
#include <QDir>
#include <QSerialPortInfo>
#include <QSettings>
#include <QStandardPaths>

#include <windows.h>

namespace
{
const QString runKey =
    QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");
const QString runValueName = QStringLiteral("Tarvelle Monitor");
} // namespace

const Platform &Platform::system()
{
    static const WindowsPlatform platform;
    return platform;
}

// The port registry: enumerating reads device properties, opens no port.
QVector<SerialPortEntry> WindowsPlatform::serialPorts() const
{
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
}

QString WindowsPlatform::stableNameFolder() const
{
    return QString();
}

bool WindowsPlatform::namesPort(const QString &stored, const SerialPortEntry &entry) const
{
    // COM3 and com3 are one port.
    return stored.compare(entry.portName, Qt::CaseInsensitive) == 0 ||
           stored.compare(entry.systemName, Qt::CaseInsensitive) == 0;
}

Platform::Presence WindowsPlatform::portPresence(const QString &) const
{
    // No node to look at without opening: the open tells.
    return Presence::Present;
}

QString WindowsPlatform::portHolder(const QString &) const
{
    return QString();
}

QString WindowsPlatform::openFailureHint(const QString &) const
{
    return QString();
}

SleepWatcher *WindowsPlatform::createSleepWatcher(QObject *parent) const
{
    return new PowerBroadcastWatcher(parent);
}

QString WindowsPlatform::runValue(const QString &executablePath)
{
    return QLatin1Char('"') + QDir::toNativeSeparators(executablePath) + QLatin1Char('"');
}

bool WindowsPlatform::startsAtLogOn() const
{
    return QSettings(runKey, QSettings::NativeFormat).contains(runValueName);
}

bool WindowsPlatform::setStartAtLogOn(bool on, const QString &executablePath) const
{
    QSettings run(runKey, QSettings::NativeFormat);
    if (on)
        run.setValue(runValueName, QVariant(runValue(executablePath)));
    else
        run.remove(runValueName);
    run.sync();
    return run.status() == QSettings::NoError;
}

bool WindowsPlatform::notifyServiceManager(const QByteArray &) const
{
    // The service control manager hears from the service host instead.
    return false;
}

qint64 WindowsPlatform::serviceWatchdogUsec() const
{
    return 0;
}

// Asked of the service manager with the least right there is: any user may
// learn that the service is registered, stopped or not.
bool WindowsPlatform::systemServiceInstalled() const
{
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    if (!manager)
        return false;
    SC_HANDLE service = OpenServiceW(manager, L"TarvelleMonitor", SERVICE_QUERY_STATUS);
    const bool installed = service != nullptr;
    if (service)
        CloseServiceHandle(service);
    CloseServiceHandle(manager);
    return installed;
}

QString WindowsPlatform::stateFolder() const
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

QStringList WindowsPlatform::pingArguments(int replyWaitMs, const QString &address) const
{
    return {QStringLiteral("-n"), QStringLiteral("1"), QStringLiteral("-w"),
            QString::number(replyWaitMs), address.trimmed()};
}

// There is no boot id: the boot time, from the wall clock less the tick
// count, stands for it, and BootInfo::sameBoot() allows it some play.
QString WindowsPlatform::bootId() const
{
    const QDateTime bootTime =
        QDateTime::currentDateTimeUtc().addMSecs(-static_cast<qint64>(GetTickCount64()));
    return bootTime.toString(Qt::ISODate);
}

qint64 WindowsPlatform::uptimeMs() const
{
    return static_cast<qint64>(GetTickCount64());
}
