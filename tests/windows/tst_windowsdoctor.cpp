/*
 * Feeds hand-written instance id chains to the identity reader and runs one whole walk of the port
 * doctor on Windows. The identity table needs no hardware, as the reader takes plain strings. The
 * walk is built from a test platform and a set of sources, started, and awaited through its
 * finished signal; its findings are then looked up by topic, so their order does not matter to the
 * test.
 */
#include "core/doctor/portdoctor.h"
#include "core/platform/windows/windowsportdevice.h"
#include "coretestmain.h"
#include "testplatform.h"

#include <QSignalSpy>

#include <algorithm>

// The doctor's Windows half: the USB identity read from device instance ids
// as SetupAPI gives them (Wine has no USB device to show one), and the walk
// to a COM port that is not there.
class TestWindowsDoctor : public QObject
{
    Q_OBJECT

private slots:
    void identityOfInstanceIds_data();
    void identityOfInstanceIds();
    void missingPort();
};

namespace
{
// Expected identity for a row whose chain names a USB device; rows without one expect a default
// UsbIdentity instead.
UsbIdentity usb(quint16 vendor, quint16 product, const QString &serial)
{
    UsbIdentity identity;
    identity.usb = true;
    identity.vendorId = vendor;
    identity.productId = product;
    identity.serial = serial;
    return identity;
}

// One finding per line, for the failure messages: when an expected finding is missing, the message
// shows what the walk reported instead.
QString describe(const QVector<DoctorFinding> &found)
{
    QStringList lines;
    for (const DoctorFinding &finding : found)
        lines << finding.toText();
    return lines.join(QLatin1Char('\n'));
}
} // namespace

void TestWindowsDoctor::identityOfInstanceIds_data()
{
    // The port's own device comes first in a chain and its parent after it.
    QTest::addColumn<QStringList>("chain");
    QTest::addColumn<UsbIdentity>("identity");
    QTest::newRow("CDC ACM with its serial number")
        << QStringList{"USB\\VID_2341&PID_0043\\85739313637351E0F0F1"}
        << usb(0x2341, 0x0043, "85739313637351E0F0F1");
    // The last part holds ampersands, so it must not be taken for a serial number; vendor and
    // product still count.
    QTest::newRow("no serial number: an id Windows made up")
        << QStringList{"USB\\VID_1A86&PID_7523\\5&2B4B1B2F&0&2"} << usb(0x1a86, 0x7523, "");
    QTest::newRow("lower case") << QStringList{"usb\\vid_10c4&pid_ea60\\0001"}
                                << usb(0x10c4, 0xea60, "0001");
    // The interface's last part is a made-up one, so the serial number has to come from the second
    // id, 5463014973.
    QTest::newRow("an interface of a composite device")
        << QStringList{"USB\\VID_1A86&PID_55D4&MI_00\\7&1F2E3D4C&0&0000",
                       "USB\\VID_1A86&PID_55D4\\5463014973"}
        << usb(0x1a86, 0x55d4, "5463014973");
    // The two ids disagree by one letter, A50285BIA against A50285BI, and the USB device's own
    // form is the one expected.
    QTest::newRow("a vendor's bus below the USB device")
        << QStringList{"FTDIBUS\\VID_0403+PID_6001+A50285BIA\\0000",
                       "USB\\VID_0403&PID_6001\\A50285BI"}
        << usb(0x0403, 0x6001, "A50285BI");
    // With no USB id to consult, all three fields come from the bus id, split at plus signs;
    // A50285BIA loses its last letter and gives A50285BI.
    QTest::newRow("a vendor's bus alone: its port letter goes")
        << QStringList{"FTDIBUS\\VID_0403+PID_6001+A50285BIA\\0000"}
        << usb(0x0403, 0x6001, "A50285BI");
    QTest::newRow("a motherboard's port") << QStringList{"ACPI\\PNP0501\\0"} << UsbIdentity();
    QTest::newRow("a Bluetooth link")
        << QStringList{"BTHENUM\\{00001101-0000-1000-8000-00805F9B34FB}_LOCALMFG&0002\\7&2A&0&"
                       "000000000000_00000000"}
        << UsbIdentity();
    QTest::newRow("nothing read") << QStringList() << UsbIdentity();
}

void TestWindowsDoctor::identityOfInstanceIds()
{
    QFETCH(QStringList, chain);
    QFETCH(UsbIdentity, identity);
    const UsbIdentity read = WindowsPortDevice::identityOf(chain);
    QCOMPARE(read.usb, identity.usb);
    QCOMPARE(read.ids(), identity.ids());
    QCOMPARE(read.serial, identity.serial);
}

// No COM97 here: the walk says so, names the ports there are, opens none,
// and still looks at the owner (none answers at the test's pipe).
void TestWindowsDoctor::missingPort()
{
    TestPlatform platform;
    PortDoctor::Sources sources;
    // A pipe name of the test's own keeps the walk away from a program that may be running on this
    // machine.
    sources.endpoints = QStringList{QStringLiteral("\\\\.\\pipe\\tarvelle-test-no-owner")};
    sources.ownerWaitMs = 2000;
    // Given in lower case on purpose: the finding below must name it COM97.
    PortDoctor doctor(platform, sources, QStringLiteral("com97"));
    QSignalSpy finished(&doctor, &PortDoctor::finished);
    doctor.start();
    // wait() counts only signals that arrive while it runs, so the walk has to finish from the
    // event loop, after start() has returned.
    QVERIFY(finished.wait(20000));
    const QVector<DoctorFinding> found = doctor.findings();
    const auto port = std::find_if(found.begin(), found.end(), [](const DoctorFinding &finding) {
        return finding.topic == QLatin1String("port");
    });
    // Has to stay ahead of the lines that dereference the iterator: on failure it leaves the
    // function.
    QVERIFY2(port != found.end(), qPrintable(describe(found)));
    QCOMPARE(port->level, DoctorFinding::Level::Critical);
    QCOMPARE(port->text, QStringLiteral("COM97 is not there"));
    QVERIFY2(port->fix.startsWith(QLatin1String("Plug the board in")), qPrintable(port->fix));
    QCOMPARE(doctor.worst(), DoctorFinding::Level::Critical);
    // A port that was not opened gives no ground for a finding about the board.
    QVERIFY2(std::none_of(found.begin(), found.end(),
                          [](const DoctorFinding &finding) {
                              return finding.topic == QLatin1String("board");
                          }),
             qPrintable(describe(found)));
    QVERIFY2(std::any_of(found.begin(), found.end(),
                         [](const DoctorFinding &finding) {
                             return finding.topic == QLatin1String("owner") &&
                                    finding.text.contains(QLatin1String("No Tarvelle Monitor"));
                         }),
             qPrintable(describe(found)));
}

TARVELLE_CORE_TEST_MAIN(TestWindowsDoctor)
#include "tst_windowsdoctor.moc"
