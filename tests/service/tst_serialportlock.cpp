/*
 * Checks how SerialPortLock gets from a port's name to its lock file, from the file's content to a
 * pid, and from a live pid to the program that runs under it. Lock files are written into
 * temporary directories that are handed to the SerialPortLock under test. One child process,
 * started before the first test, serves several tests as the live holder. The last test writes no
 * file: it lets QSerialPort lock a pseudo-terminal and asks a default-constructed SerialPortLock
 * about it.
 */
#include "core/platform/linux/serialportlock.h"
#include "coretestmain.h"

#include <QProcess>
#include <QScopeGuard>
#include <QSerialPort>
#include <QStandardPaths>

#include <pty.h>
#include <unistd.h>

namespace
{
// A failed check returns from this helper only: the calling test goes on, already marked as
// failed.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), qint64(content.size()));
}

// The pid as four raw bytes in the machine's own byte order, with no newline: on a little-endian
// machine 258 becomes 02 01 00 00.
QByteArray binaryPid(qint32 pid)
{
    return QByteArray(reinterpret_cast<const char *>(&pid), sizeof(pid));
}
} // namespace

class TestSerialPortLock : public QObject
{
    Q_OBJECT

private:
    // The data functions put its pid into their rows, so it has to run before them; QtTest calls
    // initTestCase() first.
    QProcess sleeper;
    // Each row of namesTheLiveHolder() rewrites LCK..ttyUSB0 here; the long-name test keeps to
    // ttyUSB1, so the two do not meet.
    QTemporaryDir lockDir;

private slots:
    void initTestCase()
    {
        QVERIFY(lockDir.isValid());
        sleeper.start(QStringLiteral("sleep"), {QStringLiteral("300")});
        QVERIFY(sleeper.waitForStarted());
    }

    void cleanupTestCase()
    {
        sleeper.kill();
        sleeper.waitForFinished();
    }

    void lockFileNames_data()
    {
        QTest::addColumn<QString>("portName");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("bare name") << "ttyUSB0" << QStringList{"LCK..ttyUSB0"};
        QTest::newRow("under /dev") << "/dev/ttyACM1" << QStringList{"LCK..ttyACM1"};
        // Only the leading /dev/ is dropped; a slash that remains cannot stand in a file name and
        // becomes an underscore.
        QTest::newRow("pseudo-terminal") << "/dev/pts/7" << QStringList{"LCK..pts_7"};
        // Outside /dev the whole path counts, so the leading slash turns into an underscore too.
        QTest::newRow("elsewhere") << "/tmp/board/port" << QStringList{"LCK.._tmp_board_port"};
        QTest::newRow("empty") << "" << QStringList{};
    }

    void lockFileNames()
    {
        QFETCH(QString, portName);
        QFETCH(QStringList, expected);
        QCOMPARE(SerialPortLock::lockFileNames(portName), expected);
    }

    // The formats QSerialPort, the UUCP tools and minicom write, naming a
    // live process (the sleeper); the program comes from /proc.
    void namesTheLiveHolder_data()
    {
        QTest::addColumn<QByteArray>("content");
        const QByteArray pid = QByteArray::number(sleeper.processId());
        // The second line deliberately differs from the expected "sleep": a name taken from the
        // file instead of the process would fail the test.
        QTest::newRow("QLockFile") << pid + "\nsomething-else\nhost\nmachine-id\nboot-id\n";
        // The pid is right-aligned in ten columns: 4321 gets six spaces before it.
        QTest::newRow("UUCP, padded ASCII") << QByteArray(10 - pid.size(), ' ') + pid + "\n";
        QTest::newRow("minicom") << QByteArray(10 - pid.size(), ' ') + pid + " minicom root\n";
        QTest::newRow("binary") << binaryPid(qint32(sleeper.processId()));
    }

    void namesTheLiveHolder()
    {
        QFETCH(QByteArray, content);
        writeFile(lockDir.filePath(QStringLiteral("LCK..ttyUSB0")), content);
        const SerialPortLock lock({lockDir.path()});
        // The full path here and the bare name below have to lead to the same LCK..ttyUSB0.
        const SerialPortLock::Holder holder = lock.holder(QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(holder.pid, sleeper.processId());
        QCOMPARE(holder.program, QStringLiteral("sleep"));
        QCOMPARE(lock.holderDescription(QStringLiteral("ttyUSB0")),
                 QStringLiteral("held by sleep (pid %1)").arg(sleeper.processId()));
    }

    // A name longer than the kernel's 15-character "comm" is given whole.
    void namesAHolderWithALongName()
    {
        // At 24 characters it would be cut to "tarvelle-monito" in "comm".
        const QString name = QStringLiteral("tarvelle-monitord-holder");
        const QString program = lockDir.filePath(name);
        // Started through the link, sleep has the long name on its command line, while its
        // executable is still the ordinary sleep.
        QVERIFY(QFile::link(QStandardPaths::findExecutable(QStringLiteral("sleep")), program));
        QProcess holderProcess;
        holderProcess.start(program, {QStringLiteral("300")});
        QVERIFY(holderProcess.waitForStarted());
        // Runs on an early return from a failed check as well, and before holderProcess is
        // destroyed, since it is declared after it.
        const auto stop = qScopeGuard([&] {
            holderProcess.kill();
            holderProcess.waitForFinished();
        });
        writeFile(lockDir.filePath(QStringLiteral("LCK..ttyUSB1")),
                  QByteArray::number(holderProcess.processId()) + "\n");
        const SerialPortLock lock({lockDir.path()});
        QCOMPARE(lock.holder(QStringLiteral("ttyUSB1")).program, name);
    }

    void nothingKnownWithoutALiveHolder_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("no lock file") << QByteArray();
        // Unlike the null array above, this one is empty but not null, so a file of zero bytes is
        // written.
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("not a number") << QByteArray("minicom\n");
        // To kill(), 0 and negative numbers mean process groups, so neither may pass for a live
        // holder.
        QTest::newRow("pid 0") << QByteArray("0\n");
        QTest::newRow("negative") << QByteArray("-5\n");
        // More than 32 bits hold; cut down to them it would become 1215752191, a plausible pid.
        QTest::newRow("beyond any pid") << QByteArray("99999999999\n");
    }

    void nothingKnownWithoutALiveHolder()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        if (!content.isNull())
            writeFile(dir.filePath(QStringLiteral("LCK..ttyUSB0")), content);
        const SerialPortLock lock({dir.path()});
        QCOMPARE(lock.holder(QStringLiteral("ttyUSB0")).pid, qint64(0));
        QCOMPARE(lock.holderDescription(QStringLiteral("ttyUSB0")), QString());
    }

    // A lock left by a process that has since ended says nothing.
    void staleLockIsIgnored()
    {
        QProcess ended;
        ended.start(QStringLiteral("sleep"), {QStringLiteral("300")});
        QVERIFY(ended.waitForStarted());
        const qint64 pid = ended.processId();
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("LCK..ttyACM0")), QByteArray::number(pid) + "\n");
        const SerialPortLock lock({dir.path()});
        // Shows that the file is found and read, so the empty answer below can only come from the
        // end of the process.
        QCOMPARE(lock.holder(QStringLiteral("ttyACM0")).pid, pid);
        ended.kill();
        // A killed child keeps its pid as a zombie until its parent collects it, which this wait
        // does.
        QVERIFY(ended.waitForFinished());
        QCOMPARE(lock.holderDescription(QStringLiteral("ttyACM0")), QString());
    }

    // Picked by a stable link (/dev/serial/by-id/...), the port may be locked
    // under the name of the device the link points to.
    void lockOfTheDeviceBehindALink()
    {
        QTemporaryDir devices;
        writeFile(devices.filePath(QStringLiteral("ttyFAKE0")), QByteArray());
        const QString link = devices.filePath(QStringLiteral("usb-Board_1234-if00"));
        QVERIFY(QFile::link(devices.filePath(QStringLiteral("ttyFAKE0")), link));
        QTemporaryDir dir;
        // No lock file carries the link's own name, so the pid is reached only through the target,
        // and by its bare file name without the directory.
        writeFile(dir.filePath(QStringLiteral("LCK..ttyFAKE0")),
                  QByteArray::number(sleeper.processId()) + "\n");
        QCOMPARE(SerialPortLock({dir.path()}).holder(link).pid, sleeper.processId());
    }

    // The real thing: QSerialPort's own lock file, where it keeps it.
    void describesQSerialPortsLock()
    {
        int master = -1;
        int slave = -1;
        char name[128] = {};
        QCOMPARE(::openpty(&master, &slave, name, nullptr, nullptr), 0);
        QSerialPort port(QString::fromLocal8Bit(name));
        QVERIFY2(port.open(QIODevice::ReadWrite), qPrintable(port.errorString()));
        const SerialPortLock lock;
        QCOMPARE(lock.holder(port.portName()).pid, qint64(::getpid()));
        // Only the ending is compared, because the program named here is the test's own
        // executable.
        QVERIFY(lock.holderDescription(port.portName())
                    .endsWith(QStringLiteral("(pid %1)").arg(::getpid())));
        port.close();
        // This process is still alive, so the empty description shows that the lock went with
        // close().
        QCOMPARE(lock.holderDescription(port.portName()), QString());
        ::close(slave);
        ::close(master);
    }
};

TARVELLE_CORE_TEST_MAIN(TestSerialPortLock)
#include "tst_serialportlock.moc"
