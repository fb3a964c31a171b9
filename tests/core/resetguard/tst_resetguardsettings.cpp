#include "core/monitorsettings.h"
#include "coretestmain.h"

#include <QFile>

Q_DECLARE_METATYPE(RecoveryLadder::Settings)
#include <QTemporaryDir>

// The keys of the reset guard as a hand-edited service file holds them, and
// as the program stores them.
class TestResetGuardSettings : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;

    QString iniWith(const QByteArray &lines)
    {
        const QString path = dir.filePath(QStringLiteral("%1.conf").arg(
            QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), '-')));
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(lines);
        return path;
    }

private slots:
    void defaults()
    {
        MonitorSettings settings(iniWith("Port=/dev/ttyACM0\nTime=5\n"));
        const ResetGuard::Settings guard = settings.resetGuardSettings();
        QCOMPARE(guard.holdOffMinutes, 5);
        QCOMPARE(guard.resetBudget, 3);
        QCOMPARE(guard.resetWindowHours, 24);
        QCOMPARE(guard.rearmAfterMinutes, 10);
        QVERIFY(!guard.reportOnly);
        QVERIFY(guard.repairCommand.isEmpty());
        QCOMPARE(guard.repairTimeoutSeconds, 60);
        QVERIFY(settings.problems().isEmpty());
        // The ladder: network reapply on, where a manager runs; a reboot and
        // a power-cycle only when asked for; the longest period at shutdown.
        QCOMPARE(guard.recovery.repairVerifyMs, 0);
        QVERIFY(guard.recovery.networkReapply);
        QCOMPARE(guard.recovery.reapplyVerifyMs, 60000);
        QCOMPARE(guard.recovery.reapplyCallTimeoutMs, 10000);
        QCOMPARE(guard.recovery.powerCycleChannel, 0);
        QCOMPARE(guard.recovery.powerCycleHoldMs, 60000);
        QCOMPARE(guard.recovery.powerCycleWaitMs, 180000);
        QVERIFY(!guard.recovery.orderlyReboot);
        QCOMPARE(guard.recovery.rebootVerifyMs, 10 * 60000);
        QVERIFY(guard.longestPeriodOnShutdown);
    }

    // The ladder's keys: in range they apply, out of range the default
    // applies and one line names the key, the value and what is used.
    void recovery_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<RecoveryLadder::Settings>("expected");
        QTest::addColumn<QStringList>("problems");

        RecoveryLadder::Settings set;
        set.repairVerifyMs = 30000;
        set.networkReapply = false;
        set.reapplyVerifyMs = 0;
        set.powerCycleChannel = 4;
        set.powerCycleHoldMs = 600000;
        set.powerCycleWaitMs = 3600000;
        set.orderlyReboot = true;
        set.rebootVerifyMs = 60 * 60000;
        QTest::newRow("all set")
            << QByteArray("Repair_verify_s=30\nNetwork_reapply=off\nNetwork_reapply_verify_s=0\n"
                          "Power_cycle_channel=4\nPower_cycle_hold_s=600\n"
                          "Power_cycle_wait_s=3600\nOrderly_reboot=yes\n"
                          "Orderly_reboot_verify_min=60\n")
            << set << QStringList();
        QTest::newRow("out of range")
            << QByteArray("Power_cycle_hold_s=4\nPower_cycle_channel=2\nOrderly_reboot=maybe\n"
                          "Orderly_reboot_verify_min=0\nNetwork_reapply_verify_s=soon\n")
            << RecoveryLadder::Settings{0, true, 60000, 10000, 0, 60000, 180000, false, 10 * 60000}
            << QStringList{
                   "Network_reapply_verify_s=soon is not a whole number from 0 to 3600; using 60",
                   "Power_cycle_hold_s=4 is not a whole number from 5 to 600; using 60",
                   "Orderly_reboot_verify_min=0 is not a whole number from 1 to 60; using 10",
                   "Power_cycle_channel=2 is not 0, 3 or 4 (the channels a peripheral may be "
                   "wired to); no power-cycle",
                   "Orderly_reboot=maybe is not a yes/no value (yes/no, on/off, true/false, "
                   "1/0); using no"};
    }

    void recovery()
    {
        QFETCH(QByteArray, lines);
        QFETCH(RecoveryLadder::Settings, expected);
        QFETCH(QStringList, problems);
        MonitorSettings settings(iniWith(lines));
        const RecoveryLadder::Settings read = settings.recoverySettings();
        QCOMPARE(read.repairVerifyMs, expected.repairVerifyMs);
        QCOMPARE(read.networkReapply, expected.networkReapply);
        QCOMPARE(read.reapplyVerifyMs, expected.reapplyVerifyMs);
        QCOMPARE(read.powerCycleChannel, expected.powerCycleChannel);
        QCOMPARE(read.powerCycleHoldMs, expected.powerCycleHoldMs);
        QCOMPARE(read.powerCycleWaitMs, expected.powerCycleWaitMs);
        QCOMPARE(read.orderlyReboot, expected.orderlyReboot);
        QCOMPARE(read.rebootVerifyMs, expected.rebootVerifyMs);
        QCOMPARE(settings.problems(), problems);
    }

    void numbers_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QVector<int>>("values"); // hold-off, budget, window, rearm, timeout
        QTest::addColumn<QStringList>("problems");
        QTest::newRow("all off") << QByteArray("Hold_off_min=0\nReset_budget=0\nReset_window_h=0\n"
                                               "Rearm_after_min=0\nRepair_timeout_s=0\n")
                                 << QVector<int>{0, 0, 0, 0, 0} << QStringList();
        QTest::newRow("largest") << QByteArray("Hold_off_min=1440\nReset_budget=100\n"
                                               "Reset_window_h=720\nRearm_after_min=1440\n"
                                               "Repair_timeout_s=3600\n")
                                 << QVector<int>{1440, 100, 720, 1440, 3600} << QStringList();
        QTest::newRow("spaces around") << QByteArray("Hold_off_min= 2 \nReset_budget=\" 7\"\n")
                                       << QVector<int>{2, 7, 24, 10, 60} << QStringList();
        QTest::newRow("unusable")
            << QByteArray("Hold_off_min=five\nReset_budget=-1\nReset_window_h=721\n"
                          "Rearm_after_min=2.5\nRepair_timeout_s=\n")
            << QVector<int>{5, 3, 24, 10, 60}
            << QStringList{"Hold_off_min=five is not a whole number from 0 to 1440; using 5",
                           "Reset_budget=-1 is not a whole number from 0 to 100; using 3",
                           "Reset_window_h=721 is not a whole number from 0 to 720; using 24",
                           "Rearm_after_min=2.5 is not a whole number from 0 to 1440; using 10",
                           "Repair_timeout_s= is not a whole number from 0 to 3600; using 60"};
    }

    void numbers()
    {
        QFETCH(QByteArray, lines);
        QFETCH(QVector<int>, values);
        MonitorSettings settings(iniWith(lines));
        const ResetGuard::Settings guard = settings.resetGuardSettings();
        QCOMPARE((QVector<int>{guard.holdOffMinutes, guard.resetBudget, guard.resetWindowHours,
                               guard.rearmAfterMinutes, guard.repairTimeoutSeconds}),
                 values);
        QTEST(settings.problems(), "problems");
    }

    void reportOnly_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<bool>("on");
        QTest::addColumn<int>("problems");
        QTest::newRow("true") << QByteArray("Report_only=true\n") << true << 0;
        QTest::newRow("1") << QByteArray("Report_only=1\n") << true << 0;
        QTest::newRow("false") << QByteArray("Report_only=false\n") << false << 0;
        QTest::newRow("yes") << QByteArray("Report_only=yes\n") << true << 0;
        QTest::newRow("off") << QByteArray("Report_only=off\n") << false << 0;
        // Unreadable: on, which keeps the board fed while checks fail.
        QTest::newRow("maybe") << QByteArray("Report_only=maybe\n") << true << 1;
    }

    void reportOnly()
    {
        QFETCH(QByteArray, lines);
        MonitorSettings settings(iniWith(lines));
        QTEST(settings.resetGuardSettings().reportOnly, "on");
        QTEST(int(settings.problems().size()), "problems");
    }

    // A list in the file is the argument list as it is; a line without
    // commas is split at white space, quotes keeping words together.
    void repairCommand_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("problem"); // empty: none
        QTest::newRow("none") << QByteArray("Repair_command=\n") << QStringList() << QString();
        QTest::newRow("a list") << QByteArray("Repair_command=/usr/sbin/ifup, eth0\n")
                                << QStringList{"/usr/sbin/ifup", "eth0"} << QString();
        QTest::newRow("a line") << QByteArray(
                                       "Repair_command=/usr/bin/systemctl restart networking\n")
                                << QStringList{"/usr/bin/systemctl restart networking"}
                                << QString();
        QTest::newRow("an option first")
            << QByteArray("Repair_command=-rf /\n") << QStringList{"-rf /"}
            << "Repair_command=-rf / is not usable (the program -rf looks like an option); no "
               "repair command is run";
    }

    void repairCommand()
    {
        QFETCH(QByteArray, lines);
        MonitorSettings settings(iniWith(lines));
        QTEST(settings.resetGuardSettings().repairCommand, "stored");
        QFETCH(QString, problem);
        QCOMPARE(settings.problems(), problem.isEmpty() ? QStringList() : QStringList{problem});
    }

    // What the program stores it reads back the same; an argument with a
    // space or a comma survives.
    void storedAndReadBack()
    {
        const QString path = dir.filePath(QStringLiteral("stored.conf"));
        const QStringList command{"/usr/local/bin/net repair", "--wait", "a,b"};
        {
            MonitorSettings settings(path);
            settings.setHoldOffMinutes(0);
            settings.setResetBudget(4);
            settings.setResetWindowHours(12);
            settings.setRearmAfterMinutes(30);
            settings.setReportOnly(true);
            settings.setRepairCommand(command);
            settings.setRepairTimeoutSeconds(90);
        }
        MonitorSettings settings(path);
        const ResetGuard::Settings guard = settings.resetGuardSettings();
        QCOMPARE(guard.holdOffMinutes, 0);
        QCOMPARE(guard.resetBudget, 4);
        QCOMPARE(guard.resetWindowHours, 12);
        QCOMPARE(guard.rearmAfterMinutes, 30);
        QVERIFY(guard.reportOnly);
        QCOMPARE(guard.repairCommand, command);
        QCOMPARE(guard.repairTimeoutSeconds, 90);
        QVERIFY(settings.problems().isEmpty());

        settings.setRepairCommand({QStringLiteral("/sbin/ifup \"eth 0\"")});
        QCOMPARE(settings.repairCommand(), QStringList{"/sbin/ifup \"eth 0\""});
    }
};

TARVELLE_CORE_TEST_MAIN(TestResetGuardSettings)
#include "tst_resetguardsettings.moc"
