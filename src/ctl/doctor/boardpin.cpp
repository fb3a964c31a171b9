/*
 * Gives a USB serial board a lasting udev rule and device link, or takes the rule away again.
 * run() chooses the path: pin() resolves the port to a kernel tty, reads its USB identity from
 * sysfs, writes the rule, has udev replay the device and then points Port= at the link; unpin()
 * deletes the rule files that carry the marker line and does not edit the configuration.
 * linkName() supplies the link in the rule, the rule's file name and the new Port= value, so the
 * three agree. The rule is committed before the configuration is touched, so a rule that cannot be
 * written leaves Port= as it was.
 */
#include "ctl/doctor/boardpin.h"

#include "core/platform/linux/inotifyportwatcher.h"
#include "core/platform/linux/sysfsserialports.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr int doneExit = 0;
constexpr int failedExit = 1;
constexpr int usageExit = 3;
// The rule pairs this group with MODE=0660: its members may read and write the port, other users
// except root may not.
const QString serviceGroup = QStringLiteral("dialout");

void say(const QString &text)
{
    std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
    // Flushed line by line, because the udevadm children write to the same output themselves and
    // would otherwise overtake text still in the buffer.
    std::fflush(stdout);
}

// Hands the code back so that a caller can report and leave in one statement; reload() and
// pointPortAt() drop it and use the message alone.
int fail(const QString &text, int code = failedExit)
{
    std::fputs((QStringLiteral("tarvelle-monitorctl: ") + text + QLatin1Char('\n'))
                   .toLocal8Bit()
                   .constData(),
               stderr);
    return code;
}

// udev's values are in double quotes with no escapes: a serial number with a
// quote or a backslash in it would end the value early.
QString quotedSafely(const QString &value)
{
    QString safe;
    for (const QChar c : value) {
        // Characters outside printable ASCII are dropped too, since a newline would end the rule's
        // line.
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f && c != QLatin1Char('"') &&
            c != QLatin1Char('\\'))
            safe += c;
    }
    return safe;
}

// Four lowercase digits with leading zeros, the form sysfs uses for idVendor and idProduct: 0x403
// gives 0403. udev compares text, so a plain 403 would not match.
QString hex4(quint16 value)
{
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0'));
}
} // namespace

BoardPin::BoardPin(const Options &options) : options(options) {}

QString BoardPin::linkName(const UsbIdentity &identity)
{
    QString serial = identity.serial;
    // Each other character becomes an underscore: "AB 12/3" gives AB_12_3. A slash left in would
    // turn the link and the rule's file name into paths with a folder.
    serial.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    return serial.isEmpty() ? QStringLiteral("tarvelle-board")
                            : QStringLiteral("tarvelle-board-") + serial;
}

QString BoardPin::ruleText(const UsbIdentity &identity, const QString &group)
{
    // SUBSYSTEM is tested on the tty itself, while ATTRS and KERNELS look up through its parent
    // devices and must all hold on the same parent, here the USB device.
    QStringList match{QStringLiteral("SUBSYSTEM==\"tty\""),
                      QStringLiteral("ATTRS{idVendor}==\"%1\"").arg(hex4(identity.vendorId)),
                      QStringLiteral("ATTRS{idProduct}==\"%1\"").arg(hex4(identity.productId))};
    // Without a serial number the board is known by its place on the bus.
    if (!identity.serial.isEmpty())
        match << QStringLiteral("ATTRS{serial}==\"%1\"").arg(quotedSafely(identity.serial));
    else
        match << QStringLiteral("KERNELS==\"%1\"").arg(quotedSafely(identity.location));
    // += adds to the links and tags that other rules give the device, where = would replace them.
    const QStringList assign{QStringLiteral("ENV{ID_MM_DEVICE_IGNORE}=\"1\""),
                             QStringLiteral("SYMLINK+=\"%1\"").arg(linkName(identity)),
                             QStringLiteral("GROUP=\"%1\"").arg(group),
                             QStringLiteral("MODE=\"0660\""), QStringLiteral("TAG+=\"systemd\"")};
    // The marker has to stay on the first line, as unpin() reads no further to tell a file of
    // ours. The six values go in with one arg() call, so a percent sign in a serial number is not
    // taken for a placeholder.
    return QStringLiteral("%1\n"
                          "# The Tarvelle watchdog board, USB %2%3: ModemManager leaves it\n"
                          "# alone, /dev/%4 names it, the service's group opens it.\n"
                          "# tarvelle-monitorctl pin --remove removes this file, as does\n"
                          "# purging the package.\n"
                          "%5, %6\n")
        .arg(QLatin1String(ruleMarker), identity.ids(),
             identity.serial.isEmpty() ? QStringLiteral(" at %1").arg(identity.location)
                                       : QStringLiteral(" serial %1").arg(identity.serial),
             linkName(identity), match.join(QStringLiteral(", ")),
             assign.join(QStringLiteral(", ")));
}

// Edits the text line by line, because saving through QSettings would lose the comments. An empty
// text gives a file of the single Port= line.
QString BoardPin::withPort(const QString &config, const QString &port)
{
    QStringList lines = config.split(QLatin1Char('\n'));
    // A text that ends in a newline splits into one empty last element; it is dropped here because
    // the return adds the newline again.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // Port has to be the first word of the line, so a commented "# Port=" does not count as the
    // setting.
    const QRegularExpression portLine(QStringLiteral("^\\s*Port\\s*="));
    const QRegularExpression section(QStringLiteral("^\\s*\\["));
    bool replaced = false;
    int firstSection = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (section.match(lines.at(i)).hasMatch()) {
            // Keys at the top are [General]'s; so are those under it.
            if (!lines.at(i).trimmed().startsWith(QLatin1String("[General]")) && firstSection < 0)
                firstSection = i;
            // Past the first section other than [General], a Port= would belong to that section,
            // so the search ends there.
            if (firstSection >= 0)
                break;
            continue;
        }
        if (!replaced && portLine.match(lines.at(i)).hasMatch()) {
            lines[i] = QStringLiteral("Port=") + port;
            replaced = true;
        }
    }
    if (!replaced)
        lines.insert(firstSection >= 0 ? firstSection : lines.size(),
                     QStringLiteral("Port=") + port);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

int BoardPin::run()
{
    return options.remove ? unpin() : pin();
}

int BoardPin::pin()
{
    QString port = options.port;
    // A port on the command line wins; the configuration is read only when none was given.
    if (port.isEmpty() && QFileInfo::exists(options.configFile))
        port = QSettings(options.configFile, QSettings::IniFormat)
                   .value(QStringLiteral("Port"))
                   .toString();
    if (port.isEmpty())
        return fail(QStringLiteral("pin needs a port: none given and no Port= in %1")
                        .arg(options.configFile),
                    usageExit);
    const QString path = InotifyPortWatcher::pathOf(port);
    const SysfsSerialPorts sysfs(options.sysfs + QStringLiteral("/class/tty"));
    QString ttyName;
    QString at = path;
    // Follows links one at a time until sysfs knows the file name: a link under /dev/serial/by-id
    // leads to /dev/ttyUSB0, and ttyUSB0 is the name looked for. Eight steps at most, so links
    // that point at each other end the search with an empty name.
    for (int step = 0; step < 8 && ttyName.isEmpty(); ++step) {
        if (sysfs.has(QFileInfo(at).fileName()))
            ttyName = QFileInfo(at).fileName();
        else if (QFileInfo(at).isSymLink())
            at = QFileInfo(at).symLinkTarget();
        else
            break;
    }
    const UsbIdentity identity = sysfs.identity(ttyName);
    // Refused before the first write, so the rules folder and the configuration are unchanged.
    if (!identity.usb)
        return fail(
            QStringLiteral("%1 is no USB device the kernel knows: nothing to pin").arg(path));

    // The link name without its first 14 characters is the suffix: serial A1 gives
    // tarvelle-board-A1, then "-A1", then 70-tarvelle-board-A1.rules. Without a serial number the
    // suffix is empty.
    const QString file = QStringLiteral("%1/%2%3.rules")
                             .arg(options.rulesFolder, QLatin1String(ruleFilePrefix),
                                  identity.serial.isEmpty()
                                      ? QString()
                                      : linkName(identity).mid(int(qstrlen("tarvelle-board"))));
    const QByteArray text = ruleText(identity, serviceGroup).toUtf8();
    // QSaveFile writes beside the target and renames on commit, so udev sees either the old rule
    // or the whole new one.
    QSaveFile rule(file);
    if (!rule.open(QIODevice::WriteOnly) || rule.write(text) != text.size() || !rule.commit())
        return fail(QStringLiteral("%1 could not be written: %2").arg(file, rule.errorString()));
    ::chmod(QFile::encodeName(file).constData(), 0644);
    say(QStringLiteral("Wrote %1 for USB %2 (%3)").arg(file, identity.ids(), ttyName));
    if (options.reloadUdev)
        reload(ttyName);
    const QString link = QStringLiteral("/dev/") + linkName(identity);
    // Declining at the prompt counts as done; just a configuration that cannot be written makes
    // the command fail here.
    if (!pointPortAt(link))
        return failedExit;
    return doneExit;
}

int BoardPin::unpin()
{
    // The pattern finds the file with and without a serial suffix, so one call removes the rules
    // of several boards.
    const QFileInfoList files =
        QDir(options.rulesFolder)
            .entryInfoList({QLatin1String(ruleFilePrefix) + QStringLiteral("*.rules")},
                           QDir::Files);
    int removed = 0;
    for (const QFileInfo &file : files) {
        QFile rule(file.filePath());
        // Only what pin wrote: a rule of the same name by someone else stays.
        if (!rule.open(QIODevice::ReadOnly) || !rule.readLine().startsWith(ruleMarker))
            continue;
        rule.close();
        if (!rule.remove())
            return fail(QStringLiteral("%1 could not be removed: %2")
                            .arg(file.filePath(), rule.errorString()));
        say(QStringLiteral("Removed %1").arg(file.filePath()));
        ++removed;
    }
    // Nothing to remove is no error, so running the command twice ends with 0 both times.
    if (removed == 0) {
        say(QStringLiteral("No rule of tarvelle-monitorctl pin in %1").arg(options.rulesFolder));
        return doneExit;
    }
    if (options.reloadUdev)
        reload(QString());
    say(QStringLiteral("Port= in %1 is left as it is: point it at the board's port again if it "
                       "names /dev/tarvelle-board")
            .arg(options.configFile));
    return doneExit;
}

// A failure is printed but does not reach the exit code: the rule file is already written or
// removed by now.
void BoardPin::reload(const QString &ttyName) const
{
    const auto udevadm = [](const QStringList &arguments) {
        // Waits for udevadm to end. QProcess::execute() gives a negative code when the program
        // cannot start or crashes, so that counts as a failure too.
        const int code = QProcess::execute(QStringLiteral("udevadm"), arguments);
        if (code != 0)
            fail(QStringLiteral("udevadm %1 failed (%2)")
                     .arg(arguments.join(QLatin1Char(' ')))
                     .arg(code));
        return code == 0;
    };
    // Without the reload a replayed event could still run under the old rules, so the trigger is
    // not sent.
    if (!udevadm({QStringLiteral("control"), QStringLiteral("--reload")}))
        return;
    // The rule applies when the device is next added: the board's own event
    // is replayed now, which opens nothing.
    QStringList trigger{QStringLiteral("trigger"), QStringLiteral("--action=add"),
                        QStringLiteral("--subsystem-match=tty")};
    if (!ttyName.isEmpty())
        trigger << QStringLiteral("--sysname-match=") + ttyName;
    if (udevadm(trigger))
        say(QStringLiteral("udev reloaded its rules"));
}

// True means the command may end as done, also when Port= already fits or the user says no. False
// is kept for a failed write.
bool BoardPin::pointPortAt(const QString &link)
{
    QFile config(options.configFile);
    // A missing file reads as empty text, from which withPort() makes a new one.
    const QString before =
        config.open(QIODevice::ReadOnly) ? QString::fromUtf8(config.readAll()) : QString();
    config.close();
    const QString current = QSettings(options.configFile, QSettings::IniFormat)
                                .value(QStringLiteral("Port"))
                                .toString();
    if (current == link) {
        say(QStringLiteral("Port= in %1 names %2 already").arg(options.configFile, link));
        return true;
    }
    if (!options.yes) {
        std::fprintf(stdout, "Point Port= in %s at %s? [y/N] ",
                     QFile::encodeName(options.configFile).constData(),
                     QFile::encodeName(link).constData());
        std::fflush(stdout);
        char answer[16] = {};
        // End of input counts as no, so a run without anyone to answer changes nothing. The first
        // character decides: "y" and "Yes" both agree.
        if (!std::fgets(answer, sizeof answer, stdin) || (answer[0] != 'y' && answer[0] != 'Y')) {
            say(QStringLiteral("Port= left as it is (%1)").arg(current));
            return true;
        }
    }
    const QByteArray text = withPort(before, link).toUtf8();
    // Renamed into place on commit, so a failure halfway leaves the old configuration whole.
    QSaveFile save(options.configFile);
    if (!save.open(QIODevice::WriteOnly) || save.write(text) != text.size() || !save.commit()) {
        fail(QStringLiteral("%1 could not be written: %2")
                 .arg(options.configFile, save.errorString()));
        return false;
    }
    say(QStringLiteral("Port= in %1 is now %2: systemctl reload tarvelle-monitord")
            .arg(options.configFile, link));
    return true;
}
