#include "coretestmain.h"

#include <QSettings>

// The example /etc/tarvelle-monitor.conf, read the way the service reads it.
class TestExampleConfig : public QObject
{
    Q_OBJECT

private slots:
    void readsAsQtIniWithSafeValues()
    {
        QSettings settings(QStringLiteral(TARVELLE_EXAMPLE_CONFIG), QSettings::IniFormat);
        QCOMPARE(settings.status(), QSettings::NoError);
        QStringList keys = settings.allKeys();
        keys.sort();
        QCOMPARE(keys, QStringList({"PingTimeOut", "Ping_mode", "Ping_mode_Addr", "Port", "Time"}));
        // Installed as it is, the example must not choose a port to write to.
        QCOMPARE(settings.value("Port").toString(), QString());
        QVERIFY(!settings.value("Ping_mode").toBool());
        const int minutes = settings.value("Time").toInt();
        QVERIFY(minutes >= 1 && minutes <= 9);
        const int pingTimeoutMs = settings.value("PingTimeOut").toInt();
        QVERIFY(pingTimeoutMs >= 50 && pingTimeoutMs <= 1500);
    }
};

TARVELLE_CORE_TEST_MAIN(TestExampleConfig)
#include "tst_exampleconfig.moc"
