#include "coretestmain.h"
#include "heartbeat.h"
#include "monitor.h"
#include "monitorsettings.h"
#include "ptyboard.h"
#include "watchdoglink.h"

#include <QSettings>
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
    // tick's heartbeat.
    void pingModeWithholds()
    {
        PtyBoard board;
        Monitor monitor(new MonitorSettings());
        monitor.link()->setPort(board.portName());
        monitor.heartbeat()->setPingSetup({true, QStringLiteral("-f"), 200});
        monitor.heartbeat()->tick();
        monitor.link()->send(QStringLiteral("~Z"));
        QTRY_COMPARE_WITH_TIMEOUT(board.requestBytes(), QList<QByteArray>{"~Z"}, 2000);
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
