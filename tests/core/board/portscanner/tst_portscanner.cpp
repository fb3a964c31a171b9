/*
 * Checks how serial ports are listed, ordered, named and matched with a stored choice, without
 * opening any device. Port lists come either from entries made by hand or from a sysfs tree built
 * in a temporary folder and read by SysfsSerialPorts. PortScanner takes such a list through a
 * function, puts the USB ports first and swaps in stable names found as links in a by-id folder.
 * Its static functions then work on the finished list, so the indexes they return count in that
 * order. Each test builds its own lists and folders and shares nothing with the others.
 */
#include "core/board/portscanner.h"
#include "core/platform/linux/sysfsserialports.h"
#include "core/platform/platform.h"
#include "coretestmain.h"
#include "testplatform.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// QtTest keeps data columns as QVariant, so both types must be declared before addColumn() and
// QFETCH can use them.
Q_DECLARE_METATYPE(SerialPortEntry)
Q_DECLARE_METATYPE(QVector<SerialPortEntry>)

namespace
{
// Both names are equal, which is how a port without a stable name looks. The usb flag is left at
// its default, which the tests rely on being false.
SerialPortEntry uart(const QString &name)
{
    SerialPortEntry entry;
    entry.portName = name;
    entry.systemName = name;
    return entry;
}

// Every port made here has the same vendor and product id, so two of them differ only by name and
// texts.
SerialPortEntry usbPort(const QString &name, const QString &description = QString(),
                        const QString &manufacturer = QString())
{
    SerialPortEntry entry = uart(name);
    entry.usb = true;
    entry.vendorId = 0x1a86;
    entry.productId = 0x7523;
    entry.description = description;
    entry.manufacturer = manufacturer;
    return entry;
}

QStringList portNames(const QVector<SerialPortEntry> &entries)
{
    QStringList names;
    for (const SerialPortEntry &entry : entries)
        names.append(entry.portName);
    return names;
}

// A scanner that sees exactly these ports and no stable names.
PortScanner scannerOf(const QVector<SerialPortEntry> &ports, const QString &byIdFolder = QString())
{
    // The lambda holds its own copy of the list, so the scanner stays usable after a temporary
    // argument is gone. The default empty folder path means that no stable names are looked up.
    return PortScanner([ports] { return ports; }, byIdFolder);
}

// A failed QVERIFY leaves only this helper. The test is marked as failed, but its caller goes on.
// The file is closed on return, so its content can be read right after the call.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}
} // namespace

class PortScannerTest : public QObject
{
    Q_OBJECT

private slots:
    void ordersUsbFirstAndSelectsOnlyALoneUsbPort_data();
    void ordersUsbFirstAndSelectsOnlyALoneUsbPort();
    void offersTheStableNameOfAUsbPort();
    void findsTheBoardAgainUnderANewSystemName();
    void findsAStoredPortInTheList_data();
    void findsAStoredPortInTheList();
    void describesEachPort_data();
    void describesEachPort();
    void readsPortsFromSysfsWithoutTheirDevices();
    void findsTheStoredBoardMovedToAnotherName_data();
    void findsTheStoredBoardMovedToAnotherName();
};

void PortScannerTest::ordersUsbFirstAndSelectsOnlyALoneUsbPort_data()
{
    QTest::addColumn<QVector<SerialPortEntry>>("listed");
    QTest::addColumn<QStringList>("expectedOrder");
    QTest::addColumn<int>("expectedAutoSelect");

    // The expected index counts in the sorted list: ttyACM0 goes in third, comes out first and is
    // selected as 0.
    QTest::newRow("mainboard UARTs around one board")
        << QVector<SerialPortEntry>{uart("ttyS0"), uart("ttyS1"), usbPort("ttyACM0"),
                                    uart("ttyAMA0")}
        << QStringList{"ttyACM0", "ttyS0", "ttyS1", "ttyAMA0"} << 0;
    QTest::newRow("no USB port: nothing chosen")
        << QVector<SerialPortEntry>{uart("ttyS0"), uart("ttyS1")} << QStringList{"ttyS0", "ttyS1"}
        << -1;
    // COM7 stays ahead of COM3, so within the USB group and within the rest the listed order is
    // kept and nothing is sorted by name. With two candidates the result is -1.
    QTest::newRow("two USB ports: the user chooses")
        << QVector<SerialPortEntry>{uart("COM1"), usbPort("COM7"), uart("COM2"), usbPort("COM3")}
        << QStringList{"COM7", "COM3", "COM1", "COM2"} << -1;
    QTest::newRow("no ports at all") << QVector<SerialPortEntry>{} << QStringList{} << -1;
}

void PortScannerTest::ordersUsbFirstAndSelectsOnlyALoneUsbPort()
{
    QFETCH(QVector<SerialPortEntry>, listed);
    QFETCH(QStringList, expectedOrder);
    QFETCH(int, expectedAutoSelect);

    const QVector<SerialPortEntry> entries = scannerOf(listed).scan();
    QCOMPARE(portNames(entries), expectedOrder);
    // The index is taken from the scanned list and not from the input, since the scan moves
    // entries.
    QCOMPARE(PortScanner::autoSelectIndex(entries), expectedAutoSelect);
}

// The links point at device names that do not exist here: only names count.
void PortScannerTest::offersTheStableNameOfAUsbPort()
{
    QTemporaryDir byId;
    QVERIFY(byId.isValid());
    const QString board = byId.filePath("usb-Brumholt_Tarvelle_Watchdog_0042-if00");
    // The target is relative here and absolute in the alias below. Both must lead to ttyUSB9, so
    // only the last part of the target can matter.
    QVERIFY(QFile::link("../../ttyUSB9", board));
    // A second name for the same device: the first by name is offered.
    QVERIFY(QFile::link("/dev/ttyUSB9", byId.filePath("usb-zz_alias-if00")));
    // This link names a port that is not in the list, and the entry after it is no link although
    // it contains a port name. Neither may add or rename a port.
    QVERIFY(QFile::link("/dev/ttyACM7", byId.filePath("usb-Other_Modem-if02")));
    writeFile(byId.filePath("usb-not-a-link"), "ttyS0");

    const QVector<SerialPortEntry> entries =
        scannerOf({uart("ttyS0"), usbPort("ttyUSB9"), usbPort("ttyUSB3")}, byId.path()).scan();
    // ttyUSB9 takes the full path of the link as its port name, while ttyUSB3 has no link and
    // keeps its own. The mainboard port comes last although it was listed first.
    QCOMPARE(portNames(entries), (QStringList{board, "ttyUSB3", "ttyS0"}));
    // The kernel's name is kept beside the stable one, so the entry can still be found by it.
    QCOMPARE(entries[0].systemName, QString("ttyUSB9"));

    // A by-id folder that does not exist must not lose any ports. They are listed under their
    // plain names.
    QVERIFY(scannerOf({uart("ttyS0")}, byId.path() + "/missing").scan()[0].portName == "ttyS0");
}

// Plugged back in, the board is ttyUSB1 instead of ttyUSB0; its stable name,
// as stored before, still picks it.
void PortScannerTest::findsTheBoardAgainUnderANewSystemName()
{
    QTemporaryDir byId;
    QVERIFY(byId.isValid());
    const QString link = byId.filePath("usb-Brumholt_Tarvelle_Watchdog_0042-if00");

    QVERIFY(QFile::link("/dev/ttyUSB0", link));
    const QString stored = scannerOf({usbPort("ttyUSB0")}, byId.path()).scan()[0].portName;
    QCOMPARE(stored, link);

    // QFile::link() does not replace an existing name, so the old link has to be removed first.
    QVERIFY(QFile::remove(link));
    QVERIFY(QFile::link("/dev/ttyUSB1", link));
    // ttyUSB0 is in the list again, now as some other device. A match by the old system name would
    // pick that one.
    const QVector<SerialPortEntry> later =
        scannerOf({uart("ttyS0"), usbPort("ttyUSB0"), usbPort("ttyUSB1")}, byId.path()).scan();
    const int index = PortScanner::indexOfPort(later, stored, Platform::system());
    // Checked before the index is used, since a port that is not found gives -1.
    QVERIFY(index >= 0);
    QCOMPARE(later[index].systemName, QString("ttyUSB1"));
}

// The indexes refer to the list built in the test function: 0 is the board under its stable name,
// 1 is ttyACM0 and 2 is ttyS0.
void PortScannerTest::findsAStoredPortInTheList_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("expectedIndex");

    QTest::newRow("system name") << "ttyACM0" << 1;
    QTest::newRow("device path") << "/dev/ttyACM0" << 1;
    QTest::newRow("stable path") << "/dev/serial/by-id/usb-Brumholt-if00" << 0;
    // A setting stored as a plain system name still finds the port after the list has begun to
    // show it under its stable name.
    QTest::newRow("system name of a stable entry") << "ttyUSB0" << 0;
    // A path outside the list matches nothing, even though other rows show that "/dev/" in front
    // of a system name is accepted.
    QTest::newRow("a path the scan does not list") << "/tmp/x/link" << -1;
    QTest::newRow("a port gone away") << "COM3" << -1;
    QTest::newRow("nothing stored") << "" << -1;
}

void PortScannerTest::findsAStoredPortInTheList()
{
    QFETCH(QString, stored);
    QFETCH(int, expectedIndex);

    SerialPortEntry board = usbPort("ttyUSB0");
    // Only the port name is replaced. The system name stays ttyUSB0, which makes this entry
    // reachable by either.
    board.portName = "/dev/serial/by-id/usb-Brumholt-if00";
    const QVector<SerialPortEntry> entries{board, usbPort("ttyACM0"), uart("ttyS0")};
    QCOMPARE(PortScanner::indexOfPort(entries, stored, Platform::system()), expectedIndex);
}

void PortScannerTest::describesEachPort_data()
{
    QTest::addColumn<SerialPortEntry>("entry");
    QTest::addColumn<QString>("expected");

    QTest::newRow("product and maker") << usbPort("ttyACM0", "Tarvelle Watchdog", "Brumholt")
                                       << QString("ttyACM0 — Tarvelle Watchdog (Brumholt)");
    QTest::newRow("product only") << usbPort("ttyUSB0", "USB Serial")
                                  << QString("ttyUSB0 — USB Serial");
    QTest::newRow("maker only") << usbPort("ttyUSB0", "", "Brumholt")
                                << QString("ttyUSB0 — Brumholt");
    // The maker is left out when the product text already contains it, whatever the case:
    // "brumholt" is found in "Brumholt Tarvelle Watchdog".
    QTest::newRow("maker already in the product")
        << usbPort("ttyUSB0", "Brumholt Tarvelle Watchdog", "brumholt")
        << QString("ttyUSB0 — Brumholt Tarvelle Watchdog");
    QTest::newRow("nothing reported") << uart("ttyS0") << QString("ttyS0");

    // When port name and system name differ, the system name is added in brackets, so the user can
    // still tell which device the long path means.
    SerialPortEntry stable = usbPort("ttyUSB1", "Tarvelle Watchdog", "Brumholt");
    stable.portName = "/dev/serial/by-id/usb-Brumholt-if00";
    QTest::newRow("stable path")
        << stable
        << QString("/dev/serial/by-id/usb-Brumholt-if00 — Tarvelle Watchdog (Brumholt) [ttyUSB1]");
}

void PortScannerTest::describesEachPort()
{
    QFETCH(SerialPortEntry, entry);
    QFETCH(QString, expected);
    QCOMPARE(PortScanner::displayText(entry), expected);
}

// A tty class folder laid out as the kernel does: a mainboard UART, a UART
// slot with no hardware, a virtual console, a platform UART, a usb-serial
// adapter (identity two levels up) and a CDC device (one level up).
void PortScannerTest::readsPortsFromSysfsWithoutTheirDevices()
{
    QTemporaryDir sys;
    QVERIFY(sys.isValid());
    const QString devices = sys.filePath("devices");
    const QString ttyClass = sys.filePath("class/tty");
    // An empty device folder gives a tty without a "device" link, as a virtual console has none.
    // The return leaves only the lambda.
    const auto addTty = [&](const QString &name, const QString &deviceFolder) {
        QVERIFY(QDir().mkpath(ttyClass + "/" + name));
        if (deviceFolder.isEmpty())
            return;
        QVERIFY(QDir().mkpath(deviceFolder));
        QVERIFY(QFile::link(deviceFolder, ttyClass + "/" + name + "/device"));
    };

    // The type file decides between the two ttyS ports: 4 is kept, while 0 marks the slot without
    // hardware and drops it. ttyAMA0 has no type file at all and must still be listed.
    addTty("ttyS0", devices + "/pnp0/00:01");
    writeFile(ttyClass + "/ttyS0/type", "4\n");
    addTty("ttyS1", devices + "/platform/serial8250");
    writeFile(ttyClass + "/ttyS1/type", "0\n");
    addTty("tty1", QString());
    addTty("ttyAMA0", devices + "/platform/fe201000.serial");

    const QString adapter = devices + "/pci0/usb1/1-1";
    // The device link ends in 1-1/1-1:1.0/ttyUSB0, so the reader has to climb past the interface
    // folder to find idVendor in 1-1.
    addTty("ttyUSB0", adapter + "/1-1:1.0/ttyUSB0");
    writeFile(adapter + "/idVendor", "1a86\n");
    writeFile(adapter + "/idProduct", "7523\n");
    writeFile(adapter + "/product", "USB Serial\n");

    const QString board = devices + "/pci0/usb1/1-2";
    // Here the link ends at the interface folder 1-2:1.0 itself, one step closer to the identity
    // files.
    addTty("ttyACM0", board + "/1-2:1.0");
    writeFile(board + "/idVendor", "2e8a\n");
    writeFile(board + "/idProduct", "000a\n");
    writeFile(board + "/manufacturer", "Brumholt\n");
    writeFile(board + "/product", "Tarvelle Watchdog\n");

    const QVector<SerialPortEntry> listed = SysfsSerialPorts(ttyClass).list();
    // ttyS1 and tty1 are gone and the rest is ordered by name, although ttyS0 was created first.
    // The indexes 0 to 3 below depend on this order.
    QCOMPARE(portNames(listed), (QStringList{"ttyACM0", "ttyAMA0", "ttyS0", "ttyUSB0"}));

    const SerialPortEntry &acm = listed[0];
    QVERIFY(acm.usb);
    // The files hold hexadecimal text with a line end: "2e8a\n" must become 0x2e8a.
    QCOMPARE(acm.vendorId, quint16(0x2e8a));
    QCOMPARE(acm.productId, quint16(0x000a));
    QCOMPARE(PortScanner::displayText(acm), QString("ttyACM0 — Tarvelle Watchdog (Brumholt)"));
    QVERIFY(!listed[1].usb);
    QVERIFY(!listed[2].usb);
    QCOMPARE(PortScanner::displayText(listed[2]), QString("ttyS0"));
    QVERIFY(listed[3].usb);
    QCOMPARE(listed[3].vendorId, quint16(0x1a86));
    QCOMPARE(PortScanner::displayText(listed[3]), QString("ttyUSB0 — USB Serial"));

    // Two USB ports: the list is complete, but nothing is chosen for the user.
    const QVector<SerialPortEntry> scanned =
        PortScanner([&] { return SysfsSerialPorts(ttyClass).list(); }, QString()).scan();
    // The scan moves ttyUSB0 up behind ttyACM0, while ttyAMA0 and ttyS0 keep their order from the
    // list.
    QCOMPARE(portNames(scanned), (QStringList{"ttyACM0", "ttyUSB0", "ttyAMA0", "ttyS0"}));
    QCOMPARE(PortScanner::autoSelectIndex(scanned), -1);
}

// The result is the new index of a board that has moved, and -1 covers everything else, including
// a board that is still where it was.
void PortScannerTest::findsTheStoredBoardMovedToAnotherName_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("identity");
    QTest::addColumn<int>("expectedIndex");

    // ttyUSB1 is the board (serial A9X3K1), ttyUSB2 an adapter of the same
    // make (serial B7), ttyACM0 a board without a serial number at 1-3.
    const QString board = QStringLiteral("1a86:7523 serial=A9X3K1");
    QTest::newRow("moved from a name gone") << "/dev/ttyUSB0" << board << 0;
    // The stored name still exists but now belongs to the adapter with serial B7. The identity
    // outweighs the name, so the board at index 0 is found.
    QTest::newRow("moved from a name another adapter took") << "ttyUSB2" << board << 0;
    // The stored port already has the stored identity, so there is no move to report.
    QTest::newRow("still under its name") << "/dev/ttyUSB1" << board << -1;
    QTest::newRow("no identity kept") << "/dev/ttyUSB0" << QString() << -1;
    QTest::newRow("a board of that make, another serial") << "/dev/ttyUSB0"
                                                          << "1a86:7523 serial=ZZ" << -1;
    // The serial number alone is not enough. Vendor and product must agree as well.
    QTest::newRow("another make, same serial") << "/dev/ttyUSB0"
                                               << "0403:6001 serial=A9X3K1" << -1;
    // Without a serial number the place on the bus stands in for it: location 1-3 is where ttyACM0
    // sits, at index 3. The next row asks for 1-4, where nothing is plugged in.
    QTest::newRow("without serial: by its place on the bus") << "/dev/ttyACM3"
                                                             << "2e8a:000a location=1-3" << 3;
    QTest::newRow("without serial: another place") << "/dev/ttyACM3"
                                                   << "2e8a:000a location=1-4" << -1;
    // The identity would match ttyUSB1, but with no stored port there is nothing that could have
    // moved.
    QTest::newRow("nothing stored") << QString() << board << -1;
}

// The identities come from a sysfs tree laid out as the kernel does; the
// ports are a list the test gives. Nothing is opened.
void PortScannerTest::findsTheStoredBoardMovedToAnotherName()
{
    QFETCH(QString, stored);
    QFETCH(QString, identity);
    QFETCH(int, expectedIndex);

    QTemporaryDir sys;
    QVERIFY(sys.isValid());
    const QString ttyClass = sys.filePath("class/tty");
    // The place on the bus, such as "1-2", names the device folder, and "1-2:1.0" inside it is the
    // interface.
    const auto addUsb = [&](const QString &tty, const QString &at, const QByteArray &vendor,
                            const QByteArray &product, const QByteArray &serial) {
        const QString device = sys.filePath("devices/pci0/usb1/" + at);
        const QString interface = device + "/" + at + ":1.0";
        QVERIFY(QDir().mkpath(ttyClass + "/" + tty));
        QVERIFY(QDir().mkpath(interface + "/" + tty));
        // A ttyUSB port links to a folder of its own below the interface, other ports to the
        // interface itself. The identity files are thus two levels up or one.
        QVERIFY(QFile::link(tty.startsWith("ttyUSB") ? interface + "/" + tty : interface,
                            ttyClass + "/" + tty + "/device"));
        // The last digit of the place becomes the minor number: "1-2" gives "188:2", so the three
        // ports differ.
        writeFile(ttyClass + "/" + tty + "/dev",
                  "188:" + QByteArray::number(at.back().digitValue()) + "\n");
        writeFile(device + "/idVendor", vendor + "\n");
        writeFile(device + "/idProduct", product + "\n");
        // A device without a serial number gets no serial file, rather than an empty one.
        if (!serial.isEmpty())
            writeFile(device + "/serial", serial + "\n");
    };
    addUsb("ttyUSB1", "1-1", "1a86", "7523", "A9X3K1");
    addUsb("ttyUSB2", "1-2", "1a86", "7523", "B7");
    addUsb("ttyACM0", "1-3", "2e8a", "000a", QByteArray());
    const SysfsSerialPorts sysfs(ttyClass);
    // Guards against a tree that cannot be read: the rows expecting -1 would then pass for the
    // wrong reason.
    QVERIFY(sysfs.identity("ttyUSB1").usb);

    TestPlatform platform;
    // Identity lookups are sent to the tree. Stored ports may come as "/dev/ttyUSB1" or "ttyUSB1",
    // and fileName() brings both to the name used there. sysfs is declared before platform and so
    // outlives this reference.
    platform.identity = [&sysfs](const QString &port) {
        return sysfs.identity(QFileInfo(port).fileName());
    };
    // The order sets the expected indexes. usbPort() gives ttyACM0 the ids 1a86:7523, while the
    // tree says 2e8a:000a, so the row that expects 3 passes only if the identity comes from the
    // platform and not from the entry.
    const QVector<SerialPortEntry> entries{usbPort("ttyUSB1"), usbPort("ttyUSB2"), uart("ttyS0"),
                                           usbPort("ttyACM0")};
    QCOMPARE(
        PortScanner::indexOfMovedBoard(entries, stored, UsbIdentity::fromText(identity), platform),
        expectedIndex);
}

TARVELLE_CORE_TEST_MAIN(PortScannerTest)
#include "tst_portscanner.moc"
