#include "core/board/boardrequest.h"
#include "core/checks/check.h"
#include "core/checks/checkconfig.h"
#include "core/checks/checkset.h"
#include "core/exports/metricscollector.h"
#include "core/exports/metricstextfile.h"
#include "core/journal/eventjournal.h"
#include "core/monitor.h"
#include "core/platform/linux/logindreboot.h"
#include "core/platform/linux/logindsleepwatcher.h"
#include "core/platform/linux/networkmanagerreapply.h"
#include "core/resetguard/resetrecord.h"
#include "coretestmain.h"
#include "fakelogind.h"
#include "fakenetworkmanager.h"
#include "ptyboard.h"
#include "testplatform.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <memory>

namespace
{
constexpr int tickMs = 100;
constexpr int waitMs = 15000;

// A board that notes the wall clock of every request it receives, so that
// its order against the fake logind's calls can be told.
struct TimedBoard {
    TimedBoard()
    {
        QObject::connect(&board, &PtyBoard::requestReceived, &board,
                         [this](const QByteArray &request) {
                             seen.append({request, QDateTime::currentMSecsSinceEpoch()});
                         });
    }
    // When the request first arrived; -1: never.
    qint64 firstAt(const QByteArray &request, qint64 after = 0) const
    {
        for (const auto &entry : seen) {
            if (entry.first == request && entry.second >= after)
                return entry.second;
        }
        return -1;
    }
    QByteArray sent() const
    {
        QByteArray all;
        for (const auto &entry : seen)
            all += entry.first + ' ' + QByteArray::number(entry.second % 100000) + ' ';
        return all;
    }
    int count(const QByteArray &request) const
    {
        int n = 0;
        for (const auto &entry : seen)
            n += entry.first == request ? 1 : 0;
        return n;
    }
    PtyBoard board;
    QVector<QPair<QByteArray, qint64>> seen;
};

// The monitor of a machine whose check fails: a TCP target on loopback
// that refuses until pass() listens on it. logind and NetworkManager are
// stand-ins on a private bus; a reboot is only recorded.
class Machine
{
public:
    Machine()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        port = probe.serverPort();
        probe.close();
        platform.networkReapply = [this](QObject *parent) -> NetworkReapply * {
            return withNetworkManager ? new NetworkManagerReapply(
                                            logind.clientConnection(QStringLiteral("nm")), parent)
                                      : nullptr;
        };
        platform.systemReboot = [this](QObject *parent) -> SystemReboot * {
            return new LogindReboot(logind.clientConnection(QStringLiteral("reboot")), parent);
        };
    }

    bool startBus()
    {
        return logind.start() && (!withNetworkManager ||
                                  networkManager.start(logind.address(), QStringLiteral("wlan0")));
    }

    static ResetGuard::Settings allSteps(const QStringList &repair)
    {
        ResetGuard::Settings settings;
        settings.holdOffMinutes = 0;
        settings.repairCommand = repair;
        settings.repairTimeoutSeconds = 10;
        settings.recovery.repairVerifyMs = 300;
        settings.recovery.networkReapply = true;
        settings.recovery.reapplyVerifyMs = 300;
        settings.recovery.reapplyCallTimeoutMs = 1000;
        settings.recovery.powerCycleChannel = 3;
        settings.recovery.powerCycleHoldMs = 700;
        settings.recovery.powerCycleWaitMs = 300;
        settings.recovery.orderlyReboot = true;
        settings.recovery.rebootVerifyMs = 800;
        return settings;
    }

    void startMonitor(const ResetGuard::Settings &settings, SleepWatcher *watcher = nullptr)
    {
        Monitor::Options options;
        options.tickMs = tickMs;
        monitor = std::make_unique<Monitor>(platform, options, new EventJournal(dir.path()));
        monitor->setSleepWatcher(watcher);
        monitor->setPort(timed.board.portName());
        monitor->setResetGuardSettings(settings);
        monitor->setPingSetup({true, QStringLiteral("tcp:127.0.0.1:%1").arg(port), 1000});
        monitor->start();
    }

    bool pass() { return listening.listen(QHostAddress::LocalHost, port); }

    // Instead of ping mode: the check "alive", withholding, that fails
    // while its file is missing, judged "failures of the last runs" every
    // intervalMs. Its runs and the journal's lines are noted in events, in
    // the order they came: "run F fail", "run P pending", "line …".
    void startWithFileCheck(const ResetGuard::Settings &settings, int failures, int runs,
                            int intervalMs)
    {
        Monitor::Options options;
        options.tickMs = tickMs;
        monitor = std::make_unique<Monitor>(platform, options, new EventJournal(dir.path()));
        monitor->setSleepWatcher(nullptr);
        monitor->setPort(timed.board.portName());
        monitor->setResetGuardSettings(settings);
        monitor->setChecks({fileCheck(failures, runs, intervalMs)});
        QObject::connect(monitor->checks(), &CheckSet::ran, monitor.get(), [this](Check *check) {
            const char outcome = check->lastOutcome() == Check::Outcome::Pass   ? 'P'
                                 : check->lastOutcome() == Check::Outcome::Fail ? 'F'
                                                                                : 'U';
            events << QStringLiteral("run ") + QLatin1Char(outcome) + QLatin1Char(' ') +
                          Check::verdictName(check->verdict());
        });
        QObject::connect(
            monitor->checks(), &CheckSet::verdictChanged, monitor.get(), [this](Check *check) {
                events << QStringLiteral("verdict ") + Check::verdictName(check->verdict());
            });
        QObject::connect(monitor->journal(), &EventJournal::appended, monitor.get(),
                         [this](const QString &text) { events << QStringLiteral("line ") + text; });
        QObject::connect(monitor.get(), &Monitor::stateChanged, monitor.get(), [this] {
            if (monitor->state()->kind() == LinkState::Kind::HeartbeatsWithheld &&
                !events.contains(QStringLiteral("withheld")))
                events << QStringLiteral("withheld");
        });
        monitor->start();
    }
    CheckConfig::Spec fileCheck(int failures, int runs, int intervalMs)
    {
        aliveFile = scratch.filePath(QStringLiteral("alive"));
        const QVariantMap keys{{QStringLiteral("Kind"), QStringLiteral("file")},
                               {QStringLiteral("Path"), aliveFile},
                               {QStringLiteral("Failures"), failures},
                               {QStringLiteral("Runs"), runs}};
        CheckConfig::Spec spec;
        QStringList problems;
        if (!CheckConfig::parse(QStringLiteral("alive"), keys, &platform, &spec, &problems))
            qFatal("%s", qPrintable(problems.join(QLatin1Char('\n'))));
        spec.common.intervalMs = intervalMs;
        return spec;
    }
    // The first event from `from` on that holds part; -1: none.
    int eventOf(const QString &part, int from = 0) const
    {
        for (int i = qMax(0, from); i < events.size(); ++i) {
            if (events.at(i).contains(part))
                return i;
        }
        return -1;
    }
    bool waitForEvent(const QString &part, int ms = waitMs)
    {
        return QTest::qWaitFor([&] { return eventOf(part) >= 0; }, ms);
    }
    QString eventsText() const { return events.join(QLatin1Char('\n')); }
    Check *alive() const { return monitor->checks()->find(QStringLiteral("alive")); }

    QStringList journal() const
    {
        return monitor ? monitor->journal()->lastLines(200) : QStringList();
    }
    // The first journal line holding part; -1: none.
    int lineOf(const QString &part) const
    {
        const QStringList lines = journal();
        for (int i = 0; i < lines.size(); ++i) {
            if (lines.at(i).contains(part))
                return i;
        }
        return -1;
    }
    bool waitForLine(const QString &part, int ms = waitMs)
    {
        return QTest::qWaitFor([&] { return lineOf(part) >= 0; }, ms);
    }
    QString why() const
    {
        // QTest cuts long messages short: the journal's last lines, without
        // their JSON, and the stand-ins' own words.
        QStringList lines = journal().mid(qMax(0, journal().size() - 8));
        for (QString &line : lines)
            line = line.section(QStringLiteral(" {"), 0, 0).mid(26);
        return lines.join(QLatin1Char('\n')) + QLatin1Char('\n') + logind.log() +
               networkManager.log();
    }
    QString stateFolder() const { return dir.path(); }

    bool withNetworkManager = true;
    QTemporaryDir dir;
    QTemporaryDir scratch;
    FakeLogind logind;
    FakeNetworkManager networkManager;
    TimedBoard timed;
    TestPlatform platform;
    quint16 port = 0;
    QTcpServer listening;
    std::unique_ptr<Monitor> monitor;
    QString aliveFile;
    QStringList events;
};

QStringList shell(const QString &script)
{
    return {QStringLiteral("/bin/sh"), QStringLiteral("-c"), script};
}
} // namespace

// The steps between a failing check and the board's reset, on a board
// played on a pseudo-terminal, with logind and NetworkManager stood in for
// on a private bus: their order and timing at the board and in the journal,
// what ends an episode, and what the guard still holds back.
class TestRecoveryLadder : public QObject
{
    Q_OBJECT

private slots:
    // Repair, reapply, power-cycle, orderly reboot, then the board: each
    // after the last one's window, each journaled; the channel's set and
    // release a hold apart at the board, ~W9 at the board before logind is
    // asked, and the user's period back before heartbeats are withheld.
    void stepsInOrder()
    {
        Machine machine;
        QVERIFY2(machine.startBus(), qPrintable(machine.why()));
        const QString runs = machine.scratch.filePath(QStringLiteral("runs"));
        machine.startMonitor(Machine::allSteps(shell("echo run >> '" + runs + "'")));

        QVERIFY2(machine.waitForLine(QStringLiteral("running the repair command")),
                 qPrintable(machine.why()));
        QVERIFY2(machine.waitForLine(QStringLiteral("Network reapply: reapplied the connection of "
                                                    "wlan0")),
                 qPrintable(machine.why()));
        QVERIFY2(machine.waitForLine(QStringLiteral("power-cycling channel 3")),
                 qPrintable(machine.why()));
        QVERIFY2(machine.waitForLine(QStringLiteral("Power-cycle: channel 3 released")),
                 qPrintable(machine.why()));
        QVERIFY2(QTest::qWaitFor([&] { return !machine.logind.rebootTimes().isEmpty(); }, waitMs),
                 qPrintable(machine.why()));
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return machine.monitor->state()->kind() ==
                                LinkState::Kind::HeartbeatsWithheld;
                     },
                     waitMs),
                 qPrintable(machine.why()));

        const int repair = machine.lineOf(QStringLiteral("running the repair command"));
        const int reapply = machine.lineOf(QStringLiteral("reapplying the connection"));
        const int cycle = machine.lineOf(QStringLiteral("power-cycling channel 3"));
        const int reboot = machine.lineOf(QStringLiteral("rebooting in order"));
        QVERIFY2(repair >= 0 && repair < reapply && reapply < cycle && cycle < reboot,
                 qPrintable(machine.why()));
        QVERIFY2(machine.journal().at(reboot).contains(
                     QStringLiteral("the repair command did not help; network reapply of wlan0 did "
                                    "not help; power-cycling channel 3 did not help")),
                 qPrintable(machine.journal().at(reboot)));

        // Set, held, released: the hold measured at the board.
        const qint64 set = machine.timed.firstAt("~S3");
        const qint64 released = machine.timed.firstAt("~R3", set);
        QVERIFY(set > 0 && released > 0);
        QVERIFY2(released - set >= 650 && released - set < 5000,
                 qPrintable(QStringLiteral("held %1 ms").arg(released - set)));
        QCOMPARE(machine.timed.count("~S3"), 1);

        // The longest period reached the board before the reboot was asked.
        const qint64 asked = machine.logind.rebootTimes().first();
        const qint64 longest = machine.timed.firstAt("~W9");
        QVERIFY2(longest > 0 && longest <= asked, qPrintable(machine.why()));
        QCOMPARE(machine.logind.rebootTimes().size(), 1);
        // The reboot never came: the user's period again, then the board.
        QVERIFY2(QTest::qWaitFor([&] { return machine.timed.firstAt("~W5", longest) > 0; }, waitMs),
                 machine.timed.sent().constData());
        QVERIFY(machine.networkManager.calls().filter(QStringLiteral("Restart")).isEmpty());

        // One of each, in the metrics.
        const QByteArray metrics = MetricsTextfile::render(machine.monitor->metrics()->snapshot());
        for (const char *step :
             {"repair", "network_reapply", "power_cycle", "orderly_reboot", "withhold"})
            QVERIFY2(metrics.contains(QByteArray("tarvelle_recovery_steps_total{step=\"") + step +
                                      "\"} 1"),
                     metrics.constData());
        QVERIFY(metrics.contains("tarvelle_last_boot_cause{cause=\"other\"} 1"));
        ResetRecord record;
        QVERIFY(ResetRecord::load(machine.stateFolder(), &record));
        QVERIFY(!record.rebootAsked); // withholding replaced the intent
    }

    // A check judged "3 of the last 4 runs", run every 200 ms, that keeps
    // failing: every step after the first waits for 3 failures seen after
    // the one before it ended (in its verify window or after), not for the
    // failures that took that step. In between the check is pending.
    void laterStepsWaitForFailuresOfTheirOwn()
    {
        Machine machine;
        QVERIFY2(machine.startBus(), qPrintable(machine.why()));
        ResetGuard::Settings settings = Machine::allSteps(shell("true"));
        settings.recovery.repairVerifyMs = 0;
        settings.recovery.reapplyVerifyMs = 200;
        settings.recovery.powerCycleHoldMs = 300;
        settings.recovery.powerCycleWaitMs = 200;
        settings.recovery.rebootVerifyMs = 200;
        machine.startWithFileCheck(settings, 3, 4, 200);
        QVERIFY2(machine.waitForEvent(QStringLiteral("withheld"), 30000),
                 qPrintable(machine.eventsText()));

        // Where a step ended, and where the next one began.
        const struct {
            const char *ended;
            const char *next;
        } steps[] = {
            {"line Repair command /bin/sh -c true", "line Checks fail (alive (file) "},
            {"line Network reapply: reapplied", "power-cycling channel 3"},
            {"line Power-cycle: channel 3 released", "rebooting in order"},
            {"line Orderly reboot: ", "withheld"},
        };
        int from = 0;
        for (const auto &step : steps) {
            const int ended = machine.eventOf(QLatin1String(step.ended), from);
            const int next = machine.eventOf(QLatin1String(step.next), ended + 1);
            const QString where = QStringLiteral("%1 -> %2\n")
                                      .arg(QLatin1String(step.ended), QLatin1String(step.next)) +
                                  machine.eventsText();
            QVERIFY2(ended >= 0 && next > ended, qPrintable(where));
            const QStringList between = machine.events.mid(ended, next - ended);
            QVERIFY2(between.contains(QStringLiteral("verdict pending")), qPrintable(where));
            QVERIFY2(between.filter(QStringLiteral("run F")).size() >= 3, qPrintable(where));
            QVERIFY2(between.filter(QStringLiteral("Recovered by")).isEmpty(), qPrintable(where));
            // The run before the next step had failed the check afresh.
            const QStringList runs = between.filter(QStringLiteral("run "));
            QVERIFY2(!runs.isEmpty() && runs.last() == QLatin1String("run F fail"),
                     qPrintable(where));
            from = next;
        }
    }

    // While the check is pending after the repair command, heartbeats go
    // on and the episode neither ends nor takes its next step; then the
    // check's own runs decide: failing again takes the next step (here the
    // board's), passing ends the episode as recovered. Report-only takes no
    // step, so the check's runs stand and it is never pending.
    void pendingNeitherPassesNorFails_data()
    {
        QTest::addColumn<bool>("passes");
        QTest::addColumn<bool>("reportOnly");
        QTest::newRow("fails again") << false << false;
        QTest::newRow("passes") << true << false;
        QTest::newRow("report only") << false << true;
    }

    void pendingNeitherPassesNorFails()
    {
        QFETCH(bool, passes);
        QFETCH(bool, reportOnly);
        Machine machine;
        machine.withNetworkManager = false;
        QVERIFY2(machine.startBus(), qPrintable(machine.why()));
        ResetGuard::Settings settings = Machine::allSteps(shell("true"));
        settings.repairTimeoutSeconds = 10;
        settings.recovery = RecoveryLadder::Settings::off();
        settings.reportOnly = reportOnly;
        // Two of the last two, once a second: the first step is taken at
        // the second failure, and the check is pending for a run or two.
        machine.startWithFileCheck(settings, 2, 2, 1000);
        if (reportOnly) {
            QVERIFY2(machine.waitForEvent(QStringLiteral("Report only: would withhold")),
                     qPrintable(machine.eventsText()));
            QVERIFY2(machine.eventOf(QStringLiteral("verdict pending")) < 0,
                     qPrintable(machine.eventsText()));
            QVERIFY(machine.timed.count("~U") > 0);
            return;
        }
        QVERIFY2(machine.waitForEvent(QStringLiteral("verdict pending")),
                 qPrintable(machine.eventsText()));
        QVERIFY2(machine.eventOf(QStringLiteral("line Repair command")) <
                     machine.eventOf(QStringLiteral("verdict pending")),
                 qPrintable(machine.eventsText()));
        if (passes) {
            QFile touched(machine.aliveFile);
            QVERIFY(touched.open(QIODevice::WriteOnly));
        }
        // Pending: fed, said as such where verdicts are shown, no end and no
        // next step.
        const int beats = machine.timed.count("~U");
        QTest::qWait(3 * tickMs);
        if (machine.alive()->verdict() == Check::Verdict::Pending) {
            QVERIFY(machine.timed.count("~U") > beats);
            QVERIFY(MetricsTextfile::render(machine.monitor->metrics()->snapshot())
                        .contains("tarvelle_check_pending{check=\"alive\",kind=\"file\"} 1"));
            QVERIFY2(
                machine.eventOf(QStringLiteral("line Check alive (file, withhold): pending")) >= 0,
                qPrintable(machine.eventsText()));
        }
        QVERIFY2(machine.eventOf(QStringLiteral("Recovered by")) < 0,
                 qPrintable(machine.eventsText()));
        QVERIFY2(machine.eventOf(QStringLiteral("withheld")) < 0, qPrintable(machine.eventsText()));
        QCOMPARE(machine.monitor->resetGuardSettings().reportOnly, false);

        const int pending = machine.eventOf(QStringLiteral("verdict pending"));
        if (passes) {
            QVERIFY2(machine.waitForEvent(QStringLiteral("Recovered by the repair command at ")),
                     qPrintable(machine.eventsText()));
            // Judged first: a pass of its own.
            QVERIFY2(machine.eventOf(QStringLiteral("run P pass"), pending) <
                         machine.eventOf(QStringLiteral("Recovered by")),
                     qPrintable(machine.eventsText()));
            QTest::qWait(1500);
            QVERIFY2(machine.eventOf(QStringLiteral("withheld")) < 0,
                     qPrintable(machine.eventsText()));
            QCOMPARE(machine.monitor->state()->kind(), LinkState::Kind::Answering);
        } else {
            QVERIFY2(machine.waitForEvent(QStringLiteral("withheld")),
                     qPrintable(machine.eventsText()));
            const QStringList after = machine.events.mid(pending);
            QVERIFY2(after.filter(QStringLiteral("run F")).size() >= 2,
                     qPrintable(machine.eventsText()));
            QVERIFY2(after.filter(QStringLiteral("Recovered by")).isEmpty(),
                     qPrintable(machine.eventsText()));
        }
    }

    // A reload that changes the failing check in the repair's verify
    // window: the new check's first run cannot fail it yet ("3 of 4"), and
    // must not pass it either, or the episode would end as recovered by a
    // repair that did nothing. It is pending until its own runs fail it.
    void reloadedCheckIsJudgedOnItsOwnRuns()
    {
        Machine machine;
        machine.withNetworkManager = false;
        QVERIFY2(machine.startBus(), qPrintable(machine.why()));
        ResetGuard::Settings settings = Machine::allSteps(shell("true"));
        settings.recovery = RecoveryLadder::Settings::off();
        settings.recovery.repairVerifyMs = 5000;
        machine.startWithFileCheck(settings, 2, 2, 200);
        QVERIFY2(machine.waitForEvent(QStringLiteral("line Repair command")),
                 qPrintable(machine.eventsText()));
        const int reloaded = machine.events.size();
        machine.monitor->setChecks({machine.fileCheck(3, 4, 200)});
        QVERIFY2(machine.eventOf(QStringLiteral("verdict pending"), reloaded) >= 0,
                 qPrintable(machine.eventsText()));
        QVERIFY2(machine.waitForEvent(QStringLiteral("withheld")),
                 qPrintable(machine.eventsText()));
        QVERIFY2(machine.eventOf(QStringLiteral("Recovered by")) < 0,
                 qPrintable(machine.eventsText()));
        QVERIFY2(machine.events.mid(reloaded).filter(QStringLiteral("run F")).size() >= 3,
                 qPrintable(machine.eventsText()));
    }

    // A run killed while a peripheral's channel is held leaves it held: the
    // next start releases it before anything else.
    void powerCycleCutShortIsReleasedAtTheNextStart()
    {
        Machine machine;
        machine.withNetworkManager = false;
        QVERIFY2(machine.startBus(), qPrintable(machine.why()));
        ResetGuard::Settings settings = Machine::allSteps({});
        settings.recovery.powerCycleHoldMs = 60000;
        settings.recovery.orderlyReboot = false;
        machine.startMonitor(settings);
        QVERIFY2(machine.waitForLine(QStringLiteral("Recovery: ~S3 (channel 3 pulse of 60000 ms)")),
                 qPrintable(machine.why()));
        QTRY_COMPARE_WITH_TIMEOUT(machine.timed.count("~S3"), 1, waitMs);
        machine.monitor.reset(); // killed: no orderly stop
        QCOMPARE(machine.timed.count("~R3"), 0);
        machine.timed.seen.clear();
        machine.startMonitor(settings);
        QTRY_VERIFY_WITH_TIMEOUT(!machine.timed.seen.isEmpty(), waitMs);
        QCOMPARE(machine.timed.seen.first().first, QByteArray("~R3"));
    }

    // A check that passes within a step's window ends the episode there:
    // "Recovered by …", and nothing further is taken.
    void recoveredBy_data()
    {
        QTest::addColumn<QString>("passAfter");
        QTest::addColumn<QString>("recovered");
        QTest::addColumn<QByteArray>("notAtBoard");
        QTest::newRow("repair") << QStringLiteral("Repair command")
                                << QStringLiteral("Recovered by the repair command at ")
                                << QByteArray("~S3");
        QTest::newRow("network reapply")
            << QStringLiteral("Network reapply: reapplied")
            << QStringLiteral("Recovered by network reapply of wlan0 at ") << QByteArray("~S3");
        QTest::newRow("power-cycle")
            << QStringLiteral("Power-cycle: channel 3 released")
            << QStringLiteral("Recovered by power-cycling channel 3 at ") << QByteArray("~W9");
    }

    void recoveredBy()
    {
        QFETCH(QString, passAfter);
        QFETCH(QString, recovered);
        QFETCH(QByteArray, notAtBoard);
        Machine machine;
        QVERIFY2(machine.startBus(), qPrintable(machine.why()));
        ResetGuard::Settings settings = Machine::allSteps(shell("true"));
        settings.recovery.repairVerifyMs = 3000;
        settings.recovery.reapplyVerifyMs = 3000;
        settings.recovery.powerCycleWaitMs = 3000;
        machine.startMonitor(settings);
        QVERIFY2(machine.waitForLine(passAfter), qPrintable(machine.why()));
        QVERIFY(machine.pass());
        QVERIFY2(machine.waitForLine(recovered), qPrintable(machine.why()));
        QTest::qWait(4000); // past the window the check passed in
        QCOMPARE(machine.timed.count(notAtBoard), 0);
        QVERIFY(machine.logind.rebootTimes().isEmpty());
        QCOMPARE(machine.monitor->state()->kind(), LinkState::Kind::Answering);
    }

    // Report-only walks the ladder in words alone: nothing is run, set,
    // reapplied or rebooted, and heartbeats go on throughout.
    void reportOnlyDoesNothing()
    {
        Machine machine;
        QVERIFY2(machine.startBus(), qPrintable(machine.why()));
        const QString runs = machine.scratch.filePath(QStringLiteral("runs"));
        ResetGuard::Settings settings = Machine::allSteps(shell("echo run >> '" + runs + "'"));
        settings.reportOnly = true;
        machine.startMonitor(settings);
        for (const QString &line :
             {QStringLiteral("Report only: would run the repair command /bin/sh"),
              QStringLiteral("Report only: would reapply wlan0"),
              QStringLiteral("Report only: would power-cycle channel 3"),
              QStringLiteral("Report only: would reboot in order"),
              QStringLiteral("Report only: would withhold heartbeats")})
            QVERIFY2(machine.waitForLine(line), qPrintable(line + '\n' + machine.why()));
        QVERIFY(!QFile::exists(runs));
        QCOMPARE(machine.timed.count("~S3"), 0);
        QCOMPARE(machine.timed.count("~W9"), 0);
        QVERIFY(machine.logind.rebootTimes().isEmpty());
        QVERIFY(machine.networkManager.calls().filter(QStringLiteral("Reapply")).isEmpty());
        QVERIFY(machine.networkManager.calls().filter(QStringLiteral("Activate")).isEmpty());
        const int beats = machine.timed.count("~U");
        QTest::qWait(5 * tickMs);
        QVERIFY(machine.timed.count("~U") > beats);
        QVERIFY(!ResetRecord::exists(machine.stateFolder()));
    }

    // Report-only switched off after it rehearsed the whole ladder: the
    // steps are then taken for real, from the first, not skipped.
    void reportOnlyOffStartsTheLadderOver()
    {
        Machine machine;
        machine.withNetworkManager = false;
        QVERIFY2(machine.startBus(), qPrintable(machine.why()));
        const QString runs = machine.scratch.filePath(QStringLiteral("runs"));
        ResetGuard::Settings settings = Machine::allSteps(shell("echo run >> '" + runs + "'"));
        settings.recovery.powerCycleChannel = 0;
        settings.recovery.orderlyReboot = false;
        settings.reportOnly = true;
        machine.startMonitor(settings);
        QVERIFY2(machine.waitForLine(QStringLiteral("Report only: would withhold heartbeats")),
                 qPrintable(machine.why()));
        settings.reportOnly = false;
        machine.monitor->setResetGuardSettings(settings);
        QVERIFY2(machine.waitForLine(QStringLiteral("running the repair command")),
                 qPrintable(machine.why()));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(runs), waitMs);
    }

    // The next start after an orderly reboot: it says so, counts it against
    // the budget, and sends the user's period. With the budget spent by it,
    // a failing check gets the first step alone, and heartbeats go on.
    void nextStartCountsTheReboot()
    {
        Machine machine;
        QVERIFY2(machine.startBus(), qPrintable(machine.why()));
        ResetRecord intent;
        intent.bootId = QStringLiteral("an-earlier-boot");
        intent.uptimeMs = 3 * 3600 * 1000LL;
        intent.since = QDateTime::currentDateTime().addSecs(-600);
        intent.periodMinutes = 9;
        intent.why = QStringLiteral("no answer from 192.0.2.1");
        intent.rebootAsked = true;
        intent.evidence = QStringLiteral("network reapply of wlan0 did not help");
        QVERIFY(intent.save(machine.stateFolder()));

        const QString runs = machine.scratch.filePath(QStringLiteral("runs"));
        ResetGuard::Settings settings = Machine::allSteps(shell("echo run >> '" + runs + "'"));
        settings.resetBudget = 1;
        machine.platform.uptime = 60 * 1000; // the reboot was a few minutes ago
        machine.startMonitor(settings);
        QVERIFY2(machine.waitForLine(
                     QStringLiteral("Tarvelle Monitor rebooted this computer in order at %1: no "
                                    "answer from 192.0.2.1; network reapply of wlan0 did not help")
                         .arg(intent.since.toString(QStringLiteral("HH:mm")))),
                 qPrintable(machine.why()));
        QVERIFY(machine.lineOf(QStringLiteral("The board reset this computer")) < 0);
        QVERIFY(!ResetRecord::exists(machine.stateFolder()));

        QVERIFY2(machine.waitForLine(QStringLiteral("Reset budget spent: 1 reset")),
                 qPrintable(machine.why()));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(runs), waitMs);
        QTest::qWait(2000);
        QCOMPARE(machine.timed.count("~S3"), 0);
        QCOMPARE(machine.timed.count("~W9"), 0);
        QVERIFY(machine.logind.rebootTimes().isEmpty());
        QVERIFY(machine.networkManager.calls().filter(QStringLiteral("Reapply")).isEmpty());
        QCOMPARE(machine.timed.seen.first().first, QByteArray("~W5"));
        const int beats = machine.timed.count("~U");
        QTest::qWait(5 * tickMs);
        QVERIFY(machine.timed.count("~U") > beats);
    }

    // The orderly stop the reboot brings keeps the intent for the next start.
    void orderlyStopKeepsTheIntent()
    {
        Machine machine;
        machine.withNetworkManager = false;
        QVERIFY2(machine.startBus(), qPrintable(machine.why()));
        ResetGuard::Settings settings = Machine::allSteps({});
        settings.recovery.powerCycleChannel = 0;
        settings.recovery.rebootVerifyMs = 60000;
        machine.startMonitor(settings);
        QVERIFY2(QTest::qWaitFor([&] { return !machine.logind.rebootTimes().isEmpty(); }, waitMs),
                 qPrintable(machine.why()));
        QSignalSpy finished(machine.monitor.get(), &Monitor::shutDownFinished);
        machine.monitor->shutDown();
        QVERIFY(finished.wait(waitMs));
        ResetRecord record;
        QVERIFY(ResetRecord::load(machine.stateFolder(), &record));
        QVERIFY(record.rebootAsked);
        QCOMPARE(record.periodMinutes, 9);
        QVERIFY(record.why.startsWith(QStringLiteral("no answer from tcp:127.0.0.1:")));
    }

    // A reboot logind refuses takes its intent back, gives the board the
    // user's period again, and the board's reset follows.
    void rebootRefused()
    {
        Machine machine;
        machine.withNetworkManager = false;
        QVERIFY2(machine.startBus(), qPrintable(machine.why()));
        QVERIFY(machine.logind.refuseReboot(true));
        ResetGuard::Settings settings = Machine::allSteps({});
        settings.recovery.powerCycleChannel = 0;
        machine.startMonitor(settings);
        QVERIFY2(machine.waitForLine(QStringLiteral("the system refused the reboot")),
                 qPrintable(machine.why()));
        const qint64 longest = machine.timed.firstAt("~W9");
        QVERIFY(longest > 0);
        QTRY_VERIFY_WITH_TIMEOUT(machine.timed.firstAt("~W5", longest) > 0, waitMs);
        QTRY_COMPARE_WITH_TIMEOUT(machine.monitor->state()->kind(),
                                  LinkState::Kind::HeartbeatsWithheld, waitMs);
        ResetRecord record;
        QVERIFY(ResetRecord::load(machine.stateFolder(), &record));
        QVERIFY(!record.rebootAsked);
        QCOMPARE(machine.logind.rebootTimes().size(), 1);
    }

    // NetworkManager's answers: reapplied, reactivated where reapply is
    // refused, failed, or not answered in time; never restarted.
    void networkManagerAnswers_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("reapplied")
            << "ok" << true << "reapplied the connection of wlan0" << QStringList{"Reapply"};
        QTest::newRow("reactivated")
            << "refuse-reapply" << true << "reactivated the connection of wlan0 (reapply refused"
            << QStringList{"Reapply", "ActivateConnection"};
        QTest::newRow("refused") << "refuse-all" << false << "NetworkManager refused to reapply"
                                 << QStringList{"Reapply", "ActivateConnection"};
        QTest::newRow("no default route")
            << "no-primary" << false << "no connection carries the default route" << QStringList{};
        QTest::newRow("no answer")
            << "hang" << false << "NetworkManager did not answer within 0.5 s" << QStringList{};
    }

    void networkManagerAnswers()
    {
        QFETCH(QString, mode);
        QFETCH(bool, done);
        QFETCH(QString, text);
        QFETCH(QStringList, calls);
        FakeLogind bus;
        QVERIFY(bus.startBus());
        FakeNetworkManager manager;
        QVERIFY2(manager.start(bus.address(), QStringLiteral("wlan0")), qPrintable(manager.log()));
        QVERIFY(manager.setMode(mode));
        NetworkManagerReapply reapply(bus.clientConnection(QStringLiteral("reapply")));
        QSignalSpy finished(&reapply, &NetworkReapply::finished);
        reapply.start(false, 500);
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.first().at(0).toBool(), done);
        QVERIFY2(finished.first().at(2).toString().startsWith(text),
                 qPrintable(finished.first().at(2).toString()));
        QStringList made;
        for (const QString &call : manager.calls()) {
            const QString what = call.section(QLatin1Char(' '), 1, 1);
            if (what != QLatin1String("Get"))
                made << what;
        }
        QCOMPARE(made, calls);
    }

    // Without NetworkManager on the bus the step fails by name, at once.
    void noNetworkManager()
    {
        FakeLogind bus;
        QVERIFY(bus.startBus());
        NetworkManagerReapply reapply(bus.clientConnection(QStringLiteral("reapply")));
        QSignalSpy finished(&reapply, &NetworkReapply::finished);
        reapply.start(false, 5000);
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.first().at(0).toBool(), false);
        QCOMPARE(finished.first().at(2).toString(), QStringLiteral("NetworkManager does not run"));
    }

    // logind's PrepareForShutdown: the board gets its longest period first,
    // unless switched off; a shutdown called off gives the period back.
    void shutdownGetsTheLongestPeriod_data()
    {
        QTest::addColumn<bool>("on");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }

    void shutdownGetsTheLongestPeriod()
    {
        QFETCH(bool, on);
        Machine machine;
        machine.withNetworkManager = false;
        QVERIFY2(machine.startBus(), qPrintable(machine.why()));
        ResetGuard::Settings settings;
        settings.longestPeriodOnShutdown = on;
        machine.startMonitor(
            settings, new LogindSleepWatcher(machine.logind.clientConnection(QStringLiteral("w"))));
        QVERIFY(machine.pass());
        QTRY_VERIFY_WITH_TIMEOUT(machine.timed.count("~U") > 0, waitMs);
        QTRY_VERIFY_WITH_TIMEOUT(machine.logind.openLocks() == 1, waitMs);
        QVERIFY(machine.logind.emitPrepareForShutdown(true));
        if (!on) {
            QTest::qWait(1000);
            QCOMPARE(machine.timed.count("~W9"), 0);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(machine.timed.count("~W9"), 1, waitMs);
        QVERIFY(machine.lineOf(QStringLiteral("The system is shutting down: the board's period "
                                              "is 9 min")) >= 0);
        const qint64 longest = machine.timed.firstAt("~W9");
        QVERIFY(machine.logind.emitPrepareForShutdown(false));
        QTRY_VERIFY_WITH_TIMEOUT(machine.timed.firstAt("~W5", longest) > 0, waitMs);
    }

    // When heartbeats are first withheld the disks are synced on a thread
    // of their own, and the journal says how long it took.
    void disksSyncedOffTheMonitorsThread()
    {
        Machine machine;
        machine.withNetworkManager = false;
        std::atomic<bool> onMainThread{true};
        std::atomic<int> syncs{0};
        QThread *main = QThread::currentThread();
        machine.platform.sync = [&] {
            onMainThread = QThread::currentThread() == main;
            ++syncs;
            QThread::msleep(400);
        };
        ResetGuard::Settings settings;
        settings.holdOffMinutes = 0;
        machine.startMonitor(settings);
        QVERIFY2(machine.waitForLine(QStringLiteral("Disks synced in 0.")),
                 qPrintable(machine.why()));
        QVERIFY(!onMainThread);
        QTest::qWait(5 * tickMs);
        QCOMPARE(syncs.load(), 1);
    }
};

TARVELLE_CORE_TEST_MAIN(TestRecoveryLadder)
#include "tst_recoveryladder.moc"
