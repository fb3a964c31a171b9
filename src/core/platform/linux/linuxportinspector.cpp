/*
 * Examines a serial port and gathers findings, many with a remedy, about who may open it and what
 * could disturb it. inspect() leads: it follows the port's links to the tty that sysfs knows, ends
 * early when nothing exists there, and otherwise runs the lookAt checks in turn on that path and
 * tty name. The places to read and the user to judge come from sources, which the constructor
 * completes and the other methods read. An empty tty name means that sysfs knows no name on the
 * way, and the checks have to bear it.
 */
#include "core/platform/linux/linuxportinspector.h"

#include "core/platform/linux/inotifyportwatcher.h"
#include "core/platform/linux/serialportlock.h"
#include "core/platform/linux/sysfsserialports.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// A link chain longer than this is a loop.
constexpr int maxLinkSteps = 8;
// The kernel log read for brltty is bounded.
constexpr qint64 maxKernelLogBytes = 8 * 1024 * 1024;
// The tty drivers the service's DeviceAllow= admits.
const QStringList serviceTtyPrefixes{QStringLiteral("ttyS"), QStringLiteral("ttyACM"),
                                     QStringLiteral("ttyUSB")};
// Compared in lookAtGroup with the name of the group that owns the port, and named in the advice
// given there.
const QString serviceGroup = QStringLiteral("dialout");

// getgrgid returns a pointer into storage that a later call may overwrite, so the name is copied
// out at once. A gid without an entry is shown as its number: 20 becomes "20", which then also
// differs from serviceGroup.
QString groupName(uint gid)
{
    const group *entry = getgrgid(gid_t(gid));
    return entry ? QString::fromLocal8Bit(entry->gr_name) : QString::number(gid);
}

// Falls back to the number as groupName does, so a finding can still name a uid that the user
// database lacks.
QString userName(qint64 uid)
{
    const passwd *entry = getpwuid(uid_t(uid));
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString::number(uid);
}

// Sets *error only when the file cannot be opened; a read that fails later just ends the loop, and
// what was gathered is returned. The caller has to pass an empty string, since success does not
// clear it.
QStringList kernelLogLines(const QString &path, QString *error)
{
    // /dev/kmsg hands out one record a read and would block at its end.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = qt_error_string(errno);
        return {};
    }
    QByteArray text;
    // A read from /dev/kmsg fails with EINVAL when the record does not fit, so the buffer is far
    // larger than a usual message.
    char buffer[8192];
    // The bound is tested before a read, so the text may pass it by one buffer and a line end.
    while (text.size() < maxKernelLogBytes) {
        const ssize_t length = ::read(fd, buffer, sizeof buffer);
        if (length < 0 && errno == EPIPE)
            continue; // records overwritten while reading: go on with the next
        // The end shows in two ways: 0 from an ordinary file, -1 with EAGAIN from /dev/kmsg, which
        // O_NONBLOCK keeps from waiting for the next message.
        if (length <= 0)
            break;
        text.append(buffer, int(length));
        if (text.at(text.size() - 1) != '\n')
            text.append('\n');
    }
    ::close(fd);
    return QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
} // namespace

LinuxPortInspector::LinuxPortInspector(const DoctorSources &sources) : sources(sources)
{
    // this-> is needed: the parameter has the same name and is const. Filled in here once, the
    // folders are ready for holder(), which passes them to SerialPortLock.
    if (this->sources.lockDirectories.isEmpty())
        this->sources.lockDirectories = SerialPortLock::defaultDirectories();
}

QString LinuxPortInspector::configFile() const
{
    return sources.configFile.isEmpty() ? QStringLiteral("/etc/tarvelle-monitor.conf")
                                        : sources.configFile;
}

// Empty when the file or the key is absent. As the key names no group, QSettings looks for Port in
// the file's [General] part.
QString LinuxPortInspector::configuredPort() const
{
    if (!QFileInfo::exists(configFile()))
        return QString();
    return QSettings(configFile(), QSettings::IniFormat).value(QStringLiteral("Port")).toString();
}

QString LinuxPortInspector::noPortFix() const
{
    return QCoreApplication::translate(
               "PortDoctor", "Name the board's port: tarvelle-monitorctl doctor PORT, then "
                             "sudo tarvelle-monitorctl pin PORT (or Port= in %1)")
        .arg(configFile());
}

QString LinuxPortInspector::pathOf(const QString &port) const
{
    return InotifyPortWatcher::pathOf(port);
}

bool LinuxPortInspector::samePort(const QString &one, const QString &other) const
{
    return one == other || QFileInfo(pathOf(one)).canonicalFilePath() ==
                               QFileInfo(pathOf(other)).canonicalFilePath();
}

// False says that nothing exists at the port. True says only that it was examined: a Critical
// finding may still be among those added.
bool LinuxPortInspector::inspect(const QString &port, QVector<DoctorFinding> *found)
{
    const QString path = pathOf(port);
    const SysfsSerialPorts sysfs(sources.sysfs + QStringLiteral("/class/tty"));
    QString ttyName;
    // The first name on the chain that sysfs knows wins. For a by-id link that leads to
    // /dev/ttyACM0, the link's own name is no tty, and the next step gives ttyACM0.
    for (const QString &step : chainOf(path)) {
        if (sysfs.has(QFileInfo(step).fileName())) {
            ttyName = QFileInfo(step).fileName();
            break;
        }
    }
    // exists() follows links, so a by-id link left pointing at an unplugged device counts as
    // absent too.
    if (!QFileInfo::exists(path)) {
        // The names are links to device nodes, which QDir leaves out unless the System filter is
        // given.
        const QStringList names =
            QDir(sources.stableNames).entryList(QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        addMissing(found, path, names,
                   QCoreApplication::translate(
                       "PortDoctor", "Plug the board in; no serial device has a name in %1")
                       .arg(sources.stableNames));
        lookAtKernelLog(true, found);
        return false;
    }
    lookAtPort(path, ttyName, found);
    lookAtGroup(path, ttyName, found);
    lookAtModemManager(ttyName, found);
    lookAtKernelLog(false, found);
    lookAtLinks(path, ttyName, found);
    return true;
}

PortInspector::Holder LinuxPortInspector::holder(const QString &port) const
{
    const SerialPortLock::Holder held = SerialPortLock(sources.lockDirectories).holder(port);
    return Holder{held.pid, held.program, false};
}

void LinuxPortInspector::inspectService(const QString &, const QString &, bool,
                                        QVector<DoctorFinding> *) const
{
    // The service's port is its Port=, read above as the port to look at
    // when none is named; the lock file names a second feeder.
}

bool LinuxPortInspector::refusalMeansHeld() const
{
    // A refusal is the node's rights (the group finding) or a lock file.
    return false;
}

QString LinuxPortInspector::whereDevicesAreListed() const
{
    return QStringLiteral("ls -l %1").arg(sources.stableNames);
}

void LinuxPortInspector::lookAtPort(const QString &path, const QString &ttyName,
                                    QVector<DoctorFinding> *found)
{
    // A node that sysfs does not list as a tty is shown by the path its links end at.
    const QString device = ttyName.isEmpty() ? QFileInfo(path).canonicalFilePath() : ttyName;
    addIdentity(found, path, device,
                SysfsSerialPorts(sources.sysfs + QStringLiteral("/class/tty")).identity(ttyName),
                QCoreApplication::translate("PortDoctor",
                                            "The board is a USB device: choose its port (ls -l %1)")
                    .arg(sources.stableNames));
}

// Two separate questions: whether the user being judged can open the port, then whether the
// service could. The first gives one "group" finding, the second at most one "policy" finding.
void LinuxPortInspector::lookAtGroup(const QString &path, const QString &ttyName,
                                     QVector<DoctorFinding> *found)
{
    using Level = DoctorFinding::Level;
    struct stat node {
    };
    if (::stat(QFile::encodeName(path).constData(), &node) != 0)
        return;
    // A uid of 0 or more in sources sets the user to judge, with sources.groups as its groups. A
    // negative one means this process, judged by its effective ids.
    const qint64 uid = sources.uid >= 0 ? sources.uid : qint64(geteuid());
    QVector<uint> groups = sources.groups;
    if (sources.uid < 0) {
        // The call with size 0 only returns the count. The second call must return the same count
        // or its list is dropped, which covers both a failure and a set of groups that changed in
        // between.
        const int count = getgroups(0, nullptr);
        std::vector<gid_t> list(size_t(std::max(count, 0)));
        if (count > 0 && getgroups(count, list.data()) == count)
            groups = QVector<uint>(list.begin(), list.end());
        // getgroups need not include the effective group, which counts for access just the same.
        groups << uint(getegid());
    }
    // Reading and writing are both required: mode 640 gives the group no write bit and does not
    // pass for it, mode 660 does.
    const auto allows = [&](mode_t read, mode_t write) {
        return (node.st_mode & read) && (node.st_mode & write);
    };
    const QString group = groupName(node.st_gid);
    // The mask drops the file type: a character device whose st_mode is 020660 in octal is shown
    // as 660.
    const QString mode = QString::number(node.st_mode & 07777, 8);
    // Root passes whatever the mode. For uid 1000 and a node of root and dialout with mode 660,
    // others have no bits and the owner differs, so membership of dialout decides.
    bool mayOpen = uid == 0 || allows(S_IROTH, S_IWOTH) ||
                   (qint64(node.st_uid) == uid && allows(S_IRUSR, S_IWUSR)) ||
                   (groups.contains(uint(node.st_gid)) && allows(S_IRGRP, S_IWGRP));
    if (mayOpen)
        add(found, QStringLiteral("group"), Level::Ok,
            QCoreApplication::translate("PortDoctor", "%1 may open it (group %2, mode %3)")
                .arg(userName(uid), group, mode));
    else
        add(found, QStringLiteral("group"), Level::Critical,
            QCoreApplication::translate(
                "PortDoctor", "%1 is not in the group %2, which the port belongs to (mode %3)")
                .arg(userName(uid), group, mode),
            QCoreApplication::translate("PortDoctor", "sudo usermod -aG %1 %2, then log in again")
                .arg(group, userName(uid)));

    // The service's unit: DeviceAllow= for three drivers, and the dialout group.
    const bool driverAllowed =
        std::any_of(serviceTtyPrefixes.cbegin(), serviceTtyPrefixes.cend(),
                    [&](const QString &prefix) { return ttyName.startsWith(prefix); });
    // The driver is tested first, as the right group does not help a port that the device policy
    // keeps out: ttyAMA0 matches none of the three prefixes and gets this warning alone. A port
    // without a tty name goes on to the group test, where read and write rights for others make
    // the group irrelevant.
    if (!ttyName.isEmpty() && !driverAllowed)
        add(found, QStringLiteral("policy"), Level::Warning,
            QCoreApplication::translate(
                "PortDoctor",
                "The service's device policy admits ttyS, ttyACM and ttyUSB only, not %1")
                .arg(ttyName),
            QCoreApplication::translate(
                "PortDoctor",
                "systemctl edit tarvelle-monitord: a DeviceAllow= line for its driver"));
    else if (group != serviceGroup && !allows(S_IROTH, S_IWOTH))
        add(found, QStringLiteral("policy"), Level::Warning,
            QCoreApplication::translate(
                "PortDoctor", "The service joins the group %1 only; the port belongs to %2")
                .arg(serviceGroup, group),
            QCoreApplication::translate(
                "PortDoctor",
                "sudo tarvelle-monitorctl pin, whose rule gives the port the group %1")
                .arg(serviceGroup));
}

// A warning needs both ModemManager on the bus and no ignore mark for the device; a udev record
// that cannot be opened counts as no mark.
void LinuxPortInspector::lookAtModemManager(const QString &ttyName, QVector<DoctorFinding> *found)
{
    using Level = DoctorFinding::Level;
    QDBusConnection bus = QDBusConnection::systemBus();
    // interface() may be null without a connection, so this test must stand before the next one,
    // which calls through it.
    if (!bus.isConnected() || !bus.interface()) {
        add(found, QStringLiteral("modemmanager"), Level::Ok,
            QCoreApplication::translate("PortDoctor",
                                        "No system bus here: ModemManager was not asked"));
        return;
    }
    if (!bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.ModemManager1"))) {
        add(found, QStringLiteral("modemmanager"), Level::Ok,
            QCoreApplication::translate("PortDoctor", "ModemManager is not running"));
        return;
    }
    const QString number =
        SysfsSerialPorts(sources.sysfs + QStringLiteral("/class/tty")).deviceNumber(ttyName);
    // udev files its record of a character device under c and the major:minor number, so 166:0 is
    // read from c166:0.
    QFile record(sources.udevData + QStringLiteral("/c") + number);
    bool ignored = false;
    // Without a number the file name would be a bare c, hence the test before open().
    if (!number.isEmpty() && record.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lines = record.readAll().split('\n');
        // The whole line has to match, so an entry with the value 0 does not count as ignored.
        ignored = lines.contains("E:ID_MM_DEVICE_IGNORE=1");
    }
    if (ignored)
        add(found, QStringLiteral("modemmanager"), Level::Ok,
            QCoreApplication::translate("PortDoctor",
                                        "ModemManager is running and ignores this device"));
    else
        add(found, QStringLiteral("modemmanager"), Level::Warning,
            QCoreApplication::translate(
                "PortDoctor",
                "ModemManager is running and does not ignore this device: it probes a new serial "
                "port with AT commands and holds it for about 10 s"),
            QCoreApplication::translate(
                "PortDoctor",
                "sudo tarvelle-monitorctl pin (a udev rule with ID_MM_DEVICE_IGNORE=1)"));
}

// An unreadable log gives an Ok finding that says so, and a log without brltty gives none at all.
// A claim is Critical when the port is absent, as it may be the cause, and a Warning when the port
// is there.
void LinuxPortInspector::lookAtKernelLog(bool portMissing, QVector<DoctorFinding> *found)
{
    using Level = DoctorFinding::Level;
    QString error;
    const QStringList lines = kernelLogLines(sources.kernelLog, &error);
    if (!error.isEmpty()) {
        add(found, QStringLiteral("brltty"), Level::Ok,
            QCoreApplication::translate(
                "PortDoctor",
                "The kernel log is not readable here (%1): brltty's claims not looked for")
                .arg(error));
        return;
    }
    const QStringList claims = lines.filter(QStringLiteral("brltty"), Qt::CaseInsensitive);
    if (claims.isEmpty())
        return;
    // The log runs from old to new, so the last match is the latest claim.
    QString last = claims.last();
    // A /dev/kmsg record starts "level,sequence,time,flags;".
    const int text = last.indexOf(QLatin1Char(';'));
    // In "6,1234,5678901,-;usb 1-1" the semicolon is at 16 and the text from 17 on is kept. A
    // semicolon at 40 or later is taken for part of the message, and without one indexOf gives -1;
    // both leave the line whole.
    if (text > 0 && text < 40)
        last = last.mid(text + 1);
    add(found, QStringLiteral("brltty"), portMissing ? Level::Critical : Level::Warning,
        QCoreApplication::translate("PortDoctor",
                                    "brltty claimed a USB serial adapter (kernel log: %1)")
            .arg(last.trimmed()),
        QCoreApplication::translate(
            "PortDoctor",
            "sudo apt purge brltty, or sudo systemctl mask brltty-udev.service, then plug the "
            "board in again"));
}

// Two independent findings may come out under the same key "links": several names for one device,
// and one name shared by several devices.
void LinuxPortInspector::lookAtLinks(const QString &path, const QString &ttyName,
                                     QVector<DoctorFinding> *found)
{
    using Level = DoctorFinding::Level;
    const QString device = QFileInfo(path).canonicalFilePath();
    QStringList names;
    const QFileInfoList entries =
        QDir(sources.stableNames).entryInfoList(QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        // inspect() has already seen the path exist, so device is a real path. A dangling link has
        // an empty canonical path and does not match it.
        if (entry.isSymLink() && entry.canonicalFilePath() == device)
            names << entry.fileName();
    }
    // One name is the normal case. The last two values go in with a single arg() call, so a
    // percent sign and digit inside a name are not taken for a marker.
    if (names.size() > 1)
        add(found, QStringLiteral("links"), Level::Warning,
            QCoreApplication::translate("PortDoctor", "%1 stable names lead to %2: %3")
                .arg(names.size())
                .arg(ttyName.isEmpty() ? device : ttyName, names.join(QStringLiteral(", "))),
            QCoreApplication::translate(
                "PortDoctor",
                "Keep one name in Port=, or sudo tarvelle-monitorctl pin for a name of its own"));

    // Adapters without a serial number share one by-id name: it leads to
    // whichever came last.
    const SysfsSerialPorts sysfs(sources.sysfs + QStringLiteral("/class/tty"));
    const UsbIdentity identity = sysfs.identity(ttyName);
    // A port that is not USB has no vendor and product to compare, and a serial number already
    // tells an adapter from its like, so the search for twins ends here.
    if (!identity.usb || !identity.serial.isEmpty())
        return;
    QStringList twins;
    const QStringList ttys = QDir(sources.sysfs + QStringLiteral("/class/tty"))
                                 .entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    for (const QString &other : ttys) {
        // Left in, the port would be found as its own twin.
        if (other == ttyName)
            continue;
        const UsbIdentity twin = sysfs.identity(other);
        // With two adapters 1a86:7523 on ttyUSB0 and ttyUSB1, neither with a serial number, an
        // inspection of ttyUSB0 puts ttyUSB1 in the list. A twin that has a serial number is
        // passed over, as its by-id name differs.
        if (twin.usb && twin.serial.isEmpty() && twin.vendorId == identity.vendorId &&
            twin.productId == identity.productId)
            twins << other;
    }
    if (!twins.isEmpty())
        add(found, QStringLiteral("links"), Level::Warning,
            QCoreApplication::translate(
                "PortDoctor",
                "%1 is an adapter like %2 (USB %3) without a serial number: both go by one "
                "by-id name, which leads to whichever came last")
                .arg(twins.join(QStringLiteral(", ")), ttyName, identity.ids()),
            QCoreApplication::translate(
                "PortDoctor",
                "sudo tarvelle-monitorctl pin %1, whose rule names the board by its place on "
                "the bus (%2)")
                .arg(path, identity.location));
}

// The path itself comes first, then the targets of its links, at most nine entries in all, so a
// loop of links ends too. A path that is no link, or does not exist, gives a chain of one.
QStringList LinuxPortInspector::chainOf(const QString &path) const
{
    QStringList chain{path};
    for (int step = 0; step < maxLinkSteps; ++step) {
        const QFileInfo at(chain.last());
        if (!at.isSymLink())
            break;
        chain << QDir::cleanPath(at.symLinkTarget());
    }
    return chain;
}

QString LinuxPortInspector::startOwnerFix() const
{
    return QCoreApplication::translate(
        "PortDoctor", "sudo systemctl enable --now tarvelle-monitord, or start tarvelle-monitor");
}

QString LinuxPortInspector::pointOwnerFix(const QString &port) const
{
    // The single arg() fills both places, since it replaces each occurrence of the lowest marker.
    return QCoreApplication::translate("PortDoctor",
                                       "Point its Port= at %1 (tarvelle-monitorctl pin %1)")
        .arg(port);
}
