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
        QCOMPARE(settings.pingRule(), HostCheck::Rule::AnyAnswers);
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

    // Targets and rule as a hand-edited service file holds them.
    void pingTargetsAndRule_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QString>("address");
        QTest::addColumn<HostCheck::Rule>("rule");
        QTest::addColumn<QString>("problem"); // empty: none

        const auto any = HostCheck::Rule::AnyAnswers;
        const auto all = HostCheck::Rule::AllAnswer;
        QTest::newRow("one address, no rule")
            << QByteArray("Ping_mode_Addr=127.0.0.1\n") << "127.0.0.1" << any << "";
        QTest::newRow("unquoted list")
            << QByteArray("Ping_mode_Addr=127.0.0.1, tcp:127.0.0.1:80\nPing_mode_Rule=all\n")
            << "127.0.0.1,tcp:127.0.0.1:80" << all << "";
        QTest::newRow("quoted list")
            << QByteArray("Ping_mode_Addr=\"127.0.0.1,::1\"\nPing_mode_Rule=any\n")
            << "127.0.0.1,::1" << any << "";
        QTest::newRow("rule in capitals") << QByteArray("Ping_mode_Rule= ALL\n") << "" << all << "";
        QTest::newRow("unknown rule") << QByteArray("Ping_mode_Rule=most\n") << "" << any
                                      << "Ping_mode_Rule=most is not any or all; using any";
    }

    void pingTargetsAndRule()
    {
        QFETCH(QByteArray, lines);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("monitor.conf"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(lines);
        }
        MonitorSettings settings(path);
        QTEST(settings.pingAddress(), "address");
        QTEST(settings.pingRule(), "rule");
        QFETCH(QString, problem);
        QCOMPARE(settings.problems(), problem.isEmpty() ? QStringList() : QStringList{problem});
    }

    // What the program stores it reads back the same.
    void pingTargetsAndRuleStored()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("monitor.conf"));
        {
            MonitorSettings settings(path);
            settings.setPingAddress(QStringLiteral("127.0.0.1,tcp:[::1]:22"));
            settings.setPingRule(HostCheck::Rule::AllAnswer);
        }
        MonitorSettings settings(path);
        QCOMPARE(settings.pingAddress(), QStringLiteral("127.0.0.1,tcp:[::1]:22"));
        QCOMPARE(settings.pingRule(), HostCheck::Rule::AllAnswer);
        QCOMPARE(settings.store()->value(QStringLiteral("Ping_mode_Rule")).toString(),
                 QStringLiteral("all"));
        settings.setPingRule(HostCheck::Rule::AnyAnswers);
        QCOMPARE(settings.store()->value(QStringLiteral("Ping_mode_Rule")).toString(),
                 QStringLiteral("any"));
    }

    // The service's front-end changes lie over its configuration file: they
    // win key by key, go to the overlay only, and a reload sees edits to both.
    void overlayWinsKeyByKey()
    {
        QTemporaryDir dir;
        const QString config = dir.filePath(QStringLiteral("monitor.conf"));
        const QString state = dir.filePath(QStringLiteral("settings.ini"));
        const auto writeFile = [](const QString &path, const QByteArray &text) {
            QFile file(path);
            return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                   file.write(text) == text.size();
        };
        QVERIFY(writeFile(config, "Port=/dev/ttyACM0\nTime=3\nPing_mode_Addr=127.0.0.1\n"));
        QVERIFY(writeFile(state, "Time=7\n"));
        MonitorSettings settings(config);
        settings.setOverlay(state);
        QCOMPARE(settings.port(), QStringLiteral("/dev/ttyACM0"));
        QCOMPARE(settings.period(), 7);
        QCOMPARE(settings.pingAddress(), QStringLiteral("127.0.0.1"));
        QCOMPARE(settings.overriddenKeys(), QStringList{QStringLiteral("Time")});

        settings.setPort(QStringLiteral("/dev/ttyUSB1"));
        settings.sync();
        QSettings configFile(config, QSettings::IniFormat);
        QCOMPARE(configFile.value(QStringLiteral("Port")).toString(),
                 QStringLiteral("/dev/ttyACM0"));
        QCOMPARE(settings.port(), QStringLiteral("/dev/ttyUSB1"));

        // Edited by hand meanwhile: the overlay gives up Time, the file changes.
        QVERIFY(writeFile(state, "Port=/dev/ttyUSB1\n"));
        QVERIFY(writeFile(config, "Port=/dev/ttyACM0\nTime=2\n"));
        settings.sync();
        QCOMPARE(settings.period(), 2);
        QCOMPARE(settings.overriddenKeys(), QStringList{QStringLiteral("Port")});
    }
};

TARVELLE_CORE_TEST_MAIN(TestMonitorSettings)
#include "tst_monitorsettings.moc"
