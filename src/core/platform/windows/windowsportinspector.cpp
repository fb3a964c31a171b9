/*
 * Answers the port checks with what Windows can tell: whether a port exists, which device is
 * behind it, and whether the installed service holds it. Names pass through plainName() before
 * they are compared, so the spelling of a port does not matter. The service's port comes from the
 * configuration file when sources names one, otherwise from the machine's registry key;
 * settingsPlace(), configuredPort() and serviceFix() each make that choice and must keep agreeing,
 * or the advice would point to a place that is not read.
 */
#include "core/platform/windows/windowsportinspector.h"

#include "core/platform/platform.h"
#include "core/platform/windows/windowsportdevice.h"

#include <QCollator>
#include <QCoreApplication>
#include <QSettings>

#include <windows.h>

#include <algorithm>

namespace
{
// Serves both as the path QSettings opens and as the text shown in the advice and in the reg add
// command, so it must stay valid for all of them.
const QString machineKey =
    QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Brumholt\\Tarvelle Monitor");
const QString serviceName = QStringLiteral("TarvelleMonitor");

// "\\.\COM12" and "com12" are COM12.
QString plainName(const QString &port)
{
    // Trimmed first, since a leading blank would hide the prefix, which is four characters long
    // once the literal's backslashes are unescaped.
    QString name = port.trimmed();
    if (name.startsWith(QLatin1String("\\\\.\\")))
        name = name.mid(4);
    return name.toUpper();
}

// A name the system knows as a device, whether or not a driver lists it.
bool dosDeviceExists(const QString &port)
{
    // Only the success of the call counts; the target is not looked at. The temporary string
    // behind utf16() lives until the statement ends, which is long enough for the call.
    wchar_t target[1024] = {};
    return QueryDosDeviceW(reinterpret_cast<const wchar_t *>(plainName(port).utf16()), target,
                           DWORD(sizeof(target) / sizeof(target[0]))) != 0;
}
} // namespace

WindowsPortInspector::WindowsPortInspector(const DoctorSources &sources) : sources(sources) {}

QString WindowsPortInspector::settingsPlace() const
{
    return sources.configFile.isEmpty() ? machineKey : sources.configFile;
}

// Empty when the value, the key or the file is missing; inspectService() takes that as no port
// set.
QString WindowsPortInspector::configuredPort() const
{
    if (sources.configFile.isEmpty())
        return QSettings(machineKey, QSettings::NativeFormat)
            .value(QStringLiteral("Port"))
            .toString();
    return QSettings(sources.configFile, QSettings::IniFormat)
        .value(QStringLiteral("Port"))
        .toString();
}

QString WindowsPortInspector::noPortFix() const
{
    return QCoreApplication::translate(
               "PortDoctor",
               "Name the board's port: tarvelle-monitorctl doctor COM5 (Device Manager, Ports "
               "(COM & LPT) lists them), then set Port in %1")
        .arg(settingsPlace());
}

QString WindowsPortInspector::pathOf(const QString &port) const
{
    return plainName(port);
}

bool WindowsPortInspector::samePort(const QString &one, const QString &other) const
{
    return plainName(one) == plainName(other);
}

// False means the port was not found, and the finding that says so is already added. True means an
// identity finding was added, even for a port with no device node.
bool WindowsPortInspector::inspect(const QString &port, QVector<DoctorFinding> *found)
{
    const QString name = plainName(port);
    const QVector<WindowsPortDevice::Device> devices = WindowsPortDevice::present();
    // The sources are merged because each can know a port the others lack.
    QStringList names = WindowsPortDevice::listedPorts() + WindowsPortDevice::dosDevicePorts();
    for (const WindowsPortDevice::Device &device : devices)
        names << device.port;
    // Brought to one form before duplicates are dropped, so com5 from one source and COM5 from
    // another count once.
    for (QString &listed : names)
        listed = plainName(listed);
    names.removeAll(QString());
    names.removeDuplicates();
    // Numeric order puts COM2 before COM10; by characters alone COM10 would come first.
    QCollator numeric;
    numeric.setNumericMode(true);
    std::sort(names.begin(), names.end(), numeric);
    // The second test asks for the name directly, which finds devices that dosDevicePorts()
    // filters out because they are not COM and a number.
    if (!names.contains(name) && !dosDeviceExists(name)) {
        addMissing(found, name, names,
                   QCoreApplication::translate("PortDoctor",
                                               "Plug the board in; Windows lists no COM port"));
        return false;
    }
    const auto device =
        std::find_if(devices.cbegin(), devices.cend(),
                     [&](const WindowsPortDevice::Device &d) { return plainName(d.port) == name; });
    const QString noUsbFix =
        QCoreApplication::translate("PortDoctor", "The board is a USB device: choose its port (%1)")
            .arg(whereDevicesAreListed());
    if (device == devices.cend()) {
        // A port that is no device of the Ports class: a driver's own, a
        // virtual one (Wine maps its ports this way).
        addIdentity(found, name, QCoreApplication::translate("PortDoctor", "no device node"),
                    UsbIdentity(), noUsbFix);
        return true;
    }
    // Assigns the whole identity, so the maker, location and driver have to be filled in after it.
    UsbIdentity identity = WindowsPortDevice::identityOf(device->instanceIds);
    identity.manufacturer = device->manufacturer;
    identity.location = device->location;
    identity.driver = device->driver;
    // Without a name the port's own instance id is shown; value(0) gives an empty text if the
    // chain is empty.
    addIdentity(found, name, device->name.isEmpty() ? device->instanceIds.value(0) : device->name,
                identity, noUsbFix);
    return true;
}

// Windows names no process that holds a port, and lets a second one open a
// port only to refuse it; but the running service holds the port it is set
// to feed, answering at its pipe or not, and that port is never opened
// beside it.
PortInspector::Holder WindowsPortInspector::holder(const QString &port) const
{
    Holder holder;
    // Only the port set for the service can be put down to it. For another port the empty holder
    // means unknown, not free.
    if (plainName(configuredPort()) != plainName(port))
        return holder;
    // Asks only for the right to connect, and below only to query the status, which an ordinary
    // user normally has.
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    if (!manager)
        return holder;
    SC_HANDLE service = OpenServiceW(
        manager, reinterpret_cast<const wchar_t *>(serviceName.utf16()), SERVICE_QUERY_STATUS);
    SERVICE_STATUS_PROCESS status = {};
    DWORD needed = 0;
    // The handle is null when the service is not installed or may not be queried. A service that
    // is starting or stopping counts as holding the port too, since a stopping one may not have
    // let go of it yet.
    if (service &&
        QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE *>(&status),
                             sizeof(status), &needed) &&
        status.dwCurrentState != SERVICE_STOPPED && status.dwProcessId != 0) {
        holder.pid = qint64(status.dwProcessId);
        holder.program =
            QCoreApplication::translate("PortDoctor", "the service %1").arg(serviceName);
        holder.feeder = true;
    }
    if (service)
        CloseServiceHandle(service);
    CloseServiceHandle(manager);
    return holder;
}

QString WindowsPortInspector::serviceFix(const QString &port) const
{
    if (!sources.configFile.isEmpty())
        return QCoreApplication::translate("PortDoctor",
                                           "Set Port=%1 in %2, then restart the service")
            .arg(port, sources.configFile);
    // All places are filled in one pass, so a percent sign within an inserted text is not taken
    // for a place, and %3 is filled both times.
    return QCoreApplication::translate(
               "PortDoctor",
               "As an administrator: reg add \"%1\" /v Port /d %2 /f, then sc stop %3 and sc "
               "start %3")
        .arg(machineKey, port, serviceName);
}

// Adds exactly one finding per call. The order of the tests matters: no service, no port set,
// another port set, another program feeding the port, and last the case where all agree.
void WindowsPortInspector::inspectService(const QString &port, const QString &ownerProgram,
                                          bool ownerFeedsIt, QVector<DoctorFinding> *found) const
{
    using Level = DoctorFinding::Level;
    const Platform &system = Platform::system();
    if (!system.systemServiceInstalled()) {
        add(found, QStringLiteral("service"), Level::Ok,
            QCoreApplication::translate("PortDoctor", "No Tarvelle Monitor service is installed"));
        return;
    }
    QString state;
    // Only the words are used, as text in the messages; the returned state decides nothing here.
    // The timeout is in milliseconds.
    system.serviceState(serviceName, 2000, &state);
    const QString configured = plainName(configuredPort());
    const QString name = plainName(port);
    // Tested before the comparison, or an unset port would be reported as a different one with an
    // empty name.
    if (configured.isEmpty()) {
        add(found, QStringLiteral("service"), Level::Warning,
            QCoreApplication::translate(
                "PortDoctor", "The service %1 is installed (%2), but no port is set for it")
                .arg(serviceName, state),
            serviceFix(name));
    } else if (configured != name) {
        add(found, QStringLiteral("service"), Level::Warning,
            QCoreApplication::translate("PortDoctor",
                                        "The service %1 (%2) is set to feed %3, not %4")
                .arg(serviceName, state, configured, name),
            serviceFix(name));
    } else if (ownerFeedsIt && !ownerProgram.isEmpty() &&
               ownerProgram != QLatin1String("tarvelle-monitord")) {
        // The service is set to this port, yet a program of another name feeds it. An owner
        // without a name, or one that does not feed the port, falls through to the Ok below.
        add(found, QStringLiteral("service"), Level::Warning,
            QCoreApplication::translate(
                "PortDoctor",
                "Two programs try to feed %1: the service %2 (%3) is set to, and %4 feeds it "
                "now")
                .arg(name, serviceName, state, ownerProgram),
            QCoreApplication::translate("PortDoctor",
                                        "Leave the port to the service: end %1, then sc start %2")
                .arg(ownerProgram, serviceName));
    } else {
        // The service's state appears only in the text, so a stopped service set to this port is
        // reported as Ok too.
        add(found, QStringLiteral("service"), Level::Ok,
            QCoreApplication::translate("PortDoctor", "The service %1 (%2) is set to feed %3")
                .arg(serviceName, state, name));
    }
}

bool WindowsPortInspector::refusalMeansHeld() const
{
    // Windows opens a COM port for one handle at a time and refuses the next, so a refusal points
    // to another program and not to missing rights.
    return true;
}

QString WindowsPortInspector::whereDevicesAreListed() const
{
    return QCoreApplication::translate("PortDoctor", "Device Manager, Ports (COM & LPT)");
}

QString WindowsPortInspector::startOwnerFix() const
{
    return QCoreApplication::translate("PortDoctor",
                                       "Start the service (sc start %1), or start the tray program")
        .arg(serviceName);
}

QString WindowsPortInspector::pointOwnerFix(const QString &port) const
{
    // serviceFix() puts the name into its command as given, so \\.\com7 has to become COM7 first.
    return serviceFix(plainName(port));
}
