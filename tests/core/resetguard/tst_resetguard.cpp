#include "core/resetguard/resetguard.h"
#include "core/resetguard/resetrecord.h"
#include "coretestmain.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

using Verdict = ResetGuard::Verdict;
using Situation = ResetGuard::Situation;

namespace
{
constexpr qint64 s = 1000;
constexpr qint64 min = 60 * s;
constexpr qint64 hour = 60 * min;
const QString why = QStringLiteral("no answer from 192.0.2.1");

QDateTime localAt(int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2026, 12, 16), QTime(hour, minute, second));
}

// The computer as the guard sees it: its boot, uptime and wall clock, moved
// by the test. A guard dropped without stopInOrder() is a program killed;
// reboot() is the board's reset (or any other).
class Computer
{
public:
    QString boot = QStringLiteral("boot-1");
    qint64 uptimeMs = 3 * min;
    QDateTime wall = localAt(10, 33);
    int boots = 1;

    ResetGuard::Sources sources()
    {
        return {[this] { return boot; }, [this] { return uptimeMs; }, [this] { return wall; }, {}};
    }
    void advance(qint64 ms)
    {
        uptimeMs += ms;
        wall = wall.addMSecs(ms);
    }
    // Down for downMs, then up again for upMs.
    void reboot(qint64 downMs, qint64 upMs)
    {
        boot = QStringLiteral("boot-%1").arg(++boots);
        uptimeMs = upMs;
        wall = wall.addMSecs(downMs + upMs);
    }
};
} // namespace

// What the guard decides for failing checks: withhold, or not yet, or not
// any more; what it keeps in the state folder for the next start; what it
// says.
class TestResetGuard : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    QString folder;
    Computer computer;
    std::unique_ptr<ResetGuard> guard;
    std::unique_ptr<QSignalSpy> journal;
    std::unique_ptr<QSignalSpy> resetsFound;
    std::unique_ptr<QSignalSpy> spentNotices;

    // A new program (the old one, if any, dropped as by SIGKILL).
    void startGuard(const ResetGuard::Settings &settings = ResetGuard::Settings())
    {
        journal.reset();
        resetsFound.reset();
        spentNotices.reset();
        guard = std::make_unique<ResetGuard>(folder, computer.sources());
        guard->setSettings(settings);
        guard->setPeriod(5);
        journal = std::make_unique<QSignalSpy>(guard.get(), &ResetGuard::journalEvent);
        resetsFound = std::make_unique<QSignalSpy>(guard.get(), &ResetGuard::boardResetFound);
        spentNotices = std::make_unique<QSignalSpy>(guard.get(), &ResetGuard::budgetSpentNotice);
        guard->start();
    }

    // Past the hold-off, the checks fail and heartbeats are withheld; the
    // board resets the computer a period later; the monitor starts again a
    // minute into the new boot.
    void resetByTheBoard(const ResetGuard::Settings &settings = ResetGuard::Settings())
    {
        computer.uptimeMs = qMax(computer.uptimeMs, 6 * min);
        QCOMPARE(guard->checkFailed(why), Verdict::Withhold);
        computer.reboot(5 * min, 1 * min);
        startGuard(settings);
        QCOMPARE(resetsFound->size(), 1);
    }

    QStringList journalLines() const
    {
        QStringList lines;
        for (const QList<QVariant> &arguments : *journal)
            lines << arguments.at(0).toString();
        return lines;
    }

    bool journalHas(const QString &part) const
    {
        for (const QString &line : journalLines()) {
            if (line.contains(part))
                return true;
        }
        return false;
    }

private slots:
    void init()
    {
        folder = dir.filePath(QStringLiteral("state-%1").arg(QTest::currentTestFunction()) +
                              QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
        computer = Computer();
    }

    void cleanup()
    {
        journal.reset();
        resetsFound.reset();
        spentNotices.reset();
        guard.reset();
    }

    // Every value at 0 or off: a failing check withholds at once, right
    // after boot, and however many resets it has already caused.
    void offGivesTheOldBehaviour()
    {
        const ResetGuard::Settings off = ResetGuard::Settings::off();
        computer.uptimeMs = 10 * s;
        startGuard(off);
        for (int reset = 1; reset <= 5; ++reset) {
            computer.uptimeMs = 10 * s;
            QCOMPARE(guard->checkFailed(why), Verdict::Withhold);
            QCOMPARE(guard->situation(), Situation::Withholding);
            computer.reboot(5 * min, 10 * s);
            startGuard(off);
            QCOMPARE(resetsFound->size(), 1);
            QCOMPARE(guard->resetsCounted(), reset);
            QCOMPARE(guard->budgetLeft(), -1);
        }
        QCOMPARE(guard->checkFailed(why), Verdict::Withhold);
        QCOMPARE(guard->checkPassed(), Verdict::Feed);
        QCOMPARE(guard->checkFailed(why), Verdict::Withhold);
    }

    void holdOff_data()
    {
        QTest::addColumn<int>("holdOffMinutes");
        QTest::addColumn<qint64>("uptimeMs");
        QTest::addColumn<Verdict>("verdict");
        QTest::addColumn<QString>("text");
        // The wall clock reads 10:33 in every row.
        const QString held = QStringLiteral("; heartbeats continue until then: ") + why;
        QTest::newRow("3 min after boot")
            << 5 << 3 * min << Verdict::Feed << "Checks count from 10:35 (5 min after boot)" + held;
        QTest::newRow("just before its end") << 5 << 5 * min - 1 << Verdict::Feed
                                             << "Checks count from 10:33 (5 min after boot)" + held;
        QTest::newRow("at its end")
            << 5 << 5 * min << Verdict::Withhold << "Withholding heartbeats: " + why;
        QTest::newRow("a longer hold-off") << 30 << 20 * min << Verdict::Feed
                                           << "Checks count from 10:43 (30 min after boot)" + held;
        QTest::newRow("none") << 0 << qint64(0) << Verdict::Withhold
                              << "Withholding heartbeats: " + why;
    }

    void holdOff()
    {
        QFETCH(int, holdOffMinutes);
        QFETCH(qint64, uptimeMs);
        computer.uptimeMs = uptimeMs;
        ResetGuard::Settings settings;
        settings.holdOffMinutes = holdOffMinutes;
        startGuard(settings);
        QTEST(guard->checkFailed(why), "verdict");
        QTEST(guard->statusText(), "text");
        QVERIFY(guard->isWarning());
        QFETCH(Verdict, verdict);
        QCOMPARE(ResetRecord::exists(folder), verdict == Verdict::Withhold);
    }

    // The hold-off is measured from boot, not from the program's start, and
    // ends while the checks still fail.
    void holdOffEnds()
    {
        startGuard();
        QCOMPARE(guard->checkPassed(), Verdict::Feed);
        QCOMPARE(guard->statusText(), QStringLiteral("Checks count from 10:35 (5 min after boot)"));
        QVERIFY(!guard->isWarning());
        QVERIFY(guard->isHoldingOff());
        QCOMPARE(guard->checksCountFrom(), localAt(10, 35));

        QCOMPARE(guard->checkFailed(why), Verdict::Feed);
        QCOMPARE(journalLines(),
                 QStringList{"Checks fail during the hold-off after boot (" + why +
                             "); they count from 10:35, heartbeats continue until then"});
        computer.advance(1 * min);
        QCOMPARE(guard->checkFailed(why), Verdict::Feed);
        QCOMPARE(journal->size(), 1); // once for the whole failure
        computer.advance(1 * min);
        QCOMPARE(guard->checkFailed(why), Verdict::Withhold);
        QVERIFY(!guard->isHoldingOff());
    }

    // The record exists exactly while heartbeats are withheld.
    void recordWhileWithholding()
    {
        computer.uptimeMs = 7 * min;
        startGuard();
        QCOMPARE(guard->checkFailed(why), Verdict::Withhold);
        ResetRecord record;
        QVERIFY(ResetRecord::load(folder, &record));
        QCOMPARE(record.bootId, QStringLiteral("boot-1"));
        QCOMPARE(record.uptimeMs, 7 * min);
        QCOMPARE(record.since, localAt(10, 33));
        QCOMPARE(record.periodMinutes, 5);
        QCOMPARE(record.why, why);

        // Later failures and a period change keep when it began.
        computer.advance(30 * s);
        guard->checkFailed(QStringLiteral("no answer from 192.0.2.1, 192.0.2.2"));
        guard->setPeriod(9);
        QVERIFY(ResetRecord::load(folder, &record));
        QCOMPARE(record.since, localAt(10, 33));
        QCOMPARE(record.why, why);
        QCOMPARE(record.periodMinutes, 9);

        QCOMPARE(guard->checkPassed(), Verdict::Feed);
        QVERIFY(!ResetRecord::exists(folder));
        QCOMPARE(guard->checkFailed(why), Verdict::Withhold);
        QVERIFY(ResetRecord::exists(folder));
        guard->checksStopped();
        QVERIFY(!ResetRecord::exists(folder));
        QCOMPARE(guard->situation(), Situation::Idle);
        QCOMPARE(guard->statusText(), QString());
        QCOMPARE(guard->checkFailed(why), Verdict::Withhold);

        // An orderly stop is not a reset.
        guard->stopInOrder();
        QVERIFY(!ResetRecord::exists(folder));
        computer.reboot(1 * min, 1 * min);
        startGuard();
        QCOMPARE(resetsFound->size(), 0);
        QCOMPARE(guard->resetsCounted(), 0);
    }

    // Checks not judged yet (new ones, or counting afresh after a step)
    // never withhold on their own, and end nothing: outside an episode they
    // are a pass, during the hold-off it goes on, and what was withheld is
    // fed until a check fails again or all pass.
    void pendingNeverWithholdsNorEnds()
    {
        computer.uptimeMs = 2 * min;
        startGuard();
        QCOMPARE(guard->checkPending(QStringLiteral("web (http)")), Verdict::Feed);
        QCOMPARE(guard->situation(), Situation::Idle);
        QCOMPARE(guard->checkFailed(why), Verdict::Feed);
        QCOMPARE(guard->situation(), Situation::HoldOff);
        QCOMPARE(guard->checkPending(QStringLiteral("web (http)")), Verdict::Feed);
        QCOMPARE(guard->situation(), Situation::HoldOff);

        computer.advance(5 * min);
        QCOMPARE(guard->checkFailed(why), Verdict::Withhold);
        QVERIFY(ResetRecord::exists(folder));
        QCOMPARE(guard->checkPending(QStringLiteral("web (http)")), Verdict::Feed);
        QCOMPARE(guard->situation(), Situation::Pending);
        QVERIFY(guard->isWarning());
        QVERIFY(!ResetRecord::exists(folder));
        QCOMPARE(guard->statusText(),
                 QStringLiteral("Heartbeats continue until web (http) is judged again"));
        QVERIFY(journalHas(guard->statusText()));
        QCOMPARE(guard->checkFailed(why), Verdict::Withhold);
        QVERIFY(ResetRecord::exists(folder));
        guard->checkPending(QStringLiteral("web (http)"));
        QCOMPARE(guard->checkPassed(), Verdict::Feed);
        QCOMPARE(guard->situation(), Situation::Idle);
        QVERIFY(!ResetRecord::exists(folder));
    }

    // Killed while withholding, the computer reset: the next start counts it,
    // says so once, and a second start in the same boot does not again.
    void resetCountedAtStart()
    {
        computer.uptimeMs = 7 * min; // the wall clock: 10:33
        startGuard();
        QCOMPARE(guard->checkFailed(why), Verdict::Withhold);
        computer.reboot(5 * min + 20 * s, 1 * min);
        startGuard();

        QCOMPARE(resetsFound->size(), 1);
        const BoardReset reset = resetsFound->first().at(0).value<BoardReset>();
        QVERIFY(!reset.uncertain);
        QCOMPARE(reset.previousBootId, QStringLiteral("boot-1"));
        const QString text = QStringLiteral("The board reset this computer at about 10:38, after "
                                            "heartbeats were withheld for 5 min: ") +
                             why;
        QCOMPARE(reset.text(computer.wall), text);
        QCOMPARE(journal->size(), 1);
        QVERIFY(journalLines().first().startsWith(QStringLiteral("event=board-reset ")));
        QVERIFY(journalLines().first().endsWith(text));
        QVERIFY(!ResetRecord::exists(folder));
        QCOMPARE(guard->resetsCounted(), 1);
        QCOMPARE(guard->budgetLeft(), 2);
        QCOMPARE(guard->budgetText(), QStringLiteral("1 reset counted since 10:38, 2 left"));

        computer.advance(1 * min);
        startGuard();
        QCOMPARE(resetsFound->size(), 0);
        QCOMPARE(guard->resetsCounted(), 1);
    }

    // An orderly reboot this program asked for: the next boot says so and
    // counts it; the board's reset is not claimed. In the same boot (the
    // reboot never came) the intent only goes.
    void orderlyRebootAtStart_data()
    {
        QTest::addColumn<bool>("rebooted");
        QTest::newRow("rebooted") << true;
        QTest::newRow("same boot") << false;
    }

    void orderlyRebootAtStart()
    {
        QFETCH(bool, rebooted);
        startGuard();
        ResetRecord intent;
        intent.bootId = computer.boot;
        intent.uptimeMs = computer.uptimeMs;
        intent.since = computer.wall;
        intent.periodMinutes = 9;
        intent.why = why;
        intent.rebootAsked = true;
        intent.evidence = QStringLiteral("the repair command did not help");
        QVERIFY(intent.save(folder));
        guard->stopInOrder(); // the reboot's own orderly stop keeps it
        QVERIFY(ResetRecord::exists(folder));
        if (rebooted)
            computer.reboot(1 * min, 1 * min);
        else
            computer.advance(1 * min);
        startGuard();
        QCOMPARE(resetsFound->size(), 0);
        QVERIFY(!ResetRecord::exists(folder));
        QCOMPARE(guard->resetsCounted(), rebooted ? 1 : 0);
        QCOMPARE(guard->lastBootCause(),
                 rebooted ? ResetGuard::BootCause::OrderlyReboot : ResetGuard::BootCause::Other);
        QCOMPARE(journalLines(),
                 rebooted ? QStringList{QStringLiteral("Tarvelle Monitor rebooted this computer in "
                                                       "order at 10:33: ") +
                                        why + QStringLiteral("; the repair command did not help")}
                          : QStringList());
    }

    // The program killed and started again in the same boot: no reset. The
    // record stays if heartbeats are withheld again, with its first time,
    // and goes if they are not.
    void restartInTheSameBoot_data()
    {
        QTest::addColumn<bool>("stillFailing");
        QTest::newRow("still failing") << true;
        QTest::newRow("passing again") << false;
    }

    void restartInTheSameBoot()
    {
        QFETCH(bool, stillFailing);
        computer.uptimeMs = 7 * min;
        startGuard();
        QCOMPARE(guard->checkFailed(why), Verdict::Withhold);
        computer.advance(20 * s);
        startGuard();
        QCOMPARE(resetsFound->size(), 0);
        QVERIFY(ResetRecord::exists(folder));
        if (stillFailing) {
            QCOMPARE(guard->checkFailed(why), Verdict::Withhold);
            ResetRecord record;
            QVERIFY(ResetRecord::load(folder, &record));
            QCOMPARE(record.uptimeMs, 7 * min);
            QCOMPARE(record.since, localAt(10, 33));
        } else {
            QCOMPARE(guard->checkPassed(), Verdict::Feed);
            QVERIFY(!ResetRecord::exists(folder));
        }
    }

    // Three resets within the window: heartbeats go on, with a warning and
    // one notice, until passing checks re-arm the budget.
    void budgetSpentThenRearmed()
    {
        computer.wall = localAt(2, 5);
        startGuard();
        for (int reset = 1; reset <= 3; ++reset)
            resetByTheBoard();
        // The first reset came at 02:10: withheld from 02:05 for 5 min.
        computer.uptimeMs = 6 * min;
        QCOMPARE(guard->resetsCounted(), 3);
        QCOMPARE(guard->checkFailed(why), Verdict::Feed);
        QCOMPARE(guard->situation(), Situation::BudgetSpent);
        const QString spent =
            QStringLiteral("Reset budget spent: 3 resets since 02:10; heartbeats continue");
        QCOMPARE(guard->statusText(), spent);
        QVERIFY(guard->isWarning());
        QCOMPARE(guard->budgetLeft(), 0);
        QCOMPARE(spentNotices->size(), 1);
        QCOMPARE(spentNotices->first().at(0).toString(), spent);
        QVERIFY(journalHas(spent + QStringLiteral(" (") + why + QLatin1Char(')')));
        QVERIFY(!ResetRecord::exists(folder));

        // Heartbeats keep coming, and the notice is not repeated, not even
        // when the checks pass for a while and fail again.
        for (int tick = 0; tick < 20; ++tick) {
            computer.advance(3 * s);
            QCOMPARE(guard->checkFailed(why), Verdict::Feed);
        }
        QCOMPARE(guard->checkPassed(), Verdict::Feed);
        QCOMPARE(guard->statusText(),
                 QStringLiteral("Reset budget spent: 3 resets since 02:10; re-armed after 10 min "
                                "of passing checks"));
        QVERIFY(!guard->isWarning());
        computer.advance(9 * min);
        QCOMPARE(guard->checkFailed(why), Verdict::Feed);
        QCOMPARE(spentNotices->size(), 1);

        // A failure starts the passing time again.
        QCOMPARE(guard->checkPassed(), Verdict::Feed);
        computer.advance(10 * min - 1);
        guard->checkPassed();
        QVERIFY(guard->isBudgetSpent());
        computer.advance(1);
        guard->checkPassed();
        QVERIFY(!guard->isBudgetSpent());
        QCOMPARE(guard->resetsCounted(), 0);
        QCOMPARE(guard->budgetLeft(), 3);
        QVERIFY(journalHas(QStringLiteral(
            "Reset budget re-armed after 10 min of passing checks (3 resets forgotten)")));
        QCOMPARE(guard->checkFailed(why), Verdict::Withhold);

        // Re-armed for good: a new start reads the cleared ledger.
        startGuard();
        QCOMPARE(guard->resetsCounted(), 0);
    }

    void rearmAtOnce()
    {
        ResetGuard::Settings settings;
        settings.rearmAfterMinutes = 0;
        settings.resetBudget = 1;
        startGuard(settings);
        resetByTheBoard(settings);
        QVERIFY(guard->isBudgetSpent());
        guard->checkPassed();
        QVERIFY(!guard->isBudgetSpent());
    }

    // The window is measured in uptime: neither setting the wall clock back
    // nor forward frees the budget; only time really passing does.
    void clockSetBackFreesNothing_data()
    {
        QTest::addColumn<qint64>("wallShiftMs");
        QTest::newRow("set back two days") << -48 * hour;
        QTest::newRow("set back an hour") << -1 * hour;
        QTest::newRow("set forward a year") << 365 * 24 * hour;
    }

    void clockSetBackFreesNothing()
    {
        QFETCH(qint64, wallShiftMs);
        startGuard();
        for (int reset = 1; reset <= 3; ++reset)
            resetByTheBoard();
        computer.uptimeMs = 6 * min;
        QCOMPARE(guard->checkFailed(why), Verdict::Feed);
        QVERIFY(guard->isBudgetSpent());

        computer.wall = computer.wall.addMSecs(wallShiftMs);
        QCOMPARE(guard->checkFailed(why), Verdict::Feed);
        QVERIFY(guard->isBudgetSpent());
        startGuard(); // and not at a new start either
        QCOMPARE(guard->checkFailed(why), Verdict::Feed);
        QCOMPARE(guard->resetsCounted(), 3);

        // The first reset is as old as the boots since: 11 min, 11 min and
        // this one's 6 min so far. At 23 h 58 min it is still in the window.
        computer.uptimeMs += 23 * hour + 30 * min;
        QCOMPARE(guard->checkFailed(why), Verdict::Feed);
        QVERIFY(guard->isBudgetSpent());
        computer.uptimeMs += 2 * min;
        QCOMPARE(guard->checkFailed(why), Verdict::Withhold);
        QCOMPARE(guard->resetsCounted(), 2);
    }

    // A reset that may have been a power loss still counts.
    void uncertainResetsCount()
    {
        startGuard();
        for (int reset = 1; reset <= 3; ++reset) {
            computer.uptimeMs = 6 * min;
            QCOMPARE(guard->checkFailed(why), Verdict::Withhold);
            computer.reboot(0, 30 * s);
            startGuard();
            QCOMPARE(resetsFound->size(), 1);
            QVERIFY(resetsFound->first().at(0).value<BoardReset>().uncertain);
            QVERIFY(journalHas(QStringLiteral("certainty=uncertain")));
        }
        computer.uptimeMs = 6 * min;
        QCOMPARE(guard->checkFailed(why), Verdict::Feed);
        QCOMPARE(guard->situation(), Situation::BudgetSpent);
    }

    // Report-only: checks run and are reported, heartbeats never withheld,
    // no record left.
    void reportOnly()
    {
        ResetGuard::Settings settings;
        settings.reportOnly = true;
        computer.uptimeMs = 7 * min;
        startGuard(settings);
        for (int tick = 0; tick < 3; ++tick) {
            QCOMPARE(guard->checkFailed(why), Verdict::Feed);
            computer.advance(3 * s);
        }
        QCOMPARE(guard->situation(), Situation::ReportOnly);
        QCOMPARE(guard->statusText(), "Report only: would withhold heartbeats: " + why);
        QVERIFY(guard->isWarning());
        QVERIFY(!ResetRecord::exists(folder));
        QCOMPARE(guard->checkPassed(), Verdict::Feed);
        QCOMPARE(journalLines(),
                 (QStringList{"Report only: would withhold heartbeats: " + why,
                              "Report only: checks pass again; heartbeats would resume"}));

        // Switched on while withholding: the withholding ends at the next
        // check, and its record with it.
        guard->setSettings(ResetGuard::Settings());
        QCOMPARE(guard->checkFailed(why), Verdict::Withhold);
        QVERIFY(ResetRecord::exists(folder));
        guard->setSettings(settings);
        QCOMPARE(guard->checkFailed(why), Verdict::Feed);
        QVERIFY(!ResetRecord::exists(folder));
    }

    // A ledger that cannot be read (a full disk left it empty, it was cut
    // short) may have held the resets that spent the budget: it counts as
    // spent, says so, and re-arms as a spent budget does. A withholding
    // record that cannot be read was most likely followed by a reset.
    void unreadableLeftovers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<int>("counted");
        QTest::addColumn<QString>("said");
        QTest::newRow("empty ledger")
            << "resets.json" << QByteArray() << 3 << "The reset ledger could not be read";
        QTest::newRow("ledger cut short")
            << "resets.json" << QByteArray("{ half") << 3 << "The reset ledger could not be read";
        QTest::newRow("ledger with a negative uptime")
            << "resets.json"
            << QByteArray("{\"boots\": [{\"boot_id\": \"boot-1\", \"uptime_ms\": -1}], "
                          "\"resets\": []}")
            << 3 << "The reset ledger could not be read";
        QTest::newRow("record cut short")
            << "withholding.json" << QByteArray("{ half") << 1
            << "An unreadable withholding record was removed and counted as an uncertain reset";
    }

    void unreadableLeftovers()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, contents);
        QFETCH(int, counted);
        QFETCH(QString, said);
        QVERIFY(QDir().mkpath(folder));
        {
            QFile file(QDir(folder).filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(contents);
        }
        if (name == QLatin1String("resets.json"))
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("ledger could not be read")));
        startGuard();
        QCOMPARE(resetsFound->size(), 0);
        QVERIFY2(journalHas(said), qPrintable(journalLines().join('\n')));
        QVERIFY(!ResetRecord::exists(folder));
        QCOMPARE(guard->resetsCounted(), counted);
        computer.uptimeMs = 6 * min;
        if (counted < 3) {
            QCOMPARE(guard->checkFailed(why), Verdict::Withhold);
            return;
        }
        QCOMPARE(guard->checkFailed(why), Verdict::Feed);
        QCOMPARE(guard->situation(), Situation::BudgetSpent);
        QVERIFY2(guard->statusText().contains(QLatin1String("reset ledger could not be read")),
                 qPrintable(guard->statusText()));
        // The damaged file is kept aside; the one in its place says the same
        // to the next start.
        QFile aside(ResetLedger::filePath(folder) + QStringLiteral(".unreadable"));
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), contents);
        guard.reset();
        startGuard();
        QCOMPARE(guard->checkFailed(why), Verdict::Feed);
        // Passing checks re-arm it.
        QCOMPARE(guard->checkPassed(), Verdict::Feed);
        computer.advance(10 * min);
        QCOMPARE(guard->checkPassed(), Verdict::Feed);
        QCOMPARE(guard->resetsCounted(), 0);
        QCOMPARE(guard->checkFailed(why), Verdict::Withhold);
    }
};

TARVELLE_CORE_TEST_MAIN(TestResetGuard)
#include "tst_resetguard.moc"
