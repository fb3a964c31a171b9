#include "core/resetguard/resetledger.h"
#include "coretestmain.h"

#include <QFile>
#include <QTemporaryDir>

#include <limits>

// The counted resets across boots: their ages come from the boots' uptimes
// alone, so no change of the wall clock makes a reset older or younger.
class TestResetLedger : public QObject
{
    Q_OBJECT

private:
    static constexpr qint64 s = 1000;
    static constexpr qint64 min = 60 * s;

    static ResetLedger::Reset reset(const QString &boot, qint64 uptimeMs,
                                    const QDateTime &at = QDateTime())
    {
        ResetLedger::Reset entry;
        entry.bootId = boot;
        entry.uptimeMs = uptimeMs;
        entry.at = at;
        return entry;
    }

    // Three boots, each ended by the board: b1 ran 20 min, b2 10 min, b3
    // (now) has run 5 min.
    static ResetLedger threeBoots()
    {
        ResetLedger ledger;
        ledger.noteBoot(QStringLiteral("b1"), 15 * min);
        ledger.noteBoot(QStringLiteral("b2"), 1 * min);
        ledger.addReset(reset(QStringLiteral("b1"), 20 * min));
        ledger.noteBoot(QStringLiteral("b2"), 8 * min);
        ledger.noteBoot(QStringLiteral("b3"), 1 * min);
        ledger.addReset(reset(QStringLiteral("b2"), 10 * min));
        ledger.noteBoot(QStringLiteral("b3"), 5 * min);
        return ledger;
    }

private slots:
    void agesAcrossBoots()
    {
        const ResetLedger ledger = threeBoots();
        QCOMPARE(ledger.boots().size(), 3);
        const QVector<ResetLedger::Reset> resets = ledger.resets();
        QCOMPARE(resets.size(), 2);
        // b1's reset: all of b2 (10 min) and b3 so far (5 min).
        QCOMPARE(ledger.ageMs(resets.at(0)), 15 * min);
        QCOMPARE(ledger.ageMs(resets.at(1)), 5 * min);
        QCOMPARE(ledger.resetsWithin(10 * min).size(), 1);
        QCOMPARE(ledger.resetsWithin(16 * min).size(), 2);
        QCOMPARE(ledger.resetsWithin(0).size(), 2);
        QCOMPARE(ledger.ageMs(reset(QStringLiteral("never seen"), 0)), qint64(0));
    }

    // Wall-clock times are only for people: set far back or forward they
    // change no age.
    void wallClockChangesNothing_data()
    {
        QTest::addColumn<int>("daysShifted");
        QTest::newRow("set back two days") << -2;
        QTest::newRow("set forward a year") << 365;
    }

    void wallClockChangesNothing()
    {
        QFETCH(int, daysShifted);
        const QDateTime at = QDateTime::currentDateTime().addDays(daysShifted);
        ResetLedger ledger;
        ledger.noteBoot(QStringLiteral("b1"), 6 * min);
        ledger.addReset(reset(QStringLiteral("b1"), 6 * min, at));
        ledger.noteBoot(QStringLiteral("b2"), 2 * min);
        QCOMPARE(ledger.ageMs(ledger.resets().first()), 2 * min);
        QCOMPARE(ledger.resetsWithin(24 * 60 * min).size(), 1);
    }

    // A reset found at start belongs to a boot the ledger may not have seen
    // (the monitor was not running long enough to note it): it goes just
    // before this boot, and the uptime it ran to is what it knows of it.
    void resetOfAnUnseenBoot()
    {
        ResetLedger ledger;
        ledger.noteBoot(QStringLiteral("b1"), 30 * min);
        ledger.noteBoot(QStringLiteral("b3"), 2 * min);
        ledger.addReset(reset(QStringLiteral("b2"), 7 * min));
        QStringList order;
        for (const ResetLedger::Boot &boot : ledger.boots())
            order << boot.id;
        QCOMPARE(order, (QStringList{"b1", "b2", "b3"}));
        QCOMPARE(ledger.boots().at(1).uptimeMs, 7 * min);
        QCOMPARE(ledger.ageMs(ledger.resets().first()), 2 * min);
    }

    // A lower reading (a ledger written by an earlier start) never shortens
    // a boot.
    void uptimeOnlyGrows()
    {
        ResetLedger ledger;
        ledger.noteBoot(QStringLiteral("b1"), 9 * min);
        ledger.noteBoot(QStringLiteral("b1"), 4 * min);
        QCOMPARE(ledger.boots().first().uptimeMs, 9 * min);
    }

    void forgetting()
    {
        ResetLedger ledger = threeBoots();
        ledger.forgetOlderThan(0);
        QCOMPARE(ledger.resets().size(), 2);
        QCOMPARE(ledger.boots().size(), 3);

        ledger.forgetOlderThan(10 * min);
        QCOMPARE(ledger.resets().size(), 1);
        QCOMPARE(ledger.resets().first().bootId, QStringLiteral("b2"));
        QCOMPARE(ledger.boots().size(), 2); // b1 is no longer needed
        QCOMPARE(ledger.ageMs(ledger.resets().first()), 5 * min);

        ledger.clearResets();
        ledger.forgetOlderThan(10 * min);
        QCOMPARE(ledger.resets().size(), 0);
        QCOMPARE(ledger.boots().size(), 1);
        QCOMPARE(ledger.boots().first().id, QStringLiteral("b3"));
    }

    void boundedCount()
    {
        ResetLedger ledger;
        for (int i = 0; i < ResetLedger::maxResets + 5; ++i) {
            const QString boot = QStringLiteral("b%1").arg(i);
            ledger.noteBoot(boot, 1 * min);
            ledger.addReset(reset(boot, 1 * min));
        }
        QCOMPARE(ledger.resets().size(), ResetLedger::maxResets);
        QCOMPARE(ledger.resets().first().bootId, QStringLiteral("b5"));
    }

    void roundTrip()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("state"));
        ResetLedger written = threeBoots();
        ResetLedger::Reset uncertain =
            reset(QStringLiteral("b3"), 6 * min,
                  QDateTime(QDate(2026, 12, 16), QTime(2, 10), Qt::OffsetFromUTC, 3600));
        uncertain.uncertain = true;
        written.addReset(uncertain);
        QString error;
        QVERIFY2(written.save(folder, &error), qPrintable(error));

        ResetLedger read;
        QVERIFY(read.load(folder));
        QCOMPARE(read.boots(), written.boots());
        QCOMPARE(read.resets(), written.resets());
        QVERIFY(read.resets().last().uncertain);

        // No file: an empty ledger, and that is no problem.
        ResetLedger empty;
        QString problem;
        QVERIFY(empty.load(dir.filePath(QStringLiteral("elsewhere")), &problem));
        QVERIFY(problem.isEmpty());
        QVERIFY(empty.resets().isEmpty());
    }

    void unreadable_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("not json") << QByteArray("resets: 3");
        QTest::newRow("no boots") << QByteArray("{\"resets\": []}");
        QTest::newRow("a reset without uptime")
            << QByteArray("{\"boots\": [], \"resets\": [{\"boot_id\": \"b1\"}]}");
        QTest::newRow("empty file") << QByteArray();
        // Damaged or forged numbers: none may turn into an overflow or an age
        // below zero.
        const auto boot = [](const char *uptime) {
            return QByteArray("{\"boots\": [{\"boot_id\": \"b1\", \"uptime_ms\": ") + uptime +
                   "}], \"resets\": []}";
        };
        const auto reset = [](const char *uptime) {
            return QByteArray("{\"boots\": [{\"boot_id\": \"b1\", \"uptime_ms\": 1000}], "
                              "\"resets\": [{\"boot_id\": \"b1\", \"uptime_ms\": ") +
                   uptime + "}]}";
        };
        QTest::newRow("boot: past qint64") << boot("1e300");
        QTest::newRow("boot: just past qint64") << boot("9223372036854775808");
        QTest::newRow("boot: beyond a century") << boot("4e12");
        QTest::newRow("boot: negative") << boot("-60000");
        QTest::newRow("boot: overflowing the parser") << boot("1e999");
        QTest::newRow("boot: text") << boot("\"60000\"");
        QTest::newRow("boot: null") << boot("null");
        QTest::newRow("reset: past qint64") << reset("1.8e19");
        QTest::newRow("reset: negative") << reset("-9.2e18");
        QTest::newRow("reset: a list") << reset("[1]");
    }

    void unreadable()
    {
        QFETCH(QByteArray, contents);
        QTemporaryDir dir;
        {
            QFile file(ResetLedger::filePath(dir.path()));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(contents);
        }
        ResetLedger ledger = threeBoots();
        QString problem;
        QVERIFY(!ledger.load(dir.path(), &problem));
        QVERIFY(problem.contains(QStringLiteral("resets.json")));
        QVERIFY(ledger.resets().isEmpty());
        QVERIFY(ledger.boots().isEmpty());
    }
    // Numbers at their bounds read as they are, and the ages they give stay
    // within 0 and the bound, however many long boots follow a reset.
    void agesStayBounded()
    {
        QTemporaryDir dir;
        QByteArray boots;
        for (int i = 0; i < 1000; ++i)
            boots += QStringLiteral("{\"boot_id\": \"b%1\", \"uptime_ms\": %2},")
                         .arg(i)
                         .arg(i < 999 ? ResetLedger::maxUptimeMs : 1000)
                         .toLatin1();
        boots.chop(1);
        {
            QFile file(ResetLedger::filePath(dir.path()));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // A reset later in its boot than the boot lasted (a future one),
            // and one at the very start.
            file.write("{\"boots\": [" + boots +
                       "], \"resets\": [{\"boot_id\": \"b999\", \"uptime_ms\": 2000.5, \"at\": "
                       "\"2999-01-01T00:00:00Z\"}, {\"boot_id\": \"b0\", "
                       "\"uptime_ms\": 0}]}");
        }
        ResetLedger ledger;
        QString problem;
        QVERIFY2(ledger.load(dir.path(), &problem), qPrintable(problem));
        QCOMPARE(ledger.resets().size(), 2);
        QCOMPARE(ledger.resets().at(0).uptimeMs, qint64(2000));
        QCOMPARE(ledger.ageMs(ledger.resets().at(0)), qint64(0));
        QCOMPARE(ledger.ageMs(ledger.resets().at(1)), ResetLedger::maxUptimeMs);
        ledger.noteBoot(QStringLiteral("b0"), std::numeric_limits<qint64>::max());
        ledger.noteBoot(QStringLiteral("now"), -5);
        QCOMPARE(ledger.boots().last().uptimeMs, qint64(0));
        ResetLedger::Reset forged =
            reset(QStringLiteral("now"), std::numeric_limits<qint64>::min());
        ledger.addReset(forged);
        for (const ResetLedger::Reset &entry : ledger.resets()) {
            QVERIFY(ledger.ageMs(entry) >= 0);
            QVERIFY(ledger.ageMs(entry) <= ResetLedger::maxUptimeMs);
        }
        QCOMPARE(ledger.resetsWithin(24 * 60 * min).size(), 2);
    }
};

TARVELLE_CORE_TEST_MAIN(TestResetLedger)
#include "tst_resetledger.moc"
