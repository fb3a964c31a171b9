#include "core/doctor/portdoctor.h"

#include "control/controlclient.h"
#include "core/board/boardlink.h"
#include "core/board/boardrequest.h"
#include "core/platform/linux/inotifyportwatcher.h"
#include "core/platform/linux/serialportlock.h"
#include "core/platform/linux/sysfsserialports.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// A link chain longer than this is a loop.
constexpr int maxLinkSteps = 8;
// The kernel log read for brltty is bounded.
constexpr qint64 maxKernelLogBytes = 8 * 1024 * 1024;
// The tty drivers the service's DeviceAllow= admits.
const QStringList serviceTtyPrefixes{QStringLiteral("ttyS"), QStringLiteral("ttyACM"),
                                     QStringLiteral("ttyUSB")};
const QString serviceGroup = QStringLiteral("dialout");

QString groupName(uint gid)
{
    const group *entry = getgrgid(gid_t(gid));
    return entry ? QString::fromLocal8Bit(entry->gr_name) : QString::number(gid);
}

QString userName(qint64 uid)
{
    const passwd *entry = getpwuid(uid_t(uid));
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString::number(uid);
}

QStringList kernelLogLines(const QString &path, QString *error)
{
    // /dev/kmsg hands out one record a read and would block at its end.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = qt_error_string(errno);
        return {};
    }
    QByteArray text;
    char buffer[8192];
    while (text.size() < maxKernelLogBytes) {
        const ssize_t length = ::read(fd, buffer, sizeof buffer);
        if (length < 0 && errno == EPIPE)
            continue; // records overwritten while reading: go on with the next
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

PortDoctor::PortDoctor(const Platform &platform, const Sources &sources, const QString &port,
                       QObject *parent)
    : QObject(parent), platform(platform), sources(sources), chosen(port),
      client(new ControlClient(this)), timer(new QTimer(this))
{
    if (this->sources.lockDirectories.isEmpty())
        this->sources.lockDirectories = SerialPortLock::defaultDirectories();
    timer->setSingleShot(true);
    connect(client, &ControlClient::connected, this, [this] { client->requestStatus(); });
    connect(client, &ControlClient::statusReceived, this, [this](const ControlStatus &status) {
        if (examined)
            return;
        owner = status;
        ownerName = client->feeder().isEmpty() ? client->program() : client->feeder();
        ownerKnown();
    });
    connect(client, &ControlClient::noOwner, this, &PortDoctor::ownerKnown);
    connect(client, &ControlClient::protocolError, this, &PortDoctor::ownerKnown);
    connect(client, &ControlClient::firmwareReceived, this, [this](const QString &version) {
        answered = true;
        firmware = version;
        boardDone(true);
    });
}

PortDoctor::~PortDoctor() = default;

void PortDoctor::start()
{
    connect(timer, &QTimer::timeout, this, &PortDoctor::ownerKnown);
    timer->start(sources.ownerWaitMs);
    client->connectToOwner(sources.endpoints);
}

DoctorFinding::Level PortDoctor::worst() const
{
    DoctorFinding::Level level = DoctorFinding::Level::Ok;
    for (const DoctorFinding &finding : found)
        level = std::max(level, finding.level);
    return level;
}

void PortDoctor::add(const QString &topic, DoctorFinding::Level level, const QString &text,
                     const QString &fix)
{
    found.append(DoctorFinding{topic, level, text, fix});
}

void PortDoctor::ownerKnown()
{
    if (examined)
        return;
    examined = true;
    timer->stop();
    disconnect(timer, nullptr, this, nullptr);
    examine();
}

// The stored name, then every link on the way to the device node.
QStringList PortDoctor::chainOf(const QString &path) const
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

void PortDoctor::examine()
{
    using Level = DoctorFinding::Level;
    if (chosen.isEmpty() && owner)
        chosen = owner->port;
    if (chosen.isEmpty() && QFileInfo::exists(sources.configFile))
        chosen = QSettings(sources.configFile, QSettings::IniFormat)
                     .value(QStringLiteral("Port"))
                     .toString();
    if (chosen.isEmpty()) {
        add(QStringLiteral("port"), Level::Critical, tr("No port is chosen"),
            tr("Name the board's port: tarvelle-monitorctl doctor PORT, then "
               "sudo tarvelle-monitorctl pin PORT (or Port= in %1)")
                .arg(sources.configFile));
        lookAtOwner();
        finish();
        return;
    }
    const QString path = InotifyPortWatcher::pathOf(chosen);
    const SysfsSerialPorts sysfs(sources.sysfs + QStringLiteral("/class/tty"));
    QString ttyName;
    for (const QString &step : chainOf(path)) {
        if (sysfs.has(QFileInfo(step).fileName())) {
            ttyName = QFileInfo(step).fileName();
            break;
        }
    }
    const bool present = QFileInfo::exists(path);
    if (!present) {
        const QStringList names =
            QDir(sources.stableNames).entryList(QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        add(QStringLiteral("port"), Level::Critical, tr("%1 is not there").arg(path),
            names.isEmpty() ? tr("Plug the board in; no serial device has a name in %1")
                                  .arg(sources.stableNames)
                            : tr("Plug the board in, or choose one of: %1")
                                  .arg(names.join(QStringLiteral(", "))));
        lookAtKernelLog(true);
        lookAtOwner();
        finish();
        return;
    }
    lookAtPort(path, ttyName);
    lookAtGroup(path, ttyName);
    lookAtModemManager(ttyName);
    lookAtKernelLog(false);
    lookAtLinks(path, ttyName);
    lookAtOwner();
    askBoard(path);
}

void PortDoctor::lookAtPort(const QString &path, const QString &ttyName)
{
    using Level = DoctorFinding::Level;
    const QString device = ttyName.isEmpty() ? QFileInfo(path).canonicalFilePath() : ttyName;
    const UsbIdentity identity =
        SysfsSerialPorts(sources.sysfs + QStringLiteral("/class/tty")).identity(ttyName);
    if (!identity.usb) {
        add(QStringLiteral("identity"), Level::Warning,
            tr("%1 (%2) is no USB device%3")
                .arg(path, device,
                     identity.driver.isEmpty() ? QString()
                                               : tr(", driver %1").arg(identity.driver)),
            tr("The board is a USB device: choose its port (ls -l %1)").arg(sources.stableNames));
        return;
    }
    QStringList what{tr("USB %1").arg(identity.ids())};
    const QString name = QStringList{identity.manufacturer, identity.product}
                             .filter(QRegularExpression(QStringLiteral(".")))
                             .join(QLatin1Char(' '));
    if (!name.isEmpty())
        what << name;
    what << (identity.serial.isEmpty() ? tr("no serial number")
                                       : tr("serial %1").arg(identity.serial));
    what << tr("at %1").arg(identity.location);
    if (!identity.driver.isEmpty())
        what << tr("driver %1").arg(identity.driver);
    add(QStringLiteral("identity"), Level::Ok,
        tr("%1 is %2: %3").arg(path, device, what.join(QStringLiteral(", "))));
}

void PortDoctor::lookAtGroup(const QString &path, const QString &ttyName)
{
    using Level = DoctorFinding::Level;
    struct stat node {
    };
    if (::stat(QFile::encodeName(path).constData(), &node) != 0)
        return;
    const qint64 uid = sources.uid >= 0 ? sources.uid : qint64(geteuid());
    QVector<uint> groups = sources.groups;
    if (sources.uid < 0) {
        const int count = getgroups(0, nullptr);
        std::vector<gid_t> list(size_t(std::max(count, 0)));
        if (count > 0 && getgroups(count, list.data()) == count)
            groups = QVector<uint>(list.begin(), list.end());
        groups << uint(getegid());
    }
    const auto allows = [&](mode_t read, mode_t write) {
        return (node.st_mode & read) && (node.st_mode & write);
    };
    const QString group = groupName(node.st_gid);
    const QString mode = QString::number(node.st_mode & 07777, 8);
    bool mayOpen = uid == 0 || allows(S_IROTH, S_IWOTH) ||
                   (qint64(node.st_uid) == uid && allows(S_IRUSR, S_IWUSR)) ||
                   (groups.contains(uint(node.st_gid)) && allows(S_IRGRP, S_IWGRP));
    if (mayOpen)
        add(QStringLiteral("group"), Level::Ok,
            tr("%1 may open it (group %2, mode %3)").arg(userName(uid), group, mode));
    else
        add(QStringLiteral("group"), Level::Critical,
            tr("%1 is not in the group %2, which the port belongs to (mode %3)")
                .arg(userName(uid), group, mode),
            tr("sudo usermod -aG %1 %2, then log in again").arg(group, userName(uid)));

    // The service's unit: DeviceAllow= for three drivers, and the dialout group.
    const bool driverAllowed =
        std::any_of(serviceTtyPrefixes.cbegin(), serviceTtyPrefixes.cend(),
                    [&](const QString &prefix) { return ttyName.startsWith(prefix); });
    if (!ttyName.isEmpty() && !driverAllowed)
        add(QStringLiteral("policy"), Level::Warning,
            tr("The service's device policy admits ttyS, ttyACM and ttyUSB only, not %1")
                .arg(ttyName),
            tr("systemctl edit tarvelle-monitord: a DeviceAllow= line for its driver"));
    else if (group != serviceGroup && !allows(S_IROTH, S_IWOTH))
        add(QStringLiteral("policy"), Level::Warning,
            tr("The service joins the group %1 only; the port belongs to %2")
                .arg(serviceGroup, group),
            tr("sudo tarvelle-monitorctl pin, whose rule gives the port the group %1")
                .arg(serviceGroup));
}

void PortDoctor::lookAtModemManager(const QString &ttyName)
{
    using Level = DoctorFinding::Level;
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected() || !bus.interface()) {
        add(QStringLiteral("modemmanager"), Level::Ok,
            tr("No system bus here: ModemManager was not asked"));
        return;
    }
    if (!bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.ModemManager1"))) {
        add(QStringLiteral("modemmanager"), Level::Ok, tr("ModemManager is not running"));
        return;
    }
    const QString number =
        SysfsSerialPorts(sources.sysfs + QStringLiteral("/class/tty")).deviceNumber(ttyName);
    QFile record(sources.udevData + QStringLiteral("/c") + number);
    bool ignored = false;
    if (!number.isEmpty() && record.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lines = record.readAll().split('\n');
        ignored = lines.contains("E:ID_MM_DEVICE_IGNORE=1");
    }
    if (ignored)
        add(QStringLiteral("modemmanager"), Level::Ok,
            tr("ModemManager is running and ignores this device"));
    else
        add(QStringLiteral("modemmanager"), Level::Warning,
            tr("ModemManager is running and does not ignore this device: it probes a new serial "
               "port with AT commands and holds it for about 10 s"),
            tr("sudo tarvelle-monitorctl pin (a udev rule with ID_MM_DEVICE_IGNORE=1)"));
}

void PortDoctor::lookAtKernelLog(bool portMissing)
{
    using Level = DoctorFinding::Level;
    QString error;
    const QStringList lines = kernelLogLines(sources.kernelLog, &error);
    if (!error.isEmpty()) {
        add(QStringLiteral("brltty"), Level::Ok,
            tr("The kernel log is not readable here (%1): brltty's claims not looked for")
                .arg(error));
        return;
    }
    const QStringList claims = lines.filter(QStringLiteral("brltty"), Qt::CaseInsensitive);
    if (claims.isEmpty())
        return;
    QString last = claims.last();
    // A /dev/kmsg record starts "level,sequence,time,flags;".
    const int text = last.indexOf(QLatin1Char(';'));
    if (text > 0 && text < 40)
        last = last.mid(text + 1);
    add(QStringLiteral("brltty"), portMissing ? Level::Critical : Level::Warning,
        tr("brltty claimed a USB serial adapter (kernel log: %1)").arg(last.trimmed()),
        tr("sudo apt purge brltty, or sudo systemctl mask brltty-udev.service, then plug the "
           "board in again"));
}

void PortDoctor::lookAtLinks(const QString &path, const QString &ttyName)
{
    using Level = DoctorFinding::Level;
    const QString device = QFileInfo(path).canonicalFilePath();
    QStringList names;
    const QFileInfoList entries =
        QDir(sources.stableNames).entryInfoList(QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink() && entry.canonicalFilePath() == device)
            names << entry.fileName();
    }
    if (names.size() > 1)
        add(QStringLiteral("links"), Level::Warning,
            tr("%1 stable names lead to %2: %3")
                .arg(names.size())
                .arg(ttyName.isEmpty() ? device : ttyName, names.join(QStringLiteral(", "))),
            tr("Keep one name in Port=, or sudo tarvelle-monitorctl pin for a name of its own"));

    // Adapters without a serial number share one by-id name: it leads to
    // whichever came last.
    const SysfsSerialPorts sysfs(sources.sysfs + QStringLiteral("/class/tty"));
    const UsbIdentity identity = sysfs.identity(ttyName);
    if (!identity.usb || !identity.serial.isEmpty())
        return;
    QStringList twins;
    const QStringList ttys = QDir(sources.sysfs + QStringLiteral("/class/tty"))
                                 .entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    for (const QString &other : ttys) {
        if (other == ttyName)
            continue;
        const UsbIdentity twin = sysfs.identity(other);
        if (twin.usb && twin.serial.isEmpty() && twin.vendorId == identity.vendorId &&
            twin.productId == identity.productId)
            twins << other;
    }
    if (!twins.isEmpty())
        add(QStringLiteral("links"), Level::Warning,
            tr("%1 is an adapter like %2 (USB %3) without a serial number: both go by one "
               "by-id name, which leads to whichever came last")
                .arg(twins.join(QStringLiteral(", ")), ttyName, identity.ids()),
            tr("sudo tarvelle-monitorctl pin %1, whose rule names the board by its place on "
               "the bus (%2)")
                .arg(path, identity.location));
}

void PortDoctor::lookAtOwner()
{
    using Level = DoctorFinding::Level;
    const SerialPortLock::Holder holder = SerialPortLock(sources.lockDirectories).holder(chosen);
    holderPid = holder.pid;
    if (!owner) {
        add(QStringLiteral("owner"), Level::Warning, tr("No Tarvelle Monitor feeds the board"),
            tr("sudo systemctl enable --now tarvelle-monitord, or start tarvelle-monitor"));
    } else {
        const bool samePort =
            !chosen.isEmpty() &&
            (owner->port == chosen ||
             QFileInfo(InotifyPortWatcher::pathOf(owner->port)).canonicalFilePath() ==
                 QFileInfo(InotifyPortWatcher::pathOf(chosen)).canonicalFilePath());
        ownerFeedsIt = samePort;
        if (samePort)
            add(QStringLiteral("owner"),
                owner->state == QLatin1String("answering") ? Level::Ok : Level::Warning,
                tr("The %1 feeds it: %2").arg(ownerName, owner->text));
        else
            add(QStringLiteral("owner"), Level::Warning,
                tr("The %1 feeds %2, not %3").arg(ownerName, owner->port, chosen),
                tr("Point its Port= at %1 (tarvelle-monitorctl pin %1)").arg(chosen));
    }
    if (holder.pid == 0)
        return;
    const QString who = tr("%1 (pid %2)").arg(holder.program).arg(holder.pid);
    if (ownerFeedsIt && owner->state == QLatin1String("answering"))
        add(QStringLiteral("holder"), Level::Ok, tr("Held by its owner, %1").arg(who));
    else
        add(QStringLiteral("holder"), Level::Critical,
            tr("Held by %1: while it holds the port no Tarvelle Monitor can feed the board")
                .arg(who),
            tr("Stop %1, or choose the board's own port").arg(who));
}

void PortDoctor::askBoard(const QString &path)
{
    using Level = DoctorFinding::Level;
    if (ownerFeedsIt) {
        // The owner's port is never opened beside it: the owner asks.
        const int asked = client->askFirmware();
        connect(client, &ControlClient::answered, this,
                [this, asked](int id, bool ok, const QString &code, const QString &message) {
                    if (id != asked || ok || done)
                        return;
                    add(QStringLiteral("board"), DoctorFinding::Level::Warning,
                        tr("Not asked: the owner refused the firmware query (%1)")
                            .arg(message.isEmpty() ? code : message));
                    finish();
                });
        QTimer::singleShot(sources.answerWaitMs, this, [this] { boardDone(true); });
        return;
    }
    if (holderPid != 0) {
        add(QStringLiteral("board"), Level::Warning,
            tr("Not asked: another program holds the port"));
        finish();
        return;
    }
    link = new BoardLink(platform, this);
    link->setPort(path);
    connect(link, &BoardLink::replyReceived, this, [this](const QString &, const QString &reply) {
        answered = true;
        for (const ReplyScanner::Event &event : scanner.scan(reply)) {
            if (event.kind == ReplyScanner::Event::FirmwareVersion)
                firmware = event.version;
        }
    });
    connect(link, &BoardLink::openFailed, this,
            [this](const QString &, int, const QString &reason) { openError = reason; });
    connect(link, &BoardLink::ended, this, [this](quint64 ticket) {
        if (ticket == queryTicket)
            boardDone(false);
    });
    queryTicket = link->send(BoardRequest::firmwareQuery());
}

void PortDoctor::boardDone(bool viaOwner)
{
    using Level = DoctorFinding::Level;
    if (done)
        return;
    if (!openError.isEmpty())
        add(QStringLiteral("board"), Level::Critical,
            tr("The port would not open: %1").arg(openError));
    else if (!firmware.isEmpty())
        add(QStringLiteral("board"), Level::Ok,
            viaOwner ? tr("The board answers its owner: firmware %1").arg(firmware)
                     : tr("The board answers: firmware %1").arg(firmware));
    else if (answered)
        add(QStringLiteral("board"), Level::Warning,
            tr("Something answers, but told no firmware version"),
            tr("Is it the board? Check which device this is (ls -l %1)").arg(sources.stableNames));
    else
        add(QStringLiteral("board"), Level::Critical,
            tr("The board is silent: no answer to the firmware query"),
            tr("Check the cable and that this port is the board's (ls -l %1)")
                .arg(sources.stableNames));
    finish();
}

void PortDoctor::finish()
{
    if (done)
        return;
    done = true;
    client->disconnectFromOwner();
    // The worker closes the port once the query's transaction is over.
    if (link)
        link->worker()->finishQueued(0);
    // From the event loop, never from within start(), so that it is seen.
    QMetaObject::invokeMethod(this, &PortDoctor::finished, Qt::QueuedConnection);
}
