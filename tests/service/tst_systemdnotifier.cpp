/*
 * Checks both sides of the systemd service protocol as SystemdNotifier handles it: the state
 * messages it sends to the socket named in NOTIFY_SOCKET, and the watchdog interval it reads from
 * WATCHDOG_USEC and WATCHDOG_PID. A NotifySocket plays the manager and records what arrives and
 * from which pid. Each test sets the environment first and builds the notifier afterwards. As the
 * environment belongs to the whole process, cleanup() clears it again between rows.
 */
#include "core/platform/platform.h"
#include "core/platform/systemdnotifier.h"
#include "coretestmain.h"
#include "notifysocket.h"

#include <functional>
#include <unistd.h>

using Send = std::function<bool(SystemdNotifier &)>;
// QtTest keeps column values as QVariant, so both types must be known to the meta-type system
// before addColumn() and QFETCH can use them.
Q_DECLARE_METATYPE(Send)
Q_DECLARE_METATYPE(NotifySocket::Naming)

class TestSystemdNotifier : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this after every data row, failed ones included. Without it a row that counts
    // on an unset variable would see the value of the row before.
    void cleanup()
    {
        qunsetenv("NOTIFY_SOCKET");
        qunsetenv("WATCHDOG_USEC");
        qunsetenv("WATCHDOG_PID");
    }

    // Each row carries the call to make as a function object, so one test body serves all the
    // messages.
    void sendsOneDatagramPerMessage_data()
    {
        QTest::addColumn<NotifySocket::Naming>("naming");
        QTest::addColumn<Send>("send");
        QTest::addColumn<QByteArray>("expected");
        const auto path = NotifySocket::Naming::Path;
        QTest::newRow("ready") << path << Send([](SystemdNotifier &n) { return n.notifyReady(); })
                               << QByteArray("READY=1");
        QTest::newRow("watchdog") << path
                                  << Send([](SystemdNotifier &n) { return n.notifyWatchdog(); })
                                  << QByteArray("WATCHDOG=1");
        QTest::newRow("reloading")
            << path << Send([](SystemdNotifier &n) { return n.notifyReloading(); })
            << QByteArray("RELOADING=1");
        QTest::newRow("stopping") << path
                                  << Send([](SystemdNotifier &n) { return n.notifyStopping(); })
                                  << QByteArray("STOPPING=1");
        QTest::newRow("status, UTF-8") << path << Send([](SystemdNotifier &n) {
            // The check mark U+2713 has to leave as its three UTF-8 bytes, e2 9c 93.
            return n.notifyStatus(QStringLiteral("Heartbeat to ttyUSB0 \u2713"));
        }) << QByteArray("STATUS=Heartbeat to ttyUSB0 \xe2\x9c\x93");
        // An error text that carries a newline must not smuggle in READY=1.
        QTest::newRow("status, control characters") << path << Send([](SystemdNotifier &n) {
            // Each control character becomes one space: the newline gives one, the carriage return
            // and tab give the two before "end".
            return n.notifyStatus(QStringLiteral("bad\nREADY=1\r\tend"));
        }) << QByteArray("STATUS=bad READY=1  end");
        // An abstract socket lives in a Linux namespace of its own, with no file behind it, so its
        // address needs different handling from a path.
        QTest::newRow("abstract socket")
            << NotifySocket::Naming::Abstract
            << Send([](SystemdNotifier &n) { return n.notifyReady(); }) << QByteArray("READY=1");
    }

    void sendsOneDatagramPerMessage()
    {
        QFETCH(NotifySocket::Naming, naming);
        QFETCH(Send, send);
        QFETCH(QByteArray, expected);
        NotifySocket manager(naming);
        QVERIFY(manager.isValid());
        qputenv("NOTIFY_SOCKET", manager.address());

        SystemdNotifier notifier(Platform::system());
        QVERIFY(send(notifier));
        QVERIFY(manager.waitForLine(expected, 5000) >= 0);
        const QList<NotifySocket::Message> messages = manager.messages();
        // Waiting for the line alone would not notice a second datagram, or extra text around the
        // expected one.
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().text, expected);
        // The manager accepts only the main process by default.
        QCOMPARE(messages.first().senderPid, qint64(::getpid()));
    }

    void withoutAManagerNothingIsSent_data()
    {
        QTest::addColumn<QByteArray>("notifySocket");
        QTest::newRow("unset") << QByteArray();
        // systemd's addresses begin with "/" or "@"; anything else has to be refused.
        QTest::newRow("relative path") << QByteArray("notify");
        // A well-formed address with no socket behind it: here the sending itself has to fail and
        // be reported as false.
        QTest::newRow("nobody listening") << QByteArray("/nonexistent/tarvelle/notify");
    }

    void withoutAManagerNothingIsSent()
    {
        QFETCH(QByteArray, notifySocket);
        if (!notifySocket.isEmpty())
            qputenv("NOTIFY_SOCKET", notifySocket);
        SystemdNotifier notifier(Platform::system());
        QVERIFY(!notifier.notifyReady());
        QVERIFY(!notifier.notifyStatus(QStringLiteral("x")));
    }

    // WATCHDOG_USEC counts microseconds, so 30000000 is 30 s. WATCHDOG_PID, where set, limits the
    // value to that one process.
    void watchdogTimeoutFromTheEnvironment_data()
    {
        QTest::addColumn<QByteArray>("usec");
        QTest::addColumn<QByteArray>("pid");
        QTest::addColumn<qint64>("expected");
        const QByteArray self = QByteArray::number(qint64(::getpid()));
        QTest::newRow("off") << QByteArray() << QByteArray() << qint64(0);
        QTest::newRow("30 s") << QByteArray("30000000") << QByteArray() << qint64(30000000);
        QTest::newRow("30 s, for this process")
            << QByteArray("30000000") << self << qint64(30000000);
        QTest::newRow("for another process")
            << QByteArray("30000000") << QByteArray("1") << qint64(0);
        QTest::newRow("zero") << QByteArray("0") << QByteArray() << qint64(0);
        // The leading digits must not be taken as 30: a value that is not wholly a number means no
        // watchdog.
        QTest::newRow("garbage") << QByteArray("30s") << QByteArray() << qint64(0);
    }

    void watchdogTimeoutFromTheEnvironment()
    {
        QFETCH(QByteArray, usec);
        QFETCH(QByteArray, pid);
        QFETCH(qint64, expected);
        // An empty column leaves the variable unset rather than setting it to an empty value.
        if (!usec.isEmpty())
            qputenv("WATCHDOG_USEC", usec);
        if (!pid.isEmpty())
            qputenv("WATCHDOG_PID", pid);
        const SystemdNotifier notifier(Platform::system());
        QCOMPARE(notifier.watchdogUsec(), expected);
        // The two answers must agree: enabled exactly when the interval is above zero.
        QCOMPARE(notifier.watchdogEnabled(), expected > 0);
    }
};

TARVELLE_CORE_TEST_MAIN(TestSystemdNotifier)
#include "tst_systemdnotifier.moc"
