#include "coretestmain.h"

#include "core/configcheck.h"
#include "core/monitorsettings.h"
#include "core/platform/platform.h"

#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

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
        QCOMPARE(keys, QStringList(
                           {"Orderly_reboot", "PingTimeOut", "Ping_mode", "Stop_action", "Time"}));
        // Installed as it is, the example must not choose a port to write to.
        MonitorSettings read(QStringLiteral(TARVELLE_EXAMPLE_CONFIG));
        QVERIFY(!read.hasPort());
        QVERIFY(!read.pingMode());
        QCOMPARE(read.stopAction(), MonitorSettings::StopAction::Pause);
        // The service reboots in order before the board resets the machine.
        QVERIFY(read.recoverySettings().orderlyReboot);
        const int minutes = settings.value("Time").toInt();
        QVERIFY(minutes >= 1 && minutes <= 9);
        const int pingTimeoutMs = settings.value("PingTimeOut").toInt();
        QVERIFY(pingTimeoutMs >= 50 && pingTimeoutMs <= 1500);
        // Only the missing port is worth a word.
        const QStringList problems =
            ConfigCheck(QStringLiteral(TARVELLE_EXAMPLE_CONFIG)).problems();
        QCOMPARE(problems.size(), 1);
        QVERIFY(problems.first().startsWith(QStringLiteral("Port= is empty")) ||
                problems.first().contains(QStringLiteral("sets no Port=")));
    }

    // An administrator uncomments the example lines, or sets each key where
    // it stands: no key comes twice, every one is a setting, and each of the
    // settings a hand-written file may hold is shown.
    void uncommentedHoldsEachKnownKeyOnce()
    {
        QFile example(QStringLiteral(TARVELLE_EXAMPLE_CONFIG));
        QVERIFY(example.open(QIODevice::ReadOnly));
        QByteArray uncommented;
        QStringList keys;
        const QRegularExpression setting(QStringLiteral("^;?([A-Za-z_]+)=(.*)$"));
        const QRegularExpression section(QStringLiteral("^;?(\\[check\\.[a-z]+\\])$"));
        bool inCheck = false;
        for (const QByteArray &line : example.readAll().split('\n')) {
            const QRegularExpressionMatch header = section.match(QString::fromUtf8(line));
            if (header.hasMatch()) {
                // The example checks stand at the end: the keys after a
                // section are its own.
                inCheck = true;
                uncommented += header.captured(1).toUtf8() + '\n';
                continue;
            }
            const QRegularExpressionMatch match = setting.match(QString::fromUtf8(line));
            if (!match.hasMatch())
                continue;
            if (!inCheck)
                keys << match.captured(1);
            uncommented +=
                match.captured(0).mid(match.captured(0).startsWith(';') ? 1 : 0).toUtf8() + '\n';
        }
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("all.conf"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(uncommented);
        out.close();
        const QStringList keyProblems = ConfigCheck(path).keyWarnings();
        QVERIFY2(keyProblems.isEmpty(), qPrintable(keyProblems.join('\n')));
        // Each example check is one the service runs.
        QStringList checkProblems;
        const QVector<CheckConfig::Spec> checks =
            MonitorSettings(path).checks(&Platform::system(), &checkProblems);
        QVERIFY2(checkProblems.isEmpty(), qPrintable(checkProblems.join('\n')));
        QCOMPARE(checks.size(), 4);
        QStringList expected = MonitorSettings::knownKeys();
        // The tray program's own.
        expected.removeAll(QStringLiteral("Hidden"));
        // What the program learns of the board and keeps for itself.
        expected.removeAll(QStringLiteral("Port_identity"));
        expected.removeAll(QStringLiteral("Port_identity_port"));
        expected.sort();
        keys.sort();
        QCOMPARE(keys, expected);
    }
};

TARVELLE_CORE_TEST_MAIN(TestExampleConfig)
#include "tst_exampleconfig.moc"
