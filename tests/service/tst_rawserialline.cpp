#include "core/platform/linux/rawserialline.h"
#include "core/platform/linux/serialportlock.h"
#include "coretestmain.h"

#include <QFile>
#include <QProcess>
#include <QSerialPort>

#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace
{
// A pseudo-terminal whose slave the line opens by name; the test keeps a
// descriptor on the slave of its own, to read the settings the line gave it.
struct Pty {
    Pty()
    {
        char slaveName[128] = {};
        if (::openpty(&master, &slave, slaveName, nullptr, nullptr) == 0)
            name = QString::fromLocal8Bit(slaveName);
    }
    ~Pty()
    {
        if (slave >= 0)
            ::close(slave);
        if (master >= 0)
            ::close(master);
    }
    bool isExclusive() const
    {
        int exclusive = 0;
        return ::ioctl(slave, TIOCGEXCL, &exclusive) == 0 && exclusive != 0;
    }
    int master = -1;
    int slave = -1;
    QString name;
};

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(content) == content.size();
}
} // namespace

// The raw line holds the port as QSerialPort would, for every program that
// looks, and lets it go as it found it.
class TestRawSerialLine : public QObject
{
    Q_OBJECT

private:
    QProcess sleeper;

private slots:
    void initTestCase()
    {
        sleeper.start(QStringLiteral("sleep"), {QStringLiteral("300")});
        QVERIFY(sleeper.waitForStarted());
    }

    void cleanupTestCase()
    {
        sleeper.kill();
        sleeper.waitForFinished();
    }

    void heldWhileOpenAndLeftAsFound()
    {
        Pty pty;
        QVERIFY(!pty.name.isEmpty());
        termios found{};
        QCOMPARE(::tcgetattr(pty.slave, &found), 0);
        const QString lockPath = RawSerialLine::lockFilePath(pty.name);
        QVERIFY(!lockPath.isEmpty());
        QVERIFY(!QFile::exists(lockPath));

        RawSerialLine line;
        QVERIFY2(line.open(pty.name), qPrintable(line.errorString()));
        // The doctor and the platform name the holder from the lock file.
        const SerialPortLock lock;
        QCOMPARE(lock.holder(pty.name).pid, qint64(::getpid()));
        // A program that takes QSerialPort's lock finds the port held.
        QSerialPort other(pty.name);
        QVERIFY(!other.open(QIODevice::ReadWrite));
        QCOMPARE(other.error(), QSerialPort::PermissionError);
        QVERIFY(pty.isExclusive());
        termios set{};
        QCOMPARE(::tcgetattr(pty.slave, &set), 0);
        QCOMPARE(::cfgetospeed(&set), speed_t(B9600));
        QCOMPARE(set.c_cflag & (CSIZE | PARENB | CSTOPB | CRTSCTS | CLOCAL | CREAD),
                 tcflag_t(CS8 | CLOCAL | CREAD));
        QCOMPARE(set.c_lflag & (ICANON | ECHO | ISIG), tcflag_t(0));
        QCOMPARE(set.c_iflag & (IXON | IXOFF | ICRNL), tcflag_t(0));

        // Bytes both ways, as the board sends them.
        QVERIFY(line.write("~U", 100));
        char got[8] = {};
        QCOMPARE(::read(pty.master, got, sizeof got), ssize_t(2));
        QCOMPARE(QByteArray(got, 2), QByteArray("~U"));
        QVERIFY(!line.waitForReadyRead(20));
        QCOMPARE(line.error(), int(QSerialPort::TimeoutError));
        QCOMPARE(::write(pty.master, "~A", 2), ssize_t(2));
        QVERIFY(line.waitForReadyRead(1000));
        QCOMPARE(line.read(64), QByteArray("~A"));

        line.close();
        QVERIFY(!QFile::exists(lockPath));
        QVERIFY(!pty.isExclusive());
        termios after{};
        QCOMPARE(::tcgetattr(pty.slave, &after), 0);
        QCOMPARE(after.c_lflag, found.c_lflag);
        QCOMPARE(after.c_cflag, found.c_cflag);
        // Free again for another program.
        QVERIFY2(other.open(QIODevice::ReadWrite), qPrintable(other.errorString()));
    }

    void lockFileOfAnotherProgram_data()
    {
        QTest::addColumn<QByteArray>("content"); // %1: the sleeper's pid
        QTest::addColumn<bool>("alive");
        QTest::newRow("a live holder") << QByteArray("      %1 minicom root\n") << true;
        QTest::newRow("a live holder, QLockFile's form") << QByteArray("%1\nsleep\nhost\n") << true;
        // Left by a program that ended without removing it: a pid that is no
        // process, beyond the largest the kernel hands out.
        QTest::newRow("a stale lock") << QByteArray("      2147483600 minicom root\n") << false;
        // The pid was taken since by another program.
        QTest::newRow("a pid taken since") << QByteArray("%1\nminicom\nhost\n") << false;
    }

    void lockFileOfAnotherProgram()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, alive);
        Pty pty;
        QVERIFY(!pty.name.isEmpty());
        const QString lockPath = RawSerialLine::lockFilePath(pty.name);
        const QByteArray pid = QByteArray::number(sleeper.processId());
        content.replace("%1", pid);
        QVERIFY(writeFile(lockPath, content));
        const auto removeLock = qScopeGuard([&] { QFile::remove(lockPath); });

        RawSerialLine line;
        QCOMPARE(line.open(pty.name), !alive);
        if (alive) {
            QCOMPARE(line.error(), int(QSerialPort::PermissionError));
            QVERIFY(!line.isOpen());
            // The holder's file is left as it was.
            QFile held(lockPath);
            QVERIFY(held.open(QIODevice::ReadOnly));
            QCOMPARE(held.readAll(), content);
        } else {
            QCOMPARE(SerialPortLock().holder(pty.name).pid, qint64(::getpid()));
        }
    }

    void missingAndUnfitDevices_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<int>("error");
        QTest::newRow("missing") << "/nonexistent/tarvelle-tty"
                                 << int(QSerialPort::DeviceNotFoundError);
        QTest::newRow("not a terminal") << "<file>" << int(QSerialPort::UnsupportedOperationError);
    }

    // The codes QSerialPort gives, so that what the state says does not
    // depend on the line.
    void missingAndUnfitDevices()
    {
        QFETCH(QString, device);
        QFETCH(int, error);
        QTemporaryDir dir;
        if (device == QLatin1String("<file>")) {
            device = dir.filePath(QStringLiteral("plain"));
            QVERIFY(writeFile(device, QByteArray()));
        }
        RawSerialLine line;
        QVERIFY(!line.open(device));
        QCOMPARE(line.error(), error);
        QVERIFY(!line.errorString().isEmpty());
        QVERIFY(!QFile::exists(RawSerialLine::lockFilePath(device)));
    }

    // The device went while open, as an unplugged adapter goes.
    void hangUpFailsTheLine()
    {
        Pty pty;
        QVERIFY(!pty.name.isEmpty());
        RawSerialLine line;
        QVERIFY(line.open(pty.name));
        ::close(pty.master);
        pty.master = -1;
        QVERIFY(!line.waitForReadyRead(1000));
        QCOMPARE(line.error(), int(QSerialPort::ResourceError));
    }
};

TARVELLE_CORE_TEST_MAIN(TestRawSerialLine)
#include "tst_rawserialline.moc"
