/*
 * Builds a small machine in a temporary folder for each row, changes it in one way, runs the
 * doctor on it and looks for a finding with the expected topic, text and level. A pseudo-terminal
 * plays the board and answers its queries, while the other places the doctor reads are handed over
 * as paths in PortDoctor::Sources. The private bus and a sleeping child process are shared by the
 * rows. At the end a row reads what the board received, to see that the doctor sent no more than
 * the firmware query.
 */
#include "core/doctor/portdoctor.h"
#include "core/platform/linux/serialportlock.h"
#include "coretestmain.h"
#include "fakelogind.h"
#include "ptyboard.h"
#include "sysfstree.h"
#include "testplatform.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const QString byIdName = QStringLiteral("usb-1a86_USB_Serial-if00-port0");
// Padded with two spaces to 16 characters; the rows look for the text without the padding.
const QByteArray firmware = "Tarvelle 2.4.1  ";

// Makes the parent folders and truncates an existing file, so a row can replace a record that
// Machine has written. A short write counts as failure.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly) &&
           file.write(content) == content.size();
}

// The machine the doctor looks at, in a folder of the test's own: sysfs,
// /dev with the board behind ttyUSB0 and a by-id link, udev's records, the
// kernel log and the lock folder. No owner answers at its endpoint.
struct Machine {
    Machine()
    {
        // The steps are chained, so the first failure skips the rest and leaves ok false for
        // findings() to check. The links make two hops: from dev/serial/by-id, ../../ttyUSB0 leads
        // to dev/ttyUSB0, which leads to the pseudo-terminal. The udev record is named after the
        // device number given to sysfs, 188:0, with c for a character device.
        ok = board.isValid() && dir.isValid() &&
             SysfsTree(path("sys"))
                 .addUsbSerial(QStringLiteral("ttyUSB0"), QStringLiteral("188:0"),
                               QStringLiteral("1a86"), QStringLiteral("7523"), QString(),
                               QStringLiteral("1-1.4"), QStringLiteral("ch341-uart")) &&
             QDir().mkpath(path("dev/serial/by-id")) && QDir().mkpath(path("lock")) &&
             QFile::link(board.portName(), path("dev/ttyUSB0")) &&
             QFile::link(QStringLiteral("../../ttyUSB0"), byId()) &&
             writeFile(path("run/udev/data/c188:0"), "E:ID_MM_DEVICE_IGNORE=1\n") &&
             writeFile(path("kmsg"), "6,1,1,-;usb 1-1.4: new full-speed USB device\n");
        // The node as udev leaves a serial port: the service's group may open it.
        const group *dialout = getgrnam("dialout");
        const QByteArray node = QFile::encodeName(board.portName());
        // An owner of -1 leaves the owner as it is. Mode 0660 gives others nothing, so a user who
        // is neither the owner nor in dialout is kept out. A missing group or a refused chown
        // leaves the flag false.
        asUdevLeavesIt = dialout && ::chown(node.constData(), uid_t(-1), dialout->gr_gid) == 0 &&
                         ::chmod(node.constData(), 0660) == 0;
        board.setReply([](const QByteArray &request) {
            return request == "~I" ? QByteArray("~I") + firmware : QByteArray("~A");
        });
    }
    QString path(const char *relative) const { return dir.filePath(QLatin1String(relative)); }
    QString byId() const { return path("dev/serial/by-id/") + byIdName; }

    PortDoctor::Sources sources() const
    {
        PortDoctor::Sources s;
        s.sysfs = path("sys");
        s.udevData = path("run/udev/data");
        s.kernelLog = path("kmsg");
        s.stableNames = path("dev/serial/by-id");
        // The constructor does not create this file.
        s.configFile = path("tarvelle-monitor.conf");
        s.lockDirectories = QStringList{path("lock")};
        s.endpoints = QStringList{path("no-owner")};
        // Root, with no groups set. The user row puts another uid and group in its place.
        s.uid = 0;
        return s;
    }

    PtyBoard board;
    QTemporaryDir dir;
    bool ok = false;
    // Kept apart from ok because the outcome differs: without the rights to change the group the
    // row is skipped, while a file that could not be made fails it.
    bool asUdevLeavesIt = false;
};

// Joins the findings one to a line for the failure messages, so a missing finding shows what the
// doctor said instead.
QString describe(const QVector<DoctorFinding> &findings)
{
    QStringList lines;
    for (const DoctorFinding &finding : findings)
        lines << finding.toText();
    return lines.join(QLatin1Char('\n'));
}
} // namespace

// What the doctor finds on the path to the board, one case a row: each row
// changes the machine in one way and names the finding that tells of it.
class TestPortDoctor : public QObject
{
    Q_OBJECT

private:
    FakeLogind bus;
    // A live process whose pid goes into the lock file of the held row; its name, sleep, is part
    // of the text that row expects.
    QProcess holder;

private slots:
    void initTestCase()
    {
        // ModemManager cannot run here: a connection of the test's own owns
        // its name on a private system bus, which the doctor asks.
        QVERIFY2(bus.startBus(), qPrintable(bus.log()));
        // Set before any doctor exists, since Qt keeps the system bus connection it makes first.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address().toLocal8Bit());
        // This local is just a reference to a connection Qt keeps by name. The service name has to
        // stay owned after it goes out of scope, as the rows run later.
        QDBusConnection modemManager = bus.clientConnection(QStringLiteral("modemmanager"));
        QVERIFY(modemManager.registerService(QStringLiteral("org.freedesktop.ModemManager1")));
        // Five minutes outlasts the rows; had the process ended, the lock file would name a dead
        // pid.
        holder.start(QStringLiteral("sleep"), {QStringLiteral("300")});
        QVERIFY(holder.waitForStarted());
    }
    void cleanupTestCase()
    {
        holder.kill();
        holder.waitForFinished();
    }

    void findings_data()
    {
        // The change is the key findings() branches on, empty for an untouched machine. The level
        // is DoctorFinding::Level as a number, where 0 is Ok.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("topic");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("says");
        // Every row but the first leaves the board answering its query...
        QTest::newRow("all well") << ""
                                  << "board" << 0 << "firmware Tarvelle 2.4.1";
        QTest::newRow("identity") << ""
                                  << "identity" << 0
                                  << "ttyUSB0: USB 1a86:7523, Brumholt Tarvelle Watchdog, no "
                                     "serial number, at 1-1.4, driver ch341-uart";
        QTest::newRow("port missing") << "port missing"
                                      << "port" << 2 << "is not there";
        QTest::newRow("held by another pid") << "held"
                                             << "holder" << 2 << "Held by sleep (pid";
        QTest::newRow("user not in the group") << "user"
                                               << "group" << 2 << "is not in the group";
        QTest::newRow("two links to one device")
            << "two links"
            << "links" << 1 << "2 stable names lead to ttyUSB0";
        QTest::newRow("two adapters without a serial number")
            << "twin"
            << "links" << 1 << "ttyUSB1 is an adapter like ttyUSB0";
        QTest::newRow("ModemManager not ignoring the device")
            << "modemmanager"
            << "modemmanager" << 1 << "does not ignore this device";
        QTest::newRow("ModemManager ignoring it")
            << ""
            << "modemmanager" << 0 << "running and ignores this device";
        QTest::newRow("brltty in the kernel log")
            << "brltty"
            << "brltty" << 1 << "usbfs: interface 0 claimed by ch341 while 'brltty'";
        QTest::newRow("board silent") << "silent"
                                      << "board" << 2 << "silent";
        QTest::newRow("something else answering") << "no firmware"
                                                  << "board" << 1 << "told no firmware version";
        // Expected on an untouched machine too, which is why findings() exempts the owner topic
        // when it demands Ok everywhere else.
        QTest::newRow("no owner") << ""
                                  << "owner" << 1 << "No Tarvelle Monitor feeds the board";
    }
    void findings()
    {
        QFETCH(QString, change);
        QFETCH(QString, topic);
        QFETCH(int, level);
        QFETCH(QString, says);
        // Built anew for each row, so no change carries over to the next.
        Machine machine;
        QVERIFY(machine.ok);
        if (!machine.asUdevLeavesIt)
            QSKIP("Giving the pseudo-terminal the group dialout needs root");
        PortDoctor::Sources sources = machine.sources();
        // The doctor is given the by-id link, not the ttyUSB0 name that its findings speak of.
        QString port = machine.byId();
        if (change == QLatin1String("port missing")) {
            port = machine.path("dev/serial/by-id/usb-gone");
        } else if (change == QLatin1String("held")) {
            // The lock file's name comes from SerialPortLock itself, so both agree on it. The
            // content is the pid in ten columns and a newline: 4321 becomes six spaces, four
            // digits and the line end, 11 bytes.
            QVERIFY(writeFile(machine.path("lock/") + SerialPortLock::lockFileNames(port).first(),
                              QByteArray::number(holder.processId()).rightJustified(10) + "\n"));
        } else if (change == QLatin1String("user")) {
            // Neither root nor a member of the node's group. This changes just what the doctor is
            // told: the process keeps its own rights, so the query still reaches the board, as the
            // last check expects.
            sources.uid = 4242;
            sources.groups = {4242};
        } else if (change == QLatin1String("two links")) {
            // A second name in the same folder, with the same relative target, makes two links to
            // one device.
            QVERIFY(QFile::link(QStringLiteral("../../ttyUSB0"),
                                machine.path("dev/serial/by-id/usb-1a86_USB_Serial-if00")));
        } else if (change == QLatin1String("twin")) {
            // Same vendor and product, again with an empty serial number, but its own device
            // number and USB path. It exists in sysfs alone, with no node or link under dev.
            QVERIFY(SysfsTree(machine.path("sys"))
                        .addUsbSerial(QStringLiteral("ttyUSB1"), QStringLiteral("188:1"),
                                      QStringLiteral("1a86"), QStringLiteral("7523"), QString(),
                                      QStringLiteral("1-2"), QStringLiteral("ch341-uart")));
        } else if (change == QLatin1String("modemmanager")) {
            // Replaces the record, which drops ID_MM_DEVICE_IGNORE.
            QVERIFY(writeFile(machine.path("run/udev/data/c188:0"), "E:ID_VENDOR_ID=1a86\n"));
        } else if (change == QLatin1String("brltty")) {
            // The added message names 1-1.4, the USB path that Machine gave to ttyUSB0.
            QVERIFY(writeFile(machine.path("kmsg"),
                              "6,1,1,-;usb 1-1.4: new full-speed USB device\n"
                              "6,2,2,-;usb 1-1.4: usbfs: interface 0 claimed by ch341 while "
                              "'brltty' sets config #1\n"));
        } else if (change == QLatin1String("silent")) {
            // The query still arrives and is recorded; it just gets no bytes back.
            machine.board.setReply([](const QByteArray &) { return QByteArray(); });
        } else if (change == QLatin1String("no firmware")) {
            machine.board.setReply([](const QByteArray &) { return QByteArray("~A"); });
        }

        TestPlatform platform;
        PortDoctor doctor(platform, sources, port);
        QSignalSpy finished(&doctor, &PortDoctor::finished);
        doctor.start();
        QVERIFY(finished.wait(10000));
        const QVector<DoctorFinding> found = doctor.findings();
        // Topic and text have to match in the same finding. The topic alone would not do: links,
        // for one, stands for two different texts in the table.
        const auto it = std::find_if(found.begin(), found.end(), [&](const DoctorFinding &f) {
            return f.topic == topic && f.text.contains(says);
        });
        // Has to come before the iterator is used below, as end() must not be dereferenced.
        QVERIFY2(it != found.end(), qPrintable(describe(found)));
        QCOMPARE(int(it->level), level);
        // A finding above Ok must also carry a fix for the user.
        if (level > 0)
            QVERIFY2(!it->fix.isEmpty(), qPrintable(describe(found)));
        // At least, not equal: another finding may be worse than the one looked for.
        QVERIFY(int(doctor.worst()) >= level);
        if (change.isEmpty()) {
            // Nothing but the missing owner stands in the way.
            for (const DoctorFinding &finding : found)
                QVERIFY2(finding.topic == QLatin1String("owner") ||
                             finding.level == DoctorFinding::Level::Ok,
                         qPrintable(describe(found)));
        }
        // The board got the firmware query at most, and nothing else; a
        // port held by another program is not even opened.
        QTest::qWait(100);
        // Read after another 100 ms of event loop, so bytes that were still under way are counted.
        const QList<QByteArray> got = machine.board.requestBytes();
        QVERIFY2(got.isEmpty() || got == QList<QByteArray>{"~I"},
                 qPrintable(QString::fromLatin1(machine.board.received())));
        // The check above lets both an empty list and a single query pass; this one settles which
        // of them the row must show.
        if (change == QLatin1String("held") || change == QLatin1String("port missing"))
            QCOMPARE(got, QList<QByteArray>());
        else
            QCOMPARE(got, QList<QByteArray>{"~I"});
    }
};

TARVELLE_CORE_TEST_MAIN(TestPortDoctor)
#include "tst_portdoctor.moc"
