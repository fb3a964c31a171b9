#include "core/platform/windows/windowsplatform.h"

#include "core/board/qtserialline.h"
#include "core/platform/windows/devicenotificationportwatcher.h"
#include "core/platform/windows/powerbroadcastwatcher.h"
#include "core/platform/windows/windowsechosocket.h"
#include "core/platform/windows/windowsportidentity.h"
#include "core/platform/windows/windowsportinspector.h"
#include "core/platform/windows/windowsprocesses.h"
#include "core/platform/windows/windowsreboot.h"
#include "core/platform/windows/windowsupgradenotice.h"

#include <QCoreApplication>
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

PortInspector *WindowsPlatform::createPortInspector(const DoctorSources &sources) const
{
    return new WindowsPortInspector(sources);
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

EchoSocket *WindowsPlatform::createEchoSocket(QAbstractSocket::NetworkLayerProtocol family,
                                              QObject *parent, QString *reason) const
{
    return WindowsEchoSocket::open(family, parent, reason);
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

// A load average and the sensors have no reader on Windows.
QStringList WindowsPlatform::unavailableCheckKinds() const
{
    return {QStringLiteral("load"), QStringLiteral("temperature")};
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

// The service manager answers at once: no time limit of its own is needed,
// and the check's pool thread bounds it anyway. Only the right to query a
// status is asked for, which every user has.
Platform::ServiceState WindowsPlatform::serviceState(const QString &service, int timeoutMs,
                                                     QString *words) const
{
    Q_UNUSED(timeoutMs)
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    if (!manager) {
        *words = QCoreApplication::translate("WindowsPlatform", "the service manager refused: %1")
                     .arg(qt_error_string(int(GetLastError())));
        return ServiceState::Unknown;
    }
    SC_HANDLE handle = OpenServiceW(manager, reinterpret_cast<const wchar_t *>(service.utf16()),
                                    SERVICE_QUERY_STATUS);
    if (!handle) {
        const DWORD error = GetLastError();
        CloseServiceHandle(manager);
        // Only a service the manager does not have fails; no right to ask
        // tells nothing.
        if (error == ERROR_SERVICE_DOES_NOT_EXIST) {
            *words = QCoreApplication::translate("WindowsPlatform", "not installed");
            return ServiceState::Inactive;
        }
        *words = qt_error_string(int(error));
        return ServiceState::Unknown;
    }
    SERVICE_STATUS_PROCESS status = {};
    DWORD needed = 0;
    const bool read = QueryServiceStatusEx(
        handle, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE *>(&status), sizeof(status), &needed);
    const DWORD error = GetLastError();
    CloseServiceHandle(handle);
    CloseServiceHandle(manager);
    if (!read) {
        *words = qt_error_string(int(error));
        return ServiceState::Unknown;
    }
    switch (status.dwCurrentState) {
    case SERVICE_RUNNING:
        *words = QCoreApplication::translate("WindowsPlatform", "running (process %1)")
                     .arg(status.dwProcessId);
        return ServiceState::Active;
    case SERVICE_STOPPED:
        *words = status.dwWin32ExitCode == NO_ERROR
                     ? QCoreApplication::translate("WindowsPlatform", "stopped")
                     : QCoreApplication::translate("WindowsPlatform", "stopped (exit code %1)")
                           .arg(status.dwWin32ExitCode);
        return ServiceState::Inactive;
    case SERVICE_START_PENDING:
        *words = QCoreApplication::translate("WindowsPlatform", "starting");
        return ServiceState::Inactive;
    case SERVICE_STOP_PENDING:
        *words = QCoreApplication::translate("WindowsPlatform", "stopping");
        return ServiceState::Inactive;
    case SERVICE_PAUSED:
    case SERVICE_PAUSE_PENDING:
        *words = QCoreApplication::translate("WindowsPlatform", "paused");
        return ServiceState::Inactive;
    case SERVICE_CONTINUE_PENDING:
        *words = QCoreApplication::translate("WindowsPlatform", "resuming");
        return ServiceState::Inactive;
    default:
        *words = QCoreApplication::translate("WindowsPlatform", "in state %1")
                     .arg(status.dwCurrentState);
        return ServiceState::Unknown;
    }
}

Platform::Lookup WindowsPlatform::processState(qint64 pid, ProcessState *state,
                                               QString *words) const
{
    return WindowsProcesses::state(pid, state, words);
}

Platform::Lookup WindowsPlatform::processesOf(const QString &executable, QVector<qint64> *pids,
                                              QString *words) const
{
    return WindowsProcesses::ofExecutable(executable, pids, words);
}

Platform::Lookup WindowsPlatform::memoryStatus(MemoryStatus *status, QString *words) const
{
    MEMORYSTATUSEX memory = {};
    memory.dwLength = sizeof(memory);
    if (!GlobalMemoryStatusEx(&memory)) {
        *words = qt_error_string(int(GetLastError()));
        return Lookup::Failed;
    }
    // Available physical memory: what the standby list and the free pages
    // give without paging, Windows' own MemAvailable.
    status->availableBytes = qint64(memory.ullAvailPhys);
    status->totalBytes = qint64(memory.ullTotalPhys);
    return Lookup::Done;
}

std::unique_ptr<SerialLine> WindowsPlatform::createSerialLine() const
{
    return std::make_unique<QtSerialLine>();
}
