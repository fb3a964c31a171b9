/*
 * Exercises three layers on fixed inputs: parsing uptimes and comparing boot ids, saving and
 * loading the record of a withholding, and working out from that record whether and when the board
 * reset the machine. In use they form a chain: a guard writes the record with its platform's boot
 * id and uptime, and the next guard's start() loads it and reports a reset if it came from another
 * boot. One slot walks the whole chain on a played platform, while the others feed single links,
 * largely from data tables. The sample record is the common ground of the expected times and
 * texts, so changing it shifts them.
 */
#include "core/board/boardreset.h"
#include "core/platform/platform.h"
#include "core/resetguard/bootinfo.h"
#include "core/resetguard/resetguard.h"
#include "core/resetguard/resetrecord.h"
#include "coretestmain.h"
#include "testplatform.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

// Which boot this is and how long it has been up, the withholding record in
// the state folder, and what a record left by another boot means at start.
class TestBootReset : public QObject
{
    Q_OBJECT

private:
    // True only if the file opened and took every byte, so a test cannot go on with half-written
    // input.
    static bool writeFile(const QString &path, const QByteArray &contents)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
    }

    // Local time on one fixed day, because the clock times in the expected texts are local too.
    static QDateTime localAt(int hour, int minute, int second = 0)
    {
        return QDateTime(QDate(2026, 12, 16), QTime(hour, minute, second));
    }

    // Withholding began at 03:09, 420000 ms (7 min) into its boot, with a 5 min period: a reset by
    // the board is therefore due at 03:14. Tests that need another case change single fields of
    // this copy.
    static ResetRecord sampleRecord()
    {
        ResetRecord record;
        record.bootId = QStringLiteral("a0a0a0a0-1111-2222-3333-444455556666");
        record.uptimeMs = 420000;
        record.since = localAt(3, 9);
        record.periodMinutes = 5;
        record.why = QStringLiteral("no answer from 192.0.2.1");
        return record;
    }

private slots:
    void uptimeFormat_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<qint64>("ms");
        // The first field counts, in seconds: 207.43 becomes 207430 ms. The second field has no
        // influence.
        QTest::newRow("proc") << QByteArray("207.43 130.35\n") << qint64(207430);
        QTest::newRow("whole seconds") << QByteArray("90") << qint64(90000);
        // 0 is a valid uptime, which is why unreadable contents are reported as -1 and not as 0.
        QTest::newRow("just booted") << QByteArray("0.00 0.00\n") << qint64(0);
        QTest::newRow("empty") << QByteArray() << qint64(-1);
        QTest::newRow("not a number") << QByteArray("soon 1.0\n") << qint64(-1);
        QTest::newRow("negative") << QByteArray("-5 1\n") << qint64(-1);
    }

    void uptimeFormat()
    {
        QFETCH(QByteArray, contents);
        QTEST(BootInfo::parseUptimeMs(contents), "ms");
    }

    // The machine's own values: a boot id and an uptime that grows.
    void systemValues()
    {
        const Platform &system = Platform::system();
        QVERIFY(!system.bootId().isEmpty());
        QVERIFY(BootInfo::sameBoot(system.bootId(), system.bootId()));
        const qint64 first = system.uptimeMs();
        QVERIFY(first > 0);
        // Not strictly greater: both readings may fall within the same millisecond.
        QVERIFY(system.uptimeMs() >= first);
    }

    // The guard asks the platform it was given, afresh at every check: its
    // uptime ends the hold-off, and its boot id tells the record of a
    // withholding from another boot.
    void guardAsksThePlatform()
    {
        QTemporaryDir dir;
        TestPlatform platform;
        platform.boot = QStringLiteral("boot-a");
        // One minute up is still inside the 5 min hold-off set below, so the first failed check
        // must be answered with Feed.
        platform.uptime = 60 * 1000;
        ResetGuard::Settings settings = ResetGuard::Settings::off();
        settings.holdOffMinutes = 5;
        const QString why = QStringLiteral("no answer from 192.0.2.1");
        {
            ResetGuard guard(dir.path(), ResetGuard::Sources::of(platform));
            guard.setSettings(settings);
            QVERIFY(!guard.start());
            QCOMPARE(guard.checkFailed(why), ResetGuard::Verdict::Feed);
            // 6 min is past the hold-off, so the same failure now withholds. The platform is
            // changed under a running guard, which a value cached at construction would miss, and
            // this uptime is the one expected in the record.
            platform.uptime = 6 * 60 * 1000;
            QCOMPARE(guard.checkFailed(why), ResetGuard::Verdict::Withhold);
        } // ended while withholding, as by a reset: the record stays
        ResetRecord record;
        QVERIFY(ResetRecord::load(dir.path(), &record));
        QCOMPARE(record.bootId, QStringLiteral("boot-a"));
        QCOMPARE(record.uptimeMs, qint64(6 * 60 * 1000));

        platform.boot = QStringLiteral("boot-b");
        // Deliberately more than the record's 6 min: a lower uptime would give the new boot away
        // by itself, and here the boot id has to do it.
        platform.uptime = 10 * 60 * 1000;
        ResetGuard next(dir.path(), ResetGuard::Sources::of(platform));
        // The spy must be connected before start(), which emits the signal before it returns; the
        // count is checked with no event loop run in between.
        QSignalSpy found(&next, &ResetGuard::boardResetFound);
        next.setSettings(settings);
        QVERIFY(next.start());
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.at(0).at(0).value<BoardReset>().previousBootId, QStringLiteral("boot-a"));
    }

    void sameBoot_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        const QString uuid = QStringLiteral("8a8c492d-c578-4222-9c6f-29a2e1c6a060");
        QTest::newRow("equal ids") << uuid << uuid << true;
        QTest::newRow("other id") << uuid << QStringLiteral("8a8c492d-c578-4222-9c6f-29a2e1c6a061")
                                  << false;
        // Two empty ids do not match: an unknown boot is not taken for the same one, even though
        // the strings are equal.
        QTest::newRow("empty") << QString() << QString() << false;
        QTest::newRow("one empty") << uuid << QString() << false;
        // Windows: the boot time, read at two moments.
        QTest::newRow("boot times 10 s apart") << "2026-12-16T03:00:00Z"
                                               << "2026-12-16T03:00:10Z" << true;
        QTest::newRow("boot times 40 s apart") << "2026-12-16T03:00:00Z"
                                               << "2026-12-16T03:00:40Z" << false;
        // A boot time and a uuid are different kinds of id and never compare as the same boot.
        QTest::newRow("boot time and uuid") << "2026-12-16T03:00:00Z" << uuid << false;
    }

    void sameBoot()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QTEST(BootInfo::sameBoot(a, b), "same");
        // Swapped arguments must give the same answer, so callers need not care which id is the
        // older one.
        QTEST(BootInfo::sameBoot(b, a), "same");
    }

    // Saved into a folder not made yet, read back the same, replaced whole,
    // and nothing else left beside it.
    void recordRoundTrip()
    {
        QTemporaryDir dir;
        // Two levels are missing here, so save() has to create the parent as well as the folder
        // itself.
        const QString folder = dir.filePath(QStringLiteral("state/tarvelle-monitor"));
        const ResetRecord first = sampleRecord();
        QVERIFY(!ResetRecord::exists(folder));
        QString error;
        QVERIFY2(first.save(folder, &error), qPrintable(error));
        QVERIFY(ResetRecord::exists(folder));
        ResetRecord read;
        QVERIFY(ResetRecord::load(folder, &read));
        QCOMPARE(read.bootId, first.bootId);
        QCOMPARE(read.uptimeMs, first.uptimeMs);
        QCOMPARE(read.since, first.since);
        QCOMPARE(read.periodMinutes, 5);
        QCOMPARE(read.why, first.why);

        ResetRecord second = first;
        second.periodMinutes = 9;
        second.why = QStringLiteral("no answer from 127.0.0.2, tcp:127.0.0.1:9");
        QVERIFY(second.save(folder));
        // Loads into the object that still holds the first record, so a field that load() failed
        // to overwrite would show in the comparison below.
        QVERIFY(ResetRecord::load(folder, &read));
        QVERIFY(read == second);
        // Hidden entries are listed too, so a temporary file left over from either save would be
        // seen.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("withholding.json")});

        QVERIFY(ResetRecord::remove(folder));
        QVERIFY(!ResetRecord::exists(folder));
        // Removing a record that is already gone counts as success, so a caller need not test for
        // it first.
        QVERIFY(ResetRecord::remove(folder));
        QString problem;
        // No record is the normal case and differs from a damaged one: load() returns false in
        // both, but only the damaged one leaves a problem text.
        QVERIFY(!ResetRecord::load(folder, &read, &problem));
        QVERIFY(problem.isEmpty());
    }

    void unreadableRecord_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("cut short") << QByteArray("{\"boot_id\": \"a0a0");
        QTest::newRow("a list") << QByteArray("[1, 2]");
        QTest::newRow("no boot id") << QByteArray("{\"uptime_ms\": 5}");
        QTest::newRow("uptime as text") << QByteArray("{\"boot_id\": \"x\", \"uptime_ms\": \"5\"}");
        // Damaged or forged numbers: an overflow or a negative age otherwise.
        const auto record = [](const char *uptime, const char *period) {
            return QByteArray("{\"boot_id\": \"x\", \"uptime_ms\": ") + uptime +
                   ", \"period_min\": " + period + "}";
        };
        // 1e300 is a valid double but far beyond qint64, so the range must be checked before the
        // conversion.
        QTest::newRow("uptime past qint64") << record("1e300", "5");
        QTest::newRow("uptime negative") << record("-1", "5");
        QTest::newRow("uptime overflowing the parser") << record("-1e999", "5");
        QTest::newRow("no period") << QByteArray("{\"boot_id\": \"x\", \"uptime_ms\": 5}");
        QTest::newRow("period negative") << record("5", "-5");
        QTest::newRow("period 0") << record("5", "0");
        // The longest period accepted is 9 min, so 10 is the first whole number too high; 0 above
        // is the first too low.
        QTest::newRow("period past the board's") << record("5", "10");
        QTest::newRow("period past int") << record("5", "1e20");
        // A fraction is refused, not rounded to 4 or 5.
        QTest::newRow("period a fraction") << record("5", "4.5");
    }

    void unreadableRecord()
    {
        QFETCH(QByteArray, contents);
        QTemporaryDir dir;
        QVERIFY(writeFile(ResetRecord::filePath(dir.path()), contents));
        ResetRecord read;
        QString problem;
        QVERIFY(!ResetRecord::load(dir.path(), &read, &problem));
        // The message names the file, so whoever reads it knows which one to look at.
        QVERIFY2(problem.contains(QStringLiteral("withholding.json")), qPrintable(problem));
    }

    // Where the record cannot be written the caller hears why, and an old
    // record is not damaged.
    void recordWriteFailure()
    {
        QTemporaryDir dir;
        // A plain file stands where the folder should be, so the folder cannot be created.
        const QString blocked = dir.filePath(QStringLiteral("a-file"));
        QVERIFY(writeFile(blocked, "not a folder"));
        QString error;
        QVERIFY(!sampleRecord().save(blocked, &error));
        QVERIFY(error.contains(blocked));

        // Here the folder exists, but a directory occupies the record's own name, so the failure
        // comes at the file and not at the folder.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("taken/withholding.json")));
        error.clear();
        QVERIFY(!sampleRecord().save(dir.filePath(QStringLiteral("taken")), &error));
        QVERIFY(!error.isEmpty());
    }

    // The start of the present boot is now minus uptime. It is set against the record's 03:09 and
    // the 03:14 at which the period ran out: a start around or after 03:14 is certain, an earlier
    // one uncertain. Where found is false the last columns are fillers that are not compared.
    void boardReset_data()
    {
        QTest::addColumn<QString>("recordBoot");
        QTest::addColumn<qint64>("recordUptimeS");
        QTest::addColumn<QString>("bootNow");
        QTest::addColumn<qint64>("uptimeNowS"); // -1: unknown
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("found");
        QTest::addColumn<bool>("uncertain");
        QTest::addColumn<qint64>("withheldS");
        QTest::addColumn<QString>("text");

        // Each record: withholding began at 03:09 with a 5 min period.
        const QString a = QStringLiteral("boot-a");
        const QString b = QStringLiteral("boot-b");
        QTest::newRow("program restarted in the same boot")
            << a << qint64(420) << a << qint64(600) << localAt(3, 12) << false << false << qint64(0)
            << QString();
        // Up for 120 s at 03:20 means started at 03:18. The text still says 03:14 and 300 s, when
        // the period ran out, and not when the machine came up.
        QTest::newRow("board reset")
            << a << qint64(420) << b << qint64(120) << localAt(3, 20) << true << false
            << qint64(300)
            << "The board reset this computer at about 03:14, after heartbeats were withheld "
               "for 5 min: no answer from 192.0.2.1";
        // Started at 03:13:55, 5 s short of the full period: within the tolerance, so it is
        // certain and reported as the whole 300 s.
        QTest::newRow("booted just inside the period's play")
            << a << qint64(420) << b << qint64(60) << localAt(3, 14, 55) << true << false
            << qint64(300)
            << "The board reset this computer at about 03:14, after heartbeats were withheld "
               "for 5 min: no answer from 192.0.2.1";
        // Started at 03:12, only 180 s after withholding began: too soon for a 5 min period, so
        // the reset is marked uncertain and the real gap is given.
        QTest::newRow("booted sooner than the period allows")
            << a << qint64(420) << b << qint64(60) << localAt(3, 13) << true << true << qint64(180)
            << "The board may have reset this computer at about 03:12, after heartbeats were "
               "withheld for 3 min: no answer from 192.0.2.1; uncertain (power loss?): it "
               "started again sooner than the 5 min period allows";
        // An hour of uptime puts the start at 02:20, before the record was written. The gap would
        // be negative and is reported as 0.
        QTest::newRow("booted before the record's time")
            << a << qint64(420) << b << qint64(3600) << localAt(3, 20) << true << true << qint64(0)
            << "The board may have reset this computer at about 02:20, after heartbeats were "
               "withheld for 0 s: no answer from 192.0.2.1; uncertain (power loss?): it "
               "started again sooner than the 5 min period allows";
        // Without ids the uptimes decide: a record written 420 s into its boot cannot come from a
        // boot that has run for 120 s.
        QTest::newRow("no boot ids, record later in its boot than this boot has run")
            << QString() << qint64(420) << QString() << qint64(120) << localAt(3, 20) << true
            << false << qint64(300)
            << "The board reset this computer at about 03:14, after heartbeats were withheld "
               "for 5 min: no answer from 192.0.2.1";
        // With 900 s of uptime the record's 420 s fit into the present boot as well, so no reset
        // is claimed.
        QTest::newRow("no boot ids, cannot tell")
            << QString() << qint64(420) << QString() << qint64(900) << localAt(3, 20) << false
            << false << qint64(0) << QString();
        // The uptime overrules equal ids: 420 s cannot have passed in a boot that is 120 s old.
        QTest::newRow("same id, but written later in its boot than this boot has run")
            << a << qint64(420) << a << qint64(120) << localAt(3, 20) << true << false
            << qint64(300)
            << "The board reset this computer at about 03:14, after heartbeats were withheld "
               "for 5 min: no answer from 192.0.2.1";
        QTest::newRow("Windows boot times within the play")
            << "2026-12-16T01:00:00Z" << qint64(420) << "2026-12-16T01:00:12Z" << qint64(900)
            << localAt(3, 20) << false << false << qint64(0) << QString();
        // The differing id proves another boot, but with no uptime its start is unknown: the text
        // leaves out both the time and the duration.
        QTest::newRow("uptime unknown")
            << a << qint64(420) << b << qint64(-1) << localAt(3, 20) << true << true << qint64(0)
            << "The board may have reset this computer, after heartbeats were withheld: no "
               "answer from 192.0.2.1; uncertain (power loss?): it started again sooner than "
               "the 5 min period allows";
    }

    void boardReset()
    {
        QFETCH(QString, recordBoot);
        QFETCH(qint64, recordUptimeS);
        QFETCH(QString, bootNow);
        QFETCH(qint64, uptimeNowS);
        QFETCH(QDateTime, now);
        ResetRecord record = sampleRecord();
        record.bootId = recordBoot;
        record.uptimeMs = recordUptimeS * 1000;
        BoardReset reset;
        // Keeps -1 as the mark for unknown; multiplying it would turn it into -1000.
        const qint64 uptimeNowMs = uptimeNowS < 0 ? -1 : uptimeNowS * 1000;
        QTEST(BoardReset::fromRecord(record, bootNow, uptimeNowMs, now, &reset), "found");
        QFETCH(bool, found);
        // Without a reset there is nothing in the result to compare, and the remaining columns
        // hold fillers.
        if (!found)
            return;
        QTEST(reset.uncertain, "uncertain");
        QTEST(reset.withheldSeconds, "withheldS");
        QTEST(reset.text(now), "text");
        QCOMPARE(reset.previousBootId, recordBoot);
        QCOMPARE(reset.withheldSince, record.since);
    }

    // The journal's machine-readable part: stable keys, times in UTC, values
    // with spaces or quotes quoted, so a reader can split at spaces.
    void fieldsText()
    {
        ResetRecord record = sampleRecord();
        // UTC in place of the sample's local time, so the expected 03:14:00Z holds in any time
        // zone.
        record.since = QDateTime(QDate(2026, 12, 16), QTime(3, 9), Qt::UTC);
        // Holds both characters that need escaping: in the output each quote becomes \" and the
        // backslash becomes \\.
        record.why = QStringLiteral("no answer from \"gw\\1\"");
        BoardReset reset;
        QVERIFY(BoardReset::fromRecord(record, QStringLiteral("boot-b"), 120000,
                                       QDateTime(QDate(2026, 12, 16), QTime(3, 20), Qt::UTC),
                                       &reset));
        QCOMPARE(reset.fieldsText(),
                 QStringLiteral("event=board-reset certainty=certain reset_at=2026-12-16T03:14:00Z "
                                "withheld_since=2026-12-16T03:09:00Z withheld_s=300 period_min=5 "
                                "previous_boot=a0a0a0a0-1111-2222-3333-444455556666 "
                                "why=\"no answer from \\\"gw\\\\1\\\"\""));
        // The journal line is the fields, then " | ", then the sentence for people, so a reader
        // can cut it at the bar.
        const QString line = reset.journalText(QDateTime(QDate(2026, 12, 16), QTime(3, 20)));
        QVERIFY(line.startsWith(reset.fieldsText() + QStringLiteral(" | The board reset")));
    }

    void texts_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("seconds") << qint64(40) << "40 s";
        QTest::newRow("a minute") << qint64(60) << "1 min";
        // 299 s is 4.98 min and is rounded to 5, not cut to 4.
        QTest::newRow("rounded minutes") << qint64(299) << "5 min";
        QTest::newRow("an hour") << qint64(3600) << "1 h";
        // 3900 s is 60 min and 5 min; a zero minute part is left out, as in the row above.
        QTest::newRow("hours and minutes") << qint64(3900) << "1 h 5 min";
    }

    void texts()
    {
        QFETCH(qint64, seconds);
        QTEST(BoardReset::durationText(seconds), "text");
    }

    void clockText()
    {
        const QDateTime now = localAt(10, 0);
        // Seconds are cut off, not rounded: 03:14:59 stays 03:14.
        QCOMPARE(BoardReset::clockText(localAt(3, 14, 59), now), QStringLiteral("03:14"));
        // One day back from now the time alone would mislead, so the date is put before it.
        QCOMPARE(BoardReset::clockText(localAt(3, 14).addDays(-1), now),
                 QStringLiteral("2026-12-15 03:14"));
    }
};

TARVELLE_CORE_TEST_MAIN(TestBootReset)
#include "tst_bootreset.moc"
