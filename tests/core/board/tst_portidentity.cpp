#include "core/journal/eventjournal.h"
#include "core/monitor.h"
#include "core/monitorsettings.h"
#include "coretestmain.h"
#include "ptyboard.h"
#include "testplatform.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

// The board known by what it is: a board whose port name moved (Windows
// gives a device without a serial number another COM number in another USB
// socket) is found by its USB identity and fed under its new name. The
// system's lists are played by the test platform; the boards by
// pseudo-terminals behind names the test moves.
class TestPortIdentity : public QObject
{
    Q_OBJECT

private:
    static UsbIdentity board(const QString &serial)
    {
        UsbIdentity identity;
        identity.usb = true;
        identity.vendorId = 0x1a86;
        identity.productId = 0x7523;
        identity.serial = serial;
        identity.location = QStringLiteral("Port_#0002.Hub_#0001");
        return identity;
    }

private slots:
    void boardIsTakenUnderItsNewName_data()
    {
        QTest::addColumn<bool>("atStart");
        QTest::newRow("at the start") << true;
        QTest::newRow("when the port is unavailable") << false;
    }
    void boardIsTakenUnderItsNewName()
    {
        QFETCH(bool, atStart);
        // The board in its first socket, and in its second.
        PtyBoard first;
        PtyBoard second;
        QVERIFY(first.isValid() && second.isValid());
        QTemporaryDir dir;
        const QString oldName = dir.filePath(QStringLiteral("COM5"));
        const QString newName = dir.filePath(QStringLiteral("COM7"));
        const UsbIdentity ours = board(QString());
        QString boardAt = atStart ? newName : oldName;
        QVERIFY(QFile::link((atStart ? second : first).portName(), boardAt));

        TestPlatform platform;
        platform.identity = [&](const QString &port) {
            return port == boardAt ? ours : UsbIdentity();
        };
        platform.portOfIdentity = [&](const UsbIdentity &wanted) {
            return wanted.sameDevice(ours) ? boardAt : QString();
        };
        platform.portWatcher = [](QObject *) { return nullptr; };
        Monitor::Options options;
        options.tickMs = 60000;
        Monitor monitor(platform, options, new EventJournal(dir.filePath(QStringLiteral("state"))));
        monitor.setSleepWatcher(nullptr);
        monitor.setPort(oldName);
        QSignalSpy moved(&monitor, &Monitor::portMoved);
        QSignalSpy learned(&monitor, &Monitor::portIdentityLearned);
        if (atStart)
            monitor.setPortIdentity(ours);
        monitor.start();
        if (!atStart) {
            // Learned from the board that answers on the stored name.
            monitor.tick();
            QTRY_COMPARE_WITH_TIMEOUT(learned.size(), 1, 5000);
            QCOMPARE(learned.at(0).at(0).toString(), oldName);
            QCOMPARE(learned.at(0).at(1).value<UsbIdentity>().toText(), ours.toText());
            // Unplugged, and plugged into another socket.
            first.hangUp();
            QVERIFY(QFile::remove(oldName));
            boardAt = newName;
            QVERIFY(QFile::link(second.portName(), newName));
            // The write fails; the next tick finds the name gone.
            QSignalSpy ended(&monitor, &Monitor::requestEnded);
            monitor.tick();
            QVERIFY(ended.wait(5000));
            monitor.tick();
        }
        QTRY_COMPARE_WITH_TIMEOUT(moved.size(), 1, 5000);
        QCOMPARE(moved.at(0).at(0).toString(), oldName);
        QCOMPARE(moved.at(0).at(1).toString(), newName);
        QCOMPARE(monitor.port(), newName);
        const QString line = QStringLiteral("The board moved from %1 to %2").arg(oldName, newName);
        QCOMPARE(moved.at(0).at(2).toString(), line);
        QCOMPARE(monitor.journal()->lastLines(20).filter(line).size(), 1);
        // Fed there at once: the period first, then (while it ticks) a
        // heartbeat; a start's first heartbeat is one tick on.
        QTRY_VERIFY_WITH_TIMEOUT(!second.requestBytes().isEmpty(), 5000);
        QCOMPARE(second.requestBytes().value(0), QByteArray("~W5"));
        if (!atStart)
            QTRY_VERIFY_WITH_TIMEOUT(second.requestBytes().contains("~U"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(monitor.state()->kind(), LinkState::Kind::Answering, 5000);
    }

    void anotherBoardIsNotTaken()
    {
        PtyBoard pty;
        QVERIFY(pty.isValid());
        QTemporaryDir dir;
        const QString other = dir.filePath(QStringLiteral("COM7"));
        QVERIFY(QFile::link(pty.portName(), other));
        TestPlatform platform;
        // The board with another serial number is behind COM7.
        platform.identity = [&](const QString &port) {
            return port == other ? board(QStringLiteral("B2")) : UsbIdentity();
        };
        platform.portOfIdentity = [&](const UsbIdentity &wanted) {
            return wanted.sameDevice(board(QStringLiteral("B2"))) ? other : QString();
        };
        platform.portWatcher = [](QObject *) { return nullptr; };
        Monitor monitor(platform, new EventJournal(dir.filePath(QStringLiteral("state"))));
        monitor.setSleepWatcher(nullptr);
        monitor.setPort(dir.filePath(QStringLiteral("COM5")));
        monitor.setPortIdentity(board(QStringLiteral("A1")));
        QSignalSpy moved(&monitor, &Monitor::portMoved);
        monitor.start();
        QTRY_COMPARE_WITH_TIMEOUT(monitor.state()->kind(), LinkState::Kind::PortUnavailable, 5000);
        QTest::qWait(200);
        QCOMPARE(moved.size(), 0);
        QCOMPARE(pty.received(), QByteArray());
    }

    // Kept beside the port it was learned on: a Port= changed by hand since
    // makes it none, so that the old board is not taken back.
    void storeKeepsTheIdentityWithItsPort()
    {
        QTemporaryDir dir;
        MonitorSettings store(dir.filePath(QStringLiteral("settings.ini")));
        store.setPort(QStringLiteral("COM5"));
        store.setPortIdentity(QStringLiteral("COM5"), board(QStringLiteral("A1")));
        QCOMPARE(store.portIdentity().toText(), QStringLiteral("1a86:7523 serial=A1"));
        store.setPort(QStringLiteral("COM9"));
        QVERIFY(!store.portIdentity().usb);
        QCOMPARE(UsbIdentity::fromText(QStringLiteral("1a86:7523 location=Port_#0002.Hub_#0001"))
                     .location,
                 QStringLiteral("Port_#0002.Hub_#0001"));
        QVERIFY(!UsbIdentity::fromText(QStringLiteral("1a86:7523")).usb);
        QVERIFY(!UsbIdentity::fromText(QStringLiteral("zz:7523 serial=A1")).usb);
    }
};

TARVELLE_CORE_TEST_MAIN(TestPortIdentity)
#include "tst_portidentity.moc"
