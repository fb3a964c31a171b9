/*
 * Feeds raw settings text to MonitorSettings and checks both the value it returns and the
 * sentences problems() reports about it. Text gets in by two routes: the per-user QSettings store,
 * which init() empties first, or a monitor.conf written into a temporary folder and opened by
 * path. The data-driven tests pair a slot with a _data slot of the same name, whose rows carry the
 * text, the expected value and the expected problem or count of problems. Later tests change a
 * store under a living object and call sync(), or lay a second file over the first.
 */
#include "core/monitorsettings.h"
#include "coretestmain.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

// Stored values as the tray program, an older version or a hand-edited file
// left them, and what the program makes of them.
class TestMonitorSettings : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before a test function and again before each of its data rows, so the
    // keys one row of conversions() stores cannot leak into the next row or into defaults().
    void init()
    {
        // The names must match those in conversions() and the store a MonitorSettings without a
        // path reads; otherwise old values survive. The temporary object writes the clearing out
        // when it is destroyed at the end of the statement.
        QSettings(QStringLiteral("Brumholt"), QStringLiteral("Tarvelle Monitor")).clear();
    }

    // An absent key is no mistake: it gives its default and no problem. That differs from a key
    // present with empty text, which conversions() expects to be reported.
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
        // A number out of range goes to the nearest limit, not to the default: 12 becomes 9 and
        // 9000 becomes 1500. Both are reported, hence two problems.
        QTest::newRow("too high") << "12"
                                  << "9000" << 9 << 1500 << 2;
        // The lower limits work the same way: 0 is raised to 1 and 10 to 50.
        QTest::newRow("too low") << "0"
                                 << "10" << 1 << 50 << 2;
        // Text that is no number has no nearest limit, so the defaults 5 and 200 step in, with one
        // problem for each key.
        QTest::newRow("not numbers") << "five"
                                     << "fast" << 5 << 200 << 2;
        QTest::newRow("empty") << ""
                               << "" << 5 << 200 << 2;
    }

    void conversions()
    {
        QFETCH(QString, time);
        QFETCH(QString, pingTimeOut);
        QSettings store(QStringLiteral("Brumholt"), QStringLiteral("Tarvelle Monitor"));
        store.setValue(QStringLiteral("Time"), time);
        store.setValue(QStringLiteral("PingTimeOut"), pingTimeOut);
        // Writes the two values out before the object under test opens the store.
        store.sync();

        MonitorSettings settings;
        // QTEST fetches the expected value from the column named in its second argument, so a
        // renamed column must be renamed here too; the compiler does not notice.
        QTEST(settings.period(), "period");
        QTEST(settings.pingTimeout(), "timeout");
        QTEST(int(settings.problems().size()), "problems");
    }

    // Every yes/no key reads the words an administrator writes; anything
    // else gives the value that keeps the board fed, and says so.
    void yesNoValues_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("value");
        QTest::addColumn<bool>("problem");
        const QStringList yes = {"yes", "On", "TRUE", "1", " true "};
        const QStringList no = {"no", "OFF", "False", "0"};
        for (const char *key : {"Ping_mode", "Report_only", "Hidden"}) {
            // The words are spelled in mixed case, and one has blanks around it, to pin down that
            // neither case nor surrounding blanks matter. With five yes words and four no words,
            // the loops add 27 rows for the three keys.
            for (const QString &word : yes)
                QTest::addRow("%s=%s", key, qPrintable(word)) << key << word << true << false;
            for (const QString &word : no)
                QTest::addRow("%s=%s", key, qPrintable(word)) << key << word << false << false;
        }
        // Off feeds the board; report-only on feeds it while checks fail.
        QTest::newRow("Ping_mode=ture") << "Ping_mode"
                                        << "ture" << false << true;
        QTest::newRow("Ping_mode=2") << "Ping_mode"
                                     << "2" << false << true;
        QTest::newRow("Report_only=nope") << "Report_only"
                                          << "nope" << true << true;
        // The tray's own: no feeding at stake, read as it always was.
        QTest::newRow("Hidden=maybe") << "Hidden"
                                      << "maybe" << true << false;
    }

    void yesNoValues()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(bool, value);
        QFETCH(bool, problem);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("monitor.conf"));
        {
            // The inner block closes the file, and so flushes it, before MonitorSettings opens the
            // same path.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write((key + QLatin1Char('=') + text + QLatin1Char('\n')).toUtf8());
        }
        MonitorSettings settings(path);
        // The last branch takes whatever is not named before it, so a new key in the data needs
        // its own branch here, or hidden() would be read in its place.
        const bool read = key == QLatin1String("Ping_mode")     ? settings.pingMode()
                          : key == QLatin1String("Report_only") ? settings.reportOnly()
                                                                : settings.hidden();
        QCOMPARE(read, value);
        // Only problems naming this key count. Ping_mode=yes without an address also brings the
        // complaint about missing targets, but that one says "Ping_mode_Addr=", which the filter
        // text "Ping_mode=" does not match.
        const QStringList problems = settings.problems().filter(key + QLatin1Char('='));
        QCOMPARE(problems.size(), problem ? 1 : 0);
        // The message has to name the value really in use, so an administrator can tell from it
        // what a typing error led to.
        if (problem)
            QVERIFY2(problems.first().contains(value ? QStringLiteral("using yes")
                                                     : QStringLiteral("using no")),
                     qPrintable(problems.first()));
    }

    void stopAction_data()
    {
        // A missing line and an unknown word both end in Count, but only the unknown word is
        // reported. The column holds the action as an int, so the enum needs no metatype of its
        // own.
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("problems");
        QTest::newRow("absent") << QByteArray() << int(MonitorSettings::StopAction::Count) << 0;
        QTest::newRow("pause") << QByteArray("Stop_action=Pause\n")
                               << int(MonitorSettings::StopAction::Pause) << 0;
        QTest::newRow("count") << QByteArray("Stop_action=count\n")
                               << int(MonitorSettings::StopAction::Count) << 0;
        QTest::newRow("unknown") << QByteArray("Stop_action=halt\n")
                                 << int(MonitorSettings::StopAction::Count) << 1;
    }

    void stopAction()
    {
        QFETCH(QByteArray, line);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("monitor.conf"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(line);
        }
        MonitorSettings settings(path);
        QTEST(int(settings.stopAction()), "action");
        QTEST(int(settings.problems().size()), "problems");
    }

    // A file in no INI form, mended: the next read sees it mended.
    void mendedFileReadsClean()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("monitor.conf"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The length is passed because the text holds a NUL, at which a constructor without it
            // would stop. The 12 bytes are the 11 spelled out plus the literal's own terminating
            // zero. The bracket that is not closed is what breaks the INI form.
            file.write(QByteArray("Time=3\n[\n\0\x01", 12));
        }
        MonitorSettings settings(path);
        QVERIFY(!settings.problems().filter(QStringLiteral("INI")).isEmpty());
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("Time=4\n");
        }
        // The same object reads again, so the complaint from the first read must be dropped along
        // with the old period; a fresh object would not show that.
        settings.sync();
        QCOMPARE(settings.period(), 4);
        QVERIFY2(settings.problems().isEmpty(), qPrintable(settings.problems().join('\n')));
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
        QCOMPARE(settings.pingTimeout(), 200);
        // The address keeps this at one: with ping mode on and no usable target, a second problem
        // would join the one about the timeout.
        QCOMPARE(settings.problems().size(), 1);
        QVERIFY(settings.problems().first().contains(QStringLiteral("PingTimeOut")));
    }

    // A period that is not a whole number, as a hand-edited file holds it,
    // gives the default and a line naming key and value: never the shortest
    // period, which would let the board reset the machine after 1 minute.
    void unusablePeriod_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("shown"); // the value as the message names it
        QTest::newRow("word") << QByteArray("Time=abc\n") << "abc";
        QTest::newRow("decimal") << QByteArray("Time=5.5\n") << "5.5";
        // Digits with a base prefix are refused, not read as 7.
        QTest::newRow("hexadecimal") << QByteArray("Time=0x7\n") << "0x7";
        // QSettings splits an unquoted value at commas into a list, so the message has to join the
        // parts again to show what the file holds.
        QTest::newRow("two values") << QByteArray("Time=3,4\n") << "3,4";
        // The number is 2^32 + 7. Cut down to 32 bits it would be 7, a period that looks valid, so
        // this row catches a conversion that wraps.
        QTest::newRow("overflowing") << QByteArray("Time=4294967303\n") << "4294967303";
        QTest::newRow("empty") << QByteArray("Time=\n") << "";
    }

    void unusablePeriod()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, shown);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("monitor.conf"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(line);
        }
        MonitorSettings settings(path);
        QCOMPARE(settings.period(), MonitorSettings::defaultPeriodMinutes);
        // The whole list is compared, so a second message would fail too. The 5 is written out in
        // the text: a change to defaultPeriodMinutes has to be made here as well.
        QCOMPARE(
            settings.problems(),
            QStringList{
                QStringLiteral("Time=%1 is not a whole number; using the default, 5").arg(shown)});
    }

    // A store that cannot be read as a whole is a problem of its own.
    void unusableStore_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("problem"); // %1: the path
        QTest::newRow("folder") << "folder"
                                << "%1 is a folder, not a settings file; the defaults apply";
        QTest::newRow("binary") << "binary"
                                << "%1 is not in INI form; what could be read applies";
    }

    void unusableStore()
    {
        QFETCH(QString, kind);
        QFETCH(QString, problem);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("monitor.conf"));
        if (kind == QLatin1String("folder")) {
            // Makes a folder at the very path where the settings file is expected.
            QVERIFY(QDir().mkpath(path));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The literal is split after \x7f because a hex escape takes in all hex digits that
            // follow, and the E would be one. The length, 20, is needed for the NULs inside; it
            // covers the bytes up to and including the last line break.
            file.write(QByteArray("\x7f"
                                  "ELF\x02\x01\x01\0\0\0\0[\0\xff]\n\0=\0\n",
                                  20));
        }
        MonitorSettings settings(path);
        QCOMPARE(settings.period(), MonitorSettings::defaultPeriodMinutes);
        // Only the first problem is checked, so further ones may follow it. value(0) gives an
        // empty string for an empty list, which fails the comparison instead of reading past the
        // end.
        QCOMPARE(settings.problems().value(0), problem.arg(path));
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
        // Unquoted, the commas make QSettings return a list; the address comes back joined by
        // plain commas, so the blank after the comma is gone.
        QTest::newRow("unquoted list")
            << QByteArray("Ping_mode_Addr=127.0.0.1, tcp:127.0.0.1:80\nPing_mode_Rule=all\n")
            << "127.0.0.1,tcp:127.0.0.1:80" << all << "";
        // In quotes the value stays a single string, and both ways of writing a list must end in
        // the same form.
        QTest::newRow("quoted list")
            << QByteArray("Ping_mode_Addr=\"127.0.0.1,::1\"\nPing_mode_Rule=any\n")
            << "127.0.0.1,::1" << any << "";
        QTest::newRow("rule in capitals") << QByteArray("Ping_mode_Rule= ALL\n") << "" << all << "";
        QTest::newRow("unknown rule") << QByteArray("Ping_mode_Rule=most\n") << "" << any
                                      << "Ping_mode_Rule=most is not any or all; using any";
        // Ping mode with nothing it could check never feeds the board.
        const QString noTarget =
            QStringLiteral("Ping mode is on, but Ping_mode_Addr=%1 names no usable target: no "
                           "heartbeat is sent");
        QTest::newRow("ping mode without targets")
            << QByteArray("Ping_mode=true\n") << "" << any << noTarget.arg("");
        // Refused targets stay in pingAddress() as written, so the message can show them; the
        // problem arises because none of the three is usable.
        QTest::newRow("ping mode with refused targets only")
            << QByteArray("Ping_mode=1\nPing_mode_Addr=-f, a b,tcp:x\n") << "-f,a b,tcp:x" << any
            << noTarget.arg("-f,a b,tcp:x");
        // The same unusable target goes unreported while ping mode is off, since nothing would be
        // checked.
        QTest::newRow("no targets with ping mode off")
            << QByteArray("Ping_mode=false\nPing_mode_Addr=-f\n") << "-f" << any << "";
        QByteArray seventeen = "Ping_mode_Addr=\"";
        for (int i = 1; i <= 17; ++i)
            seventeen += "127.0.0." + QByteArray::number(i) + (i < 17 ? "," : "\"\n");
        // The expected address is the line without its first 16 characters, the key with the
        // equals sign and opening quote, and without the last two, the closing quote and line
        // break: 18 in all. All 17 targets are still returned; the limit shows only in the
        // problem.
        QTest::newRow("more targets than are checked")
            << seventeen << QString::fromLatin1(seventeen.mid(16, seventeen.size() - 18)) << any
            << "Ping_mode_Addr lists 17 targets; only the first 16 are checked";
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
        // Compares the complete list, so a row with no expected problem also proves that nothing
        // else was reported.
        QCOMPARE(settings.problems(), problem.isEmpty() ? QStringList() : QStringList{problem});
    }

    // What the program stores it reads back the same.
    void pingTargetsAndRuleStored()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("monitor.conf"));
        {
            // This object is gone before the next one opens the path, so the values below have
            // been through the store. The address holds a comma and must come back as one string.
            MonitorSettings settings(path);
            settings.setPingAddress(QStringLiteral("127.0.0.1,tcp:[::1]:22"));
            settings.setPingRule(HostCheck::Rule::AllAnswer);
        }
        MonitorSettings settings(path);
        QCOMPARE(settings.pingAddress(), QStringLiteral("127.0.0.1,tcp:[::1]:22"));
        QCOMPARE(settings.pingRule(), HostCheck::Rule::AllAnswer);
        // The rule is stored as the word a hand-edited file would use, not as the enum's number,
        // so reordering the enum leaves existing files valid.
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
        // False on a failed open or a short write, so a test cannot go on with half a file. The
        // file is closed on return, before any settings object reads it.
        const auto writeFile = [](const QString &path, const QByteArray &text) {
            QFile file(path);
            return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                   file.write(text) == text.size();
        };
        QVERIFY(writeFile(config, "Port=/dev/ttyACM0\nTime=3\nPing_mode_Addr=127.0.0.1\n"));
        QVERIFY(writeFile(state, "Time=7\n"));
        MonitorSettings settings(config);
        // From here Time comes from the overlay, 7 instead of 3, while the port and address still
        // come from the configuration file because the overlay lacks them.
        settings.setOverlay(state);
        QCOMPARE(settings.port(), QStringLiteral("/dev/ttyACM0"));
        QCOMPARE(settings.period(), 7);
        QCOMPARE(settings.pingAddress(), QStringLiteral("127.0.0.1"));
        QCOMPARE(settings.overriddenKeys(), QStringList{QStringLiteral("Time")});

        settings.setPort(QStringLiteral("/dev/ttyUSB1"));
        settings.sync();
        // A plain QSettings on the configuration file sees no overlay, so it shows whether
        // setPort() wrote to the wrong file.
        QSettings configFile(config, QSettings::IniFormat);
        QCOMPARE(configFile.value(QStringLiteral("Port")).toString(),
                 QStringLiteral("/dev/ttyACM0"));
        QCOMPARE(settings.port(), QStringLiteral("/dev/ttyUSB1"));

        // Edited by hand meanwhile: the overlay gives up Time, the file changes.
        QVERIFY(writeFile(state, "Port=/dev/ttyUSB1\n"));
        QVERIFY(writeFile(config, "Port=/dev/ttyACM0\nTime=2\n"));
        // Both files must be read again: Time falls back to the configuration file's new 2 once
        // the overlay no longer holds it, and Port is now the only overridden key.
        settings.sync();
        QCOMPARE(settings.period(), 2);
        QCOMPARE(settings.overriddenKeys(), QStringList{QStringLiteral("Port")});
    }
};

// The class with Q_OBJECT is declared in a .cpp, so its generated meta-object code has to be
// included below; without it the test would not link.
TARVELLE_CORE_TEST_MAIN(TestMonitorSettings)
#include "tst_monitorsettings.moc"
