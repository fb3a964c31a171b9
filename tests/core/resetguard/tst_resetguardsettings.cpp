/*
 * Writes small settings files into a temporary folder, opens them through MonitorSettings and
 * compares the ResetGuard::Settings and the list of problems it gives with what the lines call
 * for. The table-driven tests take the file's text from a data row, and iniWith() names the file
 * after that row. Values and messages are checked side by side, since a bad number falls back to
 * its default and is reported as well. The last test goes the other way: it stores through the
 * setters and reads the same path again.
 */
#include "core/monitorsettings.h"
#include "coretestmain.h"

#include <QFile>
#include <QTemporaryDir>

// The keys of the reset guard as a hand-edited service file holds them, and
// as the program stores them.
class TestResetGuardSettings : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;

    // Puts the lines into a file and returns its path. The row "all off" gives all-off.conf; a
    // test without data rows has no tag, which leaves the bare name ".conf". The QFile is closed
    // when the function returns, so the text is on disk before MonitorSettings opens the path.
    QString iniWith(const QByteArray &lines)
    {
        const QString path = dir.filePath(QStringLiteral("%1.conf").arg(
            QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), '-')));
        QFile file(path);
        // Truncating matters when a name comes up twice: remains of a longer earlier file would
        // otherwise follow the new lines.
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(lines);
        return path;
    }

private slots:
    void defaults()
    {
        // Neither line sets a guard value, so what follows are the defaults, and missing keys are
        // not reported. The hold-off of 5 does not come from Time=5: the row "unusable" below
        // falls back to 5 without such a line.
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
    }

    void numbers_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QVector<int>>("values"); // hold-off, budget, window, rearm, timeout
        QTest::addColumn<QStringList>("problems");
        // Zero is inside the range of all five numbers and must come back as 0, not be taken for a
        // missing value and replaced by the default.
        QTest::newRow("all off") << QByteArray("Hold_off_min=0\nReset_budget=0\nReset_window_h=0\n"
                                               "Rearm_after_min=0\nRepair_timeout_s=0\n")
                                 << QVector<int>{0, 0, 0, 0, 0} << QStringList();
        QTest::newRow("largest") << QByteArray("Hold_off_min=1440\nReset_budget=100\n"
                                               "Reset_window_h=720\nRearm_after_min=1440\n"
                                               "Repair_timeout_s=3600\n")
                                 << QVector<int>{1440, 100, 720, 1440, 3600} << QStringList();
        // White space around a number is ignored, also inside quotes: " 7" reads as 7. The three
        // keys left out show their defaults 24, 10 and 60.
        QTest::newRow("spaces around") << QByteArray("Hold_off_min= 2 \nReset_budget=\" 7\"\n")
                                       << QVector<int>{2, 7, 24, 10, 60} << QStringList();
        // One kind of bad value per key: a word, a negative number, one past the upper bound, a
        // fraction and nothing at all. The default is used, not the nearest bound: 721 hours
        // becomes 24, not 720.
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
        // The extra parentheses keep the commas inside the braces from being read as further
        // arguments of the macro.
        QCOMPARE((QVector<int>{guard.holdOffMinutes, guard.resetBudget, guard.resetWindowHours,
                               guard.rearmAfterMinutes, guard.repairTimeoutSeconds}),
                 values);
        // The whole list is compared, in order, so the good rows also prove that nothing is
        // reported for them.
        QTEST(settings.problems(), "problems");
    }

    void reportOnly_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<bool>("on");
        // A count here, not the messages themselves as in numbers_data().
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
        // The list as the settings return it, before any splitting: the row "a line" stays one
        // element with its spaces.
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("problem"); // empty: none
        QTest::newRow("none") << QByteArray("Repair_command=\n") << QStringList() << QString();
        QTest::newRow("a list") << QByteArray("Repair_command=/usr/sbin/ifup, eth0\n")
                                << QStringList{"/usr/sbin/ifup", "eth0"} << QString();
        QTest::newRow("a line") << QByteArray(
                                       "Repair_command=/usr/bin/systemctl restart networking\n")
                                << QStringList{"/usr/bin/systemctl restart networking"}
                                << QString();
        // The value is returned unchanged although it is reported. The message names -rf alone as
        // the program, so the check looks at the split line.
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
        // The space in the program's path and the comma in the last argument are the characters
        // that could break the list apart when it is written to the file and read again.
        const QStringList command{"/usr/local/bin/net repair", "--wait", "a,b"};
        {
            // The inner block destroys the writing object before the path is opened again, so the
            // second object has to get its values from what was stored.
            MonitorSettings settings(path);
            // All seven values differ from the defaults, for example 0 against 5 and 90 against
            // 60, so a key that was lost or misspelt on writing would show.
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

        // A single element with quotes and spaces must stay one element, quotes included;
        // splitting it on storing would lose the line as it was entered.
        settings.setRepairCommand({QStringLiteral("/sbin/ifup \"eth 0\"")});
        QCOMPARE(settings.repairCommand(), QStringList{"/sbin/ifup \"eth 0\""});
    }
};

TARVELLE_CORE_TEST_MAIN(TestResetGuardSettings)
#include "tst_resetguardsettings.moc"
