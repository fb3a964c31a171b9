#include "coretestmain.h"
#include "monitorsettings.h"

#include <QSettings>
#include <QTemporaryDir>

// Stored values as the tray program, an older version or a hand-edited file
// left them, and what the program makes of them.
class TestMonitorSettings : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QSettings(QStringLiteral("Brumholt"), QStringLiteral("Tarvelle Monitor")).clear();
    }

    void defaults()
    {
        MonitorSettings settings;
        QVERIFY(!settings.hasPort());
        QCOMPARE(settings.period(), 5);
        QCOMPARE(settings.pingTimeout(), 200);
        QVERIFY(!settings.pingMode());
        QVERIFY(!settings.hidden());
        QVERIFY(settings.problems().isEmpty());
    }

    void conversions_data()
    {
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("pingTimeOut");
        QTest::addColumn<int>("period");
        QTest::addColumn<int>("timeout");
        QTest::addColumn<int>("problems");
        QTest::newRow("in range") << "7"
                                  << "400" << 7 << 400 << 0;
        QTest::newRow("too high") << "12"
                                  << "9000" << 9 << 1500 << 2;
        QTest::newRow("too low") << "0"
                                 << "10" << 1 << 50 << 2;
        QTest::newRow("not numbers") << "five"
                                     << "fast" << 1 << 50 << 2;
        QTest::newRow("empty") << ""
                               << "" << 1 << 50 << 2;
    }

    void conversions()
    {
        QFETCH(QString, time);
        QFETCH(QString, pingTimeOut);
        QSettings store(QStringLiteral("Brumholt"), QStringLiteral("Tarvelle Monitor"));
        store.setValue(QStringLiteral("Time"), time);
        store.setValue(QStringLiteral("PingTimeOut"), pingTimeOut);
        store.sync();

        MonitorSettings settings;
        QTEST(settings.period(), "period");
        QTEST(settings.pingTimeout(), "timeout");
        QTEST(int(settings.problems().size()), "problems");
    }

    // The service reads the same keys from a file of its own.
    void iniFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("monitor.conf"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("Port=/dev/ttyACM0\nTime=3\nPing_mode=true\nPing_mode_Addr=127.0.0.1\n"
                       "PingTimeOut=maybe\n");
        }
        MonitorSettings settings(path);
        QCOMPARE(settings.port(), QStringLiteral("/dev/ttyACM0"));
        QCOMPARE(settings.period(), 3);
        QVERIFY(settings.pingMode());
        QCOMPARE(settings.pingAddress(), QStringLiteral("127.0.0.1"));
        QCOMPARE(settings.pingTimeout(), 50);
        QCOMPARE(settings.problems().size(), 1);
        QVERIFY(settings.problems().first().contains(QStringLiteral("PingTimeOut")));
    }
};

TARVELLE_CORE_TEST_MAIN(TestMonitorSettings)
#include "tst_monitorsettings.moc"
