#include "coretestmain.h"
#include "heartbeat.h"
#include "monitor.h"
#include "monitorsettings.h"
#include "ptyboard.h"
#include "watchdoglink.h"

#include "linkstate.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

// The monitor without a window: what the service runs.
class TestMonitor : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QSettings(QStringLiteral("Brumholt"), QStringLiteral("Tarvelle Monitor")).clear();
    }

    void periodThenTicks()
    {
        PtyBoard board;
        QVERIFY(board.isValid());
        Monitor monitor(new MonitorSettings());
        monitor.link()->setPort(board.portName());
        monitor.heartbeat()->setPeriod(7);
        monitor.heartbeat()->start();

        QTRY_COMPARE_WITH_TIMEOUT(board.requestBytes().value(0), QByteArray("~W7"), 2000);
        QTRY_VERIFY_WITH_TIMEOUT(board.requestBytes().count("~U") >= 2, 8000);
        const auto requests = board.requests();
        QCOMPARE(requests.at(1).bytes, QByteArray("~U"));
        const qint64 firstTick = requests.at(1).atMs - requests.at(0).atMs;
        QVERIFY2(firstTick > 2700 && firstTick < 3600, qPrintable(QString::number(firstTick)));
    }

    // The journal's "last heartbeat written at" is when the bytes left, not
    // when the heartbeat was handed to the worker: one for a port that never
    // opens was never written at all.
    void lastHeartbeatIsTheLastOneWritten()
    {
        QTemporaryDir dir;
        Monitor monitor(new MonitorSettings());
        monitor.link()->setPort(dir.filePath(QStringLiteral("gone")));
        QSignalSpy ended(monitor.link()->worker(), &SerialThread::ended);
        monitor.heartbeat()->tick();
        QVERIFY(ended.wait(5000));
        QVERIFY(!monitor.state()->lastHeartbeat().isValid());

        PtyBoard board;
        QVERIFY(board.isValid());
        monitor.link()->setPort(board.portName());
        QSignalSpy written(monitor.heartbeat(), &Heartbeat::heartbeatWritten);
        const QDateTime handedOver = QDateTime::currentDateTime();
        monitor.heartbeat()->tick();
        QVERIFY(written.wait(5000));
        QVERIFY(monitor.state()->lastHeartbeat().isValid());
        QVERIFY(monitor.state()->lastHeartbeat() >= handedOver);
    }

    void changePeriodStoresAndSends()
    {
        PtyBoard board;
        Monitor monitor(new MonitorSettings());
        monitor.link()->setPort(board.portName());
        monitor.changePeriod(3);
        QTRY_COMPARE_WITH_TIMEOUT(board.requestBytes(), QList<QByteArray>{"~W3"}, 2000);
        QCOMPARE(MonitorSettings().period(), 3);
    }

    // Ping mode with an address that is never handed to ping withholds the
    // tick's heartbeat, and says why.
    void pingModeWithholds()
    {
        PtyBoard board;
        Monitor monitor(new MonitorSettings());
        monitor.link()->setPort(board.portName());
        monitor.heartbeat()->setPingSetup({true, QStringLiteral("-f"), 200});
        QSignalSpy withheld(monitor.heartbeat(), &Heartbeat::heartbeatWithheld);
        monitor.heartbeat()->tick();
        QTRY_COMPARE_WITH_TIMEOUT(withheld.count(), 1, 2000);
        QCOMPARE(withheld.at(0).at(0).toString(), QStringLiteral("refused -f"));
        monitor.link()->send(QStringLiteral("~Z"));
        QTRY_COMPARE_WITH_TIMEOUT(board.requestBytes(), QList<QByteArray>{"~Z"}, 2000);
    }

    // The service's way: each tick reads targets and rule from the stored
    // settings. One TCP target listens, one is closed; the rule decides, and
    // the link state names the target that failed.
    void storedRuleDecides_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<bool>("sent");
        QTest::newRow("any") << "any" << true;
        QTest::newRow("all") << "all" << false;
        QTest::newRow("unknown rule reads as any") << "most" << true;
    }

    void storedRuleDecides()
    {
        QFETCH(QString, rule);
        QFETCH(bool, sent);
        QTcpServer listening;
        QVERIFY(listening.listen(QHostAddress::LocalHost));
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QString closedTarget = QStringLiteral("tcp:127.0.0.1:%1").arg(closed.serverPort());
        closed.close();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("monitor.conf"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QStringLiteral("Ping_mode=true\nPingTimeOut=1000\nPing_mode_Rule=%1\n"
                                      "Ping_mode_Addr=tcp:127.0.0.1:%2,%3\n")
                           .arg(rule)
                           .arg(listening.serverPort())
                           .arg(closedTarget)
                           .toUtf8());
        }

        PtyBoard board;
        Monitor monitor(new MonitorSettings(path));
        monitor.link()->setPort(board.portName());
        monitor.followStoredPingSetup();
        QSignalSpy sentSpy(monitor.heartbeat(), &Heartbeat::heartbeatSent);
        QSignalSpy withheldSpy(monitor.heartbeat(), &Heartbeat::heartbeatWithheld);
        monitor.heartbeat()->tick();
        QCOMPARE(sentSpy.count() + withheldSpy.count(), 0); // the check runs on
        QTRY_COMPARE_WITH_TIMEOUT(sentSpy.count() + withheldSpy.count(), 1, 5000);
        QCOMPARE(sentSpy.count(), sent ? 1 : 0);
        monitor.link()->send(QStringLiteral("~Z"));
        QTRY_VERIFY_WITH_TIMEOUT(board.requestBytes().contains("~Z"), 2000);
        const QList<QByteArray> expected =
            sent ? QList<QByteArray>{"~U", "~Z"} : QList<QByteArray>{"~Z"};
        QCOMPARE(board.requestBytes(), expected);
        if (!sent) {
            const QString why = QStringLiteral("no answer from ") + closedTarget;
            QCOMPARE(withheldSpy.at(0).at(0).toString(), why);
            QVERIFY2(monitor.state()->text().contains(why), qPrintable(monitor.state()->text()));
        }
    }

    // A failed request drops the port, so the board is opened afresh by the
    // next one, and the failure is reported once.
    void failureReopens()
    {
        PtyBoard board;
        board.setReply([](const QByteArray &) { return QByteArray(); });
        Monitor monitor(new MonitorSettings());
        monitor.link()->setPort(board.portName());
        QStringList failures;
        connect(monitor.link(), &WatchdogLink::requestFailed, this,
                [&](const QString &message) { failures << message; });
        monitor.link()->send(QStringLiteral("~U"));
        QTRY_COMPARE_WITH_TIMEOUT(failures.size(), 1, 3000);
        QVERIFY(failures.first().startsWith(QStringLiteral("Wait read response timeout")));
        board.setReply([](const QByteArray &) { return QByteArray("~A"); });
        monitor.link()->send(QStringLiteral("~U"));
        QTRY_COMPARE_WITH_TIMEOUT(board.requestBytes().size(), 2, 3000);
        QTest::qWait(200);
        QCOMPARE(failures.size(), 1);
    }

    // Two monitors in one process do not share anything.
    void independentInstances()
    {
        PtyBoard first;
        PtyBoard second;
        Monitor a(new MonitorSettings());
        Monitor b(new MonitorSettings());
        a.link()->setPort(first.portName());
        b.link()->setPort(second.portName());
        a.link()->send(QStringLiteral("~T1"));
        b.link()->send(QStringLiteral("~T2"));
        QTRY_COMPARE_WITH_TIMEOUT(first.requestBytes(), QList<QByteArray>{"~T1"}, 2000);
        QTRY_COMPARE_WITH_TIMEOUT(second.requestBytes(), QList<QByteArray>{"~T2"}, 2000);
    }
};

TARVELLE_CORE_TEST_MAIN(TestMonitor)
#include "tst_monitor.moc"
