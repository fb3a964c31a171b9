#include "core/platform/windows/windowsplatform.h"

#include "core/platform/windows/devicenotificationportwatcher.h"
#include "core/platform/windows/powerbroadcastwatcher.h"
#include "core/platform/windows/windowsportidentity.h"
#include "core/platform/windows/windowsreboot.h"
#include "core/platform/windows/windowsupgradenotice.h"

#include <QDateTime>
#include <QDir>
#include <QSerialPortInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStorageInfo>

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

UsbIdentity WindowsPlatform::portIdentity(const QString &port) const
{
    for (const WindowsPortIdentity::Port &known : WindowsPortIdentity::ports()) {
        if (known.name.compare(port, Qt::CaseInsensitive) == 0)
            return known.identity;
    }
    return UsbIdentity();
}

// The COM number follows the USB socket for a device without a serial
// number, and may change for one with it: the device is found by what it is.
QString WindowsPlatform::portWithIdentity(const UsbIdentity &identity) const
{
    for (const WindowsPortIdentity::Port &known : WindowsPortIdentity::ports()) {
        if (known.identity.sameDevice(identity))
            return known.name;
    }
    return QString();
}

PortWatcher *WindowsPlatform::createPortWatcher(QObject *parent) const
{
    return new DeviceNotificationPortWatcher(parent);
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

UpgradeNotice *WindowsPlatform::createUpgradeNotice(UpgradeNotice::Role role, QObject *parent) const
{
    return new WindowsUpgradeNotice(role, parent);
}

NetworkReapply *WindowsPlatform::createNetworkReapply(QObject *) const
{
    // No network manager to ask for a reapply; the step is left out.
    return nullptr;
}

SystemReboot *WindowsPlatform::createSystemReboot(QObject *parent) const
{
    return new WindowsReboot(parent);
}

void WindowsPlatform::syncDisks() const
{
    // Flushing a volume needs an administrator's handle on it; what the
    // service itself wrote is flushed by VerifiedFileWriter already.
}

// Not built for this system yet: the service manager's services, /proc's
// memory, load and processes, and sensors have no reader here.
QStringList WindowsPlatform::unavailableCheckKinds() const
{
    return {QStringLiteral("unit"), QStringLiteral("memory"), QStringLiteral("load"),
            QStringLiteral("process"), QStringLiteral("temperature")};
}

bool WindowsPlatform::diskSpace(const QString &path, DiskSpace *space, QString *error) const
{
    const QStorageInfo volume(path);
    if (!volume.isValid() || !volume.isReady()) {
        *error = QStringLiteral("no volume holds %1").arg(path);
        return false;
    }
    space->bytesFree = volume.bytesAvailable();
    space->bytesTotal = volume.bytesTotal();
    return true;
}

Platform::ServiceState WindowsPlatform::serviceState(const QString &service, int timeoutMs,
                                                     QString *words) const
{
    Q_UNUSED(service)
    Q_UNUSED(timeoutMs)
    *words = QStringLiteral("not available on this system");
    return ServiceState::Unknown;
}
