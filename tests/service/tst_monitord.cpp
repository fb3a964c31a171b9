// The real tarvelle-monitord, started as a process against the virtual board
// on a pseudo-terminal, with a notify socket in the service manager's place:
// judged by the board's log, the notify messages, the service's stderr (the
// lines journald would store) and its journal file. The service has no menu,
// so it never pulses a channel: a stop during a pulse cannot happen to it,
// but it releases one that the tray program left set in a journal they share.

#include "coretestmain.h"
#include "e2eprocesses.h"
#include "fakelogind.h"
#include "notifysocket.h"
#include "servicerun.h"
#include "testtimescale.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSerialPort>
#include <QSet>

#include <algorithm>
#include <csignal>
#include <unistd.h>

namespace
{
// The board's own interval, where a test judges the ticks' timing.
constexpr qint64 tickMs = 3000;
// Ticks seen through another process on a busy two-core machine.
constexpr qint64 slackMs = 300;
// Everywhere else a short one: those tests wait for ticks, not for seconds.
constexpr int shortTickMs = 300;
// On top of a few short ticks: a busy machine's delays.
constexpr int busyMs = 2000;
// Start-up of a board and the service on a busy machine, on top of any wait.
constexpr int startupMs = 8000;

const QString heartbeat = QStringLiteral("~U");

QStringList requestTexts(const QVector<BoardEvent> &events)
{
    QStringList texts;
    for (const BoardEvent &event : events)
        texts << event.fields.value(QStringLiteral("req"));
    return texts;
}

// The first gap between heartbeats that is not one tick, give or take slack,
// or an empty text.
QString tickFault(const QVector<BoardEvent> &beats, qint64 tick = tickMs, qint64 slack = slackMs)
{
    for (int i = 1; i < beats.size(); ++i) {
        const qint64 gap = beats.at(i).wallMs - beats.at(i - 1).wallMs;
        if (gap < tick - slack || gap > tick + slack)
            return QStringLiteral("heartbeat %1 came %2 ms after the one before\n").arg(i).arg(gap);
    }
    return QString();
}

// On the short tick a gap is judged only as one tick, not none or two: a
// heartbeat withheld or sent twice, never the scheduler's delay.
QString shortTickFault(const QVector<BoardEvent> &beats)
{
    return tickFault(beats, shortTickMs, scaledWaitMs(shortTickMs / 2));
}

// The board's timer as it says last: 1 paused, 0 running, -1 never said.
int boardPaused(const BoardProcess *board)
{
    const QVector<BoardEvent> states = board->events(QStringLiteral("STATE"));
    for (auto it = states.crbegin(); it != states.crend(); ++it) {
        if (it->fields.contains(QStringLiteral("paused")))
            return it->fields.value(QStringLiteral("paused")).toInt();
    }
    return -1;
}
} // namespace

class TestMonitord : public QObject
{
    Q_OBJECT

private slots:
    void commandLine_data();
    void commandLine();
    void feedsTheBoardAndTellsTheManager_data();
    void feedsTheBoardAndTellsTheManager();
    void terminateStopsInOrder_data();
    void terminateStopsInOrder();
    void reloadAppliesNewSettings();
    void reloadBurstDoesNotPileUp();
    void pingModeWithholdsHeartbeatsWhileHostIsDown();
    void missingPortIsAStateNotAnExit();
    void noPortChosenSendsNothing();
    void pulseLeftSetInASharedJournalIsReleasedFirst_data();
    void pulseLeftSetInASharedJournalIsReleasedFirst();
    void busyPortIsNamedOnce();
    void sleepWatchThatCannotStartIsAWarning_data();
    void sleepWatchThatCannotStartIsAWarning();
    void unusableSettingsAreReported();
    void unusableConfigIsReportedAtStart_data();
    void returningBoardGetsThePeriodFirst_data();
    void returningBoardGetsThePeriodFirst();
    void sleepPauseKeepsTheWatchdogFedAndOutlivesNoRun();
    void stopSaysWhatTheBoardDoes_data();
    void stopSaysWhatTheBoardDoes();
    void unusableConfigIsReportedAtStart();
    void resetByTheBoardIsCountedOnce();
    void heartbeatsGoOnWhileChecksFail_data();
    void heartbeatsGoOnWhileChecksFail();
    void spentBudgetIsRearmedByPassingChecks_data();
    void spentBudgetIsRearmedByPassingChecks();
    void repairThatMendsRunsOnceAndPreventsWithholding();
};

void TestMonitord::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("errorLine"); // on stderr; empty: not judged
    QTest::newRow("version") << QStringList{QStringLiteral("--version")} << true
                             << QStringLiteral("tarvelle-monitord " TARVELLE_VERSION) << QString();
    QTest::newRow("help") << QStringList{QStringLiteral("--help")} << true
                          << QStringLiteral("--config <FILE>") << QString();
    QTest::newRow("help names the interval")
        << QStringList{QStringLiteral("--help")} << true
        << QStringLiteral("--heartbeat-interval <ms>") << QString();
    QTest::newRow("unknown option")
        << QStringList{QStringLiteral("--bogus")} << false << QString() << QString();
    QTest::newRow("config without a file")
        << QStringList{QStringLiteral("--config")} << false << QString() << QString();
    const QString outOfRange =
        QStringLiteral("<3>--heartbeat-interval takes 100 to 3000 milliseconds, not %1");
    for (const char *interval : {"99", "3001", "3s"}) {
        QTest::newRow(qPrintable(QStringLiteral("interval '%1'").arg(QLatin1String(interval))))
            << QStringList{QStringLiteral("--heartbeat-interval"), QLatin1String(interval)} << false
            << QString() << outOfRange.arg(QLatin1String(interval));
    }
}

void TestMonitord::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, succeeds);
    QFETCH(QString, output);
    QFETCH(QString, errorLine);
    ServiceRun run(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(run.isValid());
    QVERIFY(run.start(QStringList{QStringLiteral("--no-config")} + arguments));
    QVERIFY(run.service.waitForExit(5000));
    QCOMPARE(run.service.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.service.exitCode(), succeeds ? 0 : 1);
    QVERIFY(run.service.standardOutput().contains(output));
    if (!errorLine.isEmpty())
        QCOMPARE(run.service.errorLines(), QStringList{errorLine});
    // It answered and left: it read no settings and told no manager anything.
    QVERIFY(run.notifyLines().isEmpty());
}

void TestMonitord::feedsTheBoardAndTellsTheManager_data()
{
    QTest::addColumn<bool>("configFile");
    QTest::addColumn<int>("intervalMs"); // 0: the service's own
    QTest::newRow("--config, as the system unit") << true << 0;
    QTest::newRow("the user's settings, as the user unit, a short interval")
        << false << shortTickMs;
}

// The stored period first, then a heartbeat every 3 s (or every interval
// asked for); the manager hears READY=1, a watchdog ping from every tick and
// each change of the state; stderr carries each change with its priority.
void TestMonitord::feedsTheBoardAndTellsTheManager()
{
    QFETCH(bool, configFile);
    QFETCH(int, intervalMs);
    const qint64 tick = intervalMs > 0 ? intervalMs : tickMs;
    ServiceRun run(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(run.isValid());
    run.heartbeatIntervalMs = intervalMs;
    QVERIFY(run.writeConfig(configFile ? run.portKey() + "Time=7\n" : QByteArray("Time=2\n")));
    // The user's settings name the board too; only one of the two files is read.
    QVERIFY(run.rig.writeSettings(run.rig.settingsText(configFile ? "Time=2\n" : "Time=7\n")));
    BoardProcess *board = run.rig.plugBoard();
    QVERIFY(board);
    QVERIFY(run.start(configFile ? QStringList() : QStringList{QStringLiteral("--no-config")}));

    QVERIFY(
        waitUntil([&] { return board->requests(heartbeat).size() >= 3; }, 3 * tick + startupMs));
    const QVector<BoardEvent> requests = board->requests();
    QCOMPARE(requestTexts(requests).mid(0, 4),
             (QStringList{QStringLiteral("~W7"), heartbeat, heartbeat, heartbeat}));
    const qint64 slack = intervalMs > 0 ? scaledWaitMs(shortTickMs / 2) : slackMs;
    const qint64 firstTick = requests.at(1).wallMs - requests.at(0).wallMs;
    QVERIFY2(qAbs(firstTick - tick) <= slack, qPrintable(QString::number(firstTick)));
    const QString fault = tickFault(board->requests(heartbeat), tick, slack);
    QVERIFY2(fault.isEmpty(), qPrintable(fault + run.report()));

    // The manager: ready, from the main process; a watchdog ping per tick.
    QVERIFY(run.manager.waitForLine("READY=1", 2000) >= 0);
    QCOMPARE(run.manager.messages().first().senderPid, run.service.pid());
    const int beats = board->requests(heartbeat).size();
    QVERIFY(waitUntil([&] { return run.countNotifyLines("WATCHDOG=1") >= beats; }, 2000));
    QVERIFY(run.countNotifyLines("WATCHDOG=1") <= beats + 1);
    const QString link = run.rig.link();
    QVERIFY(run.waitForStatus(QStringLiteral("Board answering on ") + link, 2000));
    const QStringList statuses = run.statusLines();
    QCOMPARE(statuses.first(), QStringLiteral("Waiting for the board's first answer on ") + link);
    // Then the last answer's time, moving on with the answers a second apart.
    for (const QString &status : statuses.mid(1))
        QVERIFY2(status.startsWith(QStringLiteral("Board answering on ") + link),
                 qPrintable(status));
    // Three answers, seconds apart, at the board's own interval.
    if (intervalMs == 0)
        QVERIFY2(statuses.size() >= 3, qPrintable(statuses.join('\n')));
    QCOMPARE(statuses.size(), int(QSet<QString>(statuses.begin(), statuses.end()).size()));

    // stderr: the start, waiting and answering at information, each once (a
    // healthy start warns about nothing); nothing at error.
    const ServiceProcess &service = run.service;
    QCOMPARE(service.countErrorLines(QStringLiteral("<6>Started Tarvelle Monitor")), 1);
    // Only a shortened interval is named.
    QCOMPARE(service.errorLines().filter(QStringLiteral(", a heartbeat every ")).size(),
             intervalMs > 0 ? 1 : 0);
    QCOMPARE(service.countErrorLines(QStringLiteral("<6>Waiting for the board's first answer")), 1);
    QCOMPARE(service.countErrorLines(QStringLiteral("<4>Waiting")), 0);
    QCOMPARE(service.countErrorLines(QStringLiteral("<4>No answer yet")), 0);
    QCOMPARE(service.countErrorLines(QStringLiteral("<6>Board answering on ") + link), 1);
    QVERIFY(service.countErrorLines(QStringLiteral("<3>")) == 0);
    for (const QString &line : service.errorLines())
        QVERIFY2(QRegularExpression(QStringLiteral("^<[0-7]>")).match(line).hasMatch(),
                 qPrintable(line));

    // The journal: in STATE_DIRECTORY's first folder for the system unit.
    const QStringList journal = readLines(run.journalFile());
    QVERIFY(!journal.isEmpty() && journal.first().contains(QStringLiteral("Started Tarvelle")));
    QVERIFY(!QFileInfo::exists(run.rig.path(QStringLiteral("state2"))));
}

void TestMonitord::terminateStopsInOrder_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<QString>("name");
    QTest::newRow("SIGTERM") << int(SIGTERM) << QStringLiteral("SIGTERM");
    QTest::newRow("SIGINT") << int(SIGINT) << QStringLiteral("SIGINT");
}

void TestMonitord::terminateStopsInOrder()
{
    QFETCH(int, signalNumber);
    QFETCH(QString, name);
    ServiceRun run(name);
    QVERIFY(run.isValid());
    run.heartbeatIntervalMs = shortTickMs;
    QVERIFY(run.writeConfig(run.portKey()));
    BoardProcess *board = run.rig.plugBoard();
    QVERIFY(board);
    QVERIFY(run.start());
    QVERIFY(waitUntil([&] { return board->requests(heartbeat).size() >= 2; },
                      2 * shortTickMs + startupMs));
    // Half-way between ticks, or right after one, when a request may still be queued.
    QTest::qWait(signalNumber == SIGTERM ? shortTickMs / 2 : 0);

    QElapsedTimer stopping;
    stopping.start();
    QVERIFY(run.service.sendSignal(signalNumber));
    QVERIFY(run.service.waitForExit(5000));
    QVERIFY2(stopping.elapsed() < 2000, qPrintable(QString::number(stopping.elapsed())));
    QCOMPARE(run.service.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.service.exitCode(), 0);

    QVERIFY(run.countNotifyLines("STOPPING=1") == 1);
    const QStringList journal = readLines(run.journalFile());
    QVERIFY(!journal.isEmpty() &&
            journal.last().contains(QStringLiteral(" Stopped in order {\"kind\":\"stopped\"}")));
    QVERIFY(run.service.countErrorLines(QStringLiteral("<6>Stopping on ") + name) == 1);
    QCOMPARE(run.service.errorLines().last(), QStringLiteral("<6>Stopped in order"));
    // Every request sent was answered: nothing was cut off half-way.
    QTest::qWait(200);
    QVERIFY(board->events(QStringLiteral("TX")).size() == board->requests().size());
}

// SIGHUP: the new period goes out at once (an unusable one replaced and
// reported), a changed port is opened and fed from then on.
void TestMonitord::reloadAppliesNewSettings()
{
    ServiceRun run(QStringLiteral("reload"));
    QVERIFY(run.isValid());
    run.heartbeatIntervalMs = shortTickMs;
    QVERIFY(run.writeConfig(run.portKey() + "Time=5\n"));
    BoardProcess *first = run.rig.plugBoard();
    QVERIFY(first);
    const QString secondLink = run.rig.path(QStringLiteral("second-board"));
    auto *second = new BoardProcess(secondLink, QStringList(), &run.rig);
    QVERIFY2(second->start(), qPrintable(second->log()));
    QVERIFY(run.start());
    QVERIFY(
        waitUntil([&] { return !first->requests(heartbeat).isEmpty(); }, shortTickMs + startupMs));
    QVERIFY(run.manager.waitForLine("READY=1", 2000) >= 0);

    QVERIFY(run.writeConfig("Port=" + secondLink.toUtf8() + "\nTime=12\n"));
    const qint64 reloadedAt = wallClockMs();
    QVERIFY(run.service.sendSignal(SIGHUP));
    QVERIFY2(waitUntil([&] { return second->requests(heartbeat).size() >= 2; },
                       2 * shortTickMs + startupMs),
             qPrintable(second->log()));
    const QVector<BoardEvent> requests = second->requests();
    QCOMPARE(requestTexts(requests).mid(0, 2), (QStringList{QStringLiteral("~W9"), heartbeat}));
    QVERIFY2(requests.first().wallMs - reloadedAt < 1000, qPrintable(second->log()));
    // The old board hears nothing more once the new one is fed.
    for (const BoardEvent &event : first->requests())
        QVERIFY2(event.wallMs <= requests.first().wallMs, qPrintable(first->log()));
    QVERIFY(run.service.isRunning());

    // RELOADING=1, then READY=1 again.
    const QList<QByteArray> lines = run.notifyLines();
    const int reloading = int(lines.indexOf("RELOADING=1"));
    QVERIFY(reloading > 0 && lines.lastIndexOf("READY=1") > reloading);
    QCOMPARE(run.service.countErrorLines(QStringLiteral("<4>Time=12 is not usable; using 9")), 1);
    QVERIFY(run.waitForStatus(QStringLiteral("Board answering on ") + secondLink, 2000));
    QVERIFY(readLines(run.journalFile()).filter(QStringLiteral("9 min")).size() == 1);
}

// A burst of SIGHUPs behind a board that never answers: reloads that come
// while one's period is still queued fold into one more, so the periods do
// not pile up in front of the heartbeat.
void TestMonitord::reloadBurstDoesNotPileUp()
{
    ServiceRun run(QStringLiteral("reload-burst"));
    QVERIFY(run.isValid());
    run.heartbeatIntervalMs = shortTickMs;
    QVERIFY(run.writeConfig(run.portKey() + "Time=5\n"));
    BoardProcess *board = run.rig.plugBoard({QStringLiteral("--silent")});
    QVERIFY(board);
    QVERIFY(run.start());
    QVERIFY(
        waitUntil([&] { return !board->requests(heartbeat).isEmpty(); }, shortTickMs + startupMs));
    QVERIFY(run.manager.waitForLine("READY=1", 2000) >= 0);
    const int periodsBefore = board->requests(QStringLiteral("~W5")).size();

    // Apart enough that the kernel does not merge them into one.
    const qint64 burstStart = wallClockMs();
    for (int i = 0; i < 100; ++i) {
        QVERIFY(run.service.sendSignal(SIGHUP));
        ::usleep(10000);
    }
    const qint64 burstMs = wallClockMs() - burstStart;

    // Two heartbeats after the burst: the first would be seconds late behind
    // a hundred unanswered periods.
    const int beatsBefore = board->requests(heartbeat).size();
    QVERIFY2(waitUntil([&] { return board->requests(heartbeat).size() >= beatsBefore + 2; },
                       3 * shortTickMs + busyMs),
             qPrintable(board->log()));
    QVERIFY(run.service.isRunning());
    const QVector<BoardEvent> beats = board->requests(heartbeat);
    const qint64 gap = beats.at(beatsBefore).wallMs - beats.at(beatsBefore - 1).wallMs;
    QVERIFY2(gap < shortTickMs + 1000,
             qPrintable(QStringLiteral("a heartbeat came %1 ms late\n").arg(gap - shortTickMs)));

    // At most one period in flight at a time, each at least a reply wait
    // long, plus the one owed when the burst ends.
    const int periods = board->requests(QStringLiteral("~W5")).size() - periodsBefore;
    QVERIFY2(
        periods >= 1 && periods <= burstMs / 50 + 3,
        qPrintable(
            QStringLiteral("%1 periods for 100 reloads in %2 ms\n").arg(periods).arg(burstMs)));
}

// While ping gets no answer each tick withholds its heartbeat, and still
// counts as a tick the watchdog hears of; the state says why, at warning.
void TestMonitord::pingModeWithholdsHeartbeatsWhileHostIsDown()
{
    ServiceRun run(QStringLiteral("ping"));
    QVERIFY(run.isValid());
    run.heartbeatIntervalMs = shortTickMs;
    QVERIFY(installPingStub(run.rig, 1));
    QVERIFY(run.writeConfig(run.portKey() +
                            "Ping_mode=true\nPing_mode_Addr=127.0.0.1\nPingTimeOut=200\n"));
    BoardProcess *board = run.rig.plugBoard();
    QVERIFY(board);
    QVERIFY(run.start());

    const QString calls = run.rig.path(QStringLiteral("ping-calls"));
    QVERIFY(waitUntil([&] { return readLines(calls).size() >= 2; }, 2 * shortTickMs + startupMs));
    QCOMPARE(requestTexts(board->requests()), QStringList{QStringLiteral("~W5")});
    QCOMPARE(readLines(calls).last(), QStringLiteral("-c 1 -W 0.2 127.0.0.1"));
    // The reply wait fits in the interval: nothing to say of it.
    QCOMPARE(run.service.countErrorLines(QStringLiteral("<4>PingTimeOut=")), 0);
    const QString withheld = QStringLiteral("Heartbeats withheld: no answer from 127.0.0.1");
    QVERIFY(run.waitForStatus(withheld, 2000));
    QCOMPARE(run.service.countErrorLines(QStringLiteral("<4>") + withheld), 1);
    // A withheld tick is a tick that ran: the watchdog hears of it.
    QVERIFY(waitUntil([&] { return run.countNotifyLines("WATCHDOG=1") >= 2; }, 3000));

    // The host answers: heartbeats from the next tick on.
    QVERIFY(writeFile(run.rig.path(QStringLiteral("ping-exit")), "0"));
    QVERIFY(waitUntil([&] { return board->requests(heartbeat).size() >= 2; },
                      3 * shortTickMs + busyMs));
    QVERIFY(run.waitForStatus(QStringLiteral("Board answering"), 2000));
    QCOMPARE(run.service.countErrorLines(QStringLiteral("<4>") + withheld), 1);
}

// A port that cannot be opened is a state: the service keeps running, says
// so once, tries on every tick, and feeds the board, period first, once it
// is there.
void TestMonitord::missingPortIsAStateNotAnExit()
{
    ServiceRun run(QStringLiteral("missing port"));
    QVERIFY(run.isValid());
    run.heartbeatIntervalMs = shortTickMs;
    QVERIFY(run.writeConfig(run.portKey() + "Time=7\n"));
    QVERIFY(run.start());

    const QString unavailable = QStringLiteral("Port %1 unavailable").arg(run.rig.link());
    QVERIFY(run.waitForStatus(unavailable, startupMs));
    QVERIFY(run.manager.waitForLine("READY=1", 2000) >= 0);
    // Two more ticks fail the same way: no new line.
    const int pings = run.countNotifyLines("WATCHDOG=1");
    QVERIFY(waitUntil([&] { return run.countNotifyLines("WATCHDOG=1") >= pings + 2; },
                      2 * shortTickMs + startupMs));
    QVERIFY(run.service.isRunning());
    QCOMPARE(run.service.countErrorLines(QStringLiteral("<3>") + unavailable), 1);
    QCOMPARE(run.statusLines().filter(unavailable).size(), 1);

    BoardProcess *board = run.rig.plugBoard();
    QVERIFY(board);
    QVERIFY(
        waitUntil([&] { return !board->requests(heartbeat).isEmpty(); }, shortTickMs + startupMs));
    QVERIFY(run.waitForStatus(QStringLiteral("Board answering"), 2000));
    // A board plugged in late runs on its own default until told the period.
    QVERIFY(waitUntil([&] { return !board->requests(QStringLiteral("~W7")).isEmpty(); }, 2000));
}

// No port in the settings, as right after the package is installed: one line
// at information says how to give it one, nothing is written anywhere, and
// each unusable value gets its fallback and one warning.
void TestMonitord::noPortChosenSendsNothing()
{
    ServiceRun run(QStringLiteral("no port"));
    QVERIFY(run.isValid());
    run.heartbeatIntervalMs = shortTickMs;
    QVERIFY(run.writeConfig("Port=\nPingTimeOut=fast\nPing_mode=maybe\n"));
    BoardProcess *board = run.rig.plugBoard();
    QVERIFY(board);
    QVERIFY(run.start());

    QVERIFY(waitUntil([&] { return run.countNotifyLines("WATCHDOG=1") >= 2; },
                      2 * shortTickMs + startupMs));
    QVERIFY(run.service.isRunning());
    const QString advice =
        QStringLiteral("Set Port= in %1, then reload the service").arg(run.configFile());
    QCOMPARE(run.statusLines(), QStringList{QStringLiteral("No port chosen. ") + advice});
    const QStringList started =
        run.service.errorLines().filter(QStringLiteral("<6>Started Tarvelle Monitor"));
    QCOMPARE(started.size(), 1);
    QVERIFY2(started.first().contains(QStringLiteral("without a port: idle, nothing is sent. ") +
                                      advice),
             qPrintable(started.first()));
    QVERIFY2(
        started.first().endsWith(QStringLiteral(", a heartbeat every %1 ms)").arg(shortTickMs)),
        qPrintable(started.first()));
    QCOMPARE(run.service.countErrorLines(QStringLiteral("<3>")), 0);
    QCOMPARE(run.service.errorLines().filter(QStringLiteral("No port chosen")).size(), 0);
    QCOMPARE(run.service.countErrorLines(QStringLiteral(
                 "<4>PingTimeOut=fast is not a whole number; using the default, 200")),
             1);
    QCOMPARE(run.service.countErrorLines(QStringLiteral("<4>Ping_mode=maybe is not a yes/no")), 1);
    QVERIFY(board->requests().isEmpty() && board->events(QStringLiteral("PORT")).isEmpty());

    // Given a port by a reload, it is fed; a reload that would take the port
    // away is refused, at error, and the board stays fed.
    QVERIFY(run.writeConfig(run.portKey()));
    QVERIFY(run.service.sendSignal(SIGHUP));
    QVERIFY(run.waitForStatus(QStringLiteral("Board answering"), shortTickMs + startupMs));
    QVERIFY(run.writeConfig("Port=\n"));
    QVERIFY(run.service.sendSignal(SIGHUP));
    QVERIFY(run.waitForErrorLine(
        QStringLiteral("<3>Reload refused: Port= is empty in ") + run.configFile(), startupMs));
    const int beats = board->requests(heartbeat).size();
    QVERIFY(waitUntil([&] { return board->requests(heartbeat).size() >= beats + 3; },
                      3 * shortTickMs + busyMs));
    QCOMPARE(run.service.errorLines().filter(QStringLiteral("No port chosen")).size(), 0);
}

// The user service keeps its journal where the tray program keeps its own. A
// Power pulse the tray program was killed within is released before the
// period, by a service that has a port at its start or is given one later.
void TestMonitord::pulseLeftSetInASharedJournalIsReleasedFirst_data()
{
    QTest::addColumn<bool>("portAtStart");
    QTest::newRow("port at the start") << true;
    QTest::newRow("port from a reload") << false;
}

void TestMonitord::pulseLeftSetInASharedJournalIsReleasedFirst()
{
    QFETCH(bool, portAtStart);
    ServiceRun run(QStringLiteral("pulse left set"));
    QVERIFY(run.isValid());
    run.heartbeatIntervalMs = shortTickMs;
    // As the tray program wrote it.
    QVERIFY(writeFile(
        run.journalFile(),
        "2026-12-16T03:00:00+01:00 Started Tarvelle Monitor 1.0.0, port /dev/ttyACM0 "
        "{\"kind\":\"started\",\"port\":\"/dev/ttyACM0\",\"version\":\"1.0.0\"}\n"
        "2026-12-16T03:01:00+01:00 Menu: ~S4 (channel 4 pulse of 5000 ms) {\"kind\":\"menu\","
        "\"action\":\"pulse\",\"channel\":4,\"command\":\"~S4 (channel 4 pulse of 5000 ms)\","
        "\"width_ms\":5000}\n"));
    QVERIFY(run.writeConfig(portAtStart ? run.portKey() : QByteArray("Port=\n")));
    BoardProcess *board = run.rig.plugBoard();
    QVERIFY(board);
    QVERIFY(run.start());
    if (!portAtStart) {
        QVERIFY(waitUntil([&] { return run.countNotifyLines("WATCHDOG=1") >= 1; },
                          shortTickMs + startupMs));
        QVERIFY(board->requests().isEmpty());
        QVERIFY(run.writeConfig(run.portKey()));
        QVERIFY(run.service.sendSignal(SIGHUP));
    }
    const QString sentence = QStringLiteral(
        "Channel 4 was left set by the previous run's end during a Power pulse; released");
    QVERIFY(run.waitForErrorLine(QStringLiteral("<4>") + sentence, shortTickMs + startupMs));
    QVERIFY(waitUntil([&] { return board->requests().size() >= 2; }, startupMs));
    QCOMPARE(requestTexts(board->requests().mid(0, 2)),
             QStringList({QStringLiteral("~R4"), QStringLiteral("~W5")}));
    QCOMPARE(run.countJournalLines(sentence), 1);
}

// Another program holds the port: the state names it, once, and the board is
// fed as soon as that program lets go.
void TestMonitord::busyPortIsNamedOnce()
{
    ServiceRun run(QStringLiteral("busy port"));
    QVERIFY(run.isValid());
    run.heartbeatIntervalMs = shortTickMs;
    QVERIFY(run.writeConfig(run.portKey()));
    BoardProcess *board = run.rig.plugBoard();
    QVERIFY(board);
    QSerialPort holder(run.rig.link());
    QVERIFY2(holder.open(QIODevice::ReadWrite), qPrintable(holder.errorString()));
    QVERIFY(run.start());

    const QString busy = QStringLiteral("Port busy: held by %1 (pid %2)")
                             .arg(QCoreApplication::applicationName())
                             .arg(::getpid());
    QVERIFY(run.waitForStatus(busy, startupMs));
    const int pings = run.countNotifyLines("WATCHDOG=1");
    QVERIFY(waitUntil([&] { return run.countNotifyLines("WATCHDOG=1") >= pings + 2; },
                      2 * shortTickMs + startupMs));
    QCOMPARE(run.service.countErrorLines(QStringLiteral("<3>") + busy), 1);
    QVERIFY(board->requests().isEmpty());

    holder.close();
    QVERIFY(
        waitUntil([&] { return !board->requests(heartbeat).isEmpty(); }, shortTickMs + startupMs));
    QVERIFY(run.waitForStatus(QStringLiteral("Board answering"), 2000));
}

// Sleep that cannot be watched leaves the board counting through it: a
// warning in the system journal, once, not only a line in the event journal.
// Where logind grants the lock there is nothing to say.
void TestMonitord::sleepWatchThatCannotStartIsAWarning_data()
{
    QTest::addColumn<bool>("withBus");
    QTest::addColumn<bool>("refuse");
    QTest::addColumn<QString>("warning");
    QTest::newRow("no system bus") << false << false << "Sleep not watched: no system bus";
    QTest::newRow("lock refused") << true << true
                                  << "Sleep not held back: logind gave no inhibitor lock";
    QTest::newRow("lock granted") << true << false << QString();
}

void TestMonitord::sleepWatchThatCannotStartIsAWarning()
{
    QFETCH(bool, withBus);
    QFETCH(bool, refuse);
    QFETCH(QString, warning);

    ServiceRun run(QStringLiteral("sleep watch"));
    QVERIFY(run.isValid());
    run.heartbeatIntervalMs = shortTickMs;
    FakeLogind logind;
    QString address = QStringLiteral("unix:path=") + run.rig.path(QStringLiteral("no-bus"));
    if (withBus) {
        QVERIFY2(logind.start(), qPrintable(logind.log()));
        QVERIFY(logind.refuseInhibit(refuse));
        address = logind.address();
    }
    QVERIFY(run.writeConfig("Port=\n"));
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), address);
    QVERIFY(run.start(QStringList(), environment));
    QVERIFY(run.manager.waitForLine("READY=1", startupMs) >= 0);

    if (warning.isEmpty()) {
        QVERIFY2(waitUntil([&] { return logind.openLocks() == 1; }, startupMs),
                 qPrintable(logind.log()));
        QVERIFY(waitUntil([&] { return run.countNotifyLines("WATCHDOG=1") >= 1; },
                          shortTickMs + startupMs));
        QCOMPARE(run.service.countErrorLines(QStringLiteral("<4>Sleep")), 0);
        return;
    }
    QVERIFY(run.waitForErrorLine(QStringLiteral("<4>") + warning, startupMs));
    QVERIFY(waitUntil([&] { return run.countNotifyLines("WATCHDOG=1") >= 2; },
                      2 * shortTickMs + startupMs));
    QCOMPARE(run.service.countErrorLines(QStringLiteral("<4>Sleep")), 1);
}

namespace
{
const QByteArray failingPing = "Ping_mode=true\nPing_mode_Addr=127.0.0.1\nPingTimeOut=200\n";
const QString withheldLine = QStringLiteral("Heartbeats withheld: no answer from 127.0.0.1");

// A ledger of one reset that ended boot "boot-0", dated at by the wall clock.
QByteArray ledgerOfOneReset(const QDateTime &at)
{
    return "{\"boots\":[{\"boot_id\":\"boot-0\",\"uptime_ms\":5000}],"
           "\"resets\":[{\"boot_id\":\"boot-0\",\"uptime_ms\":5000,\"at\":\"" +
           at.toString(Qt::ISODate).toUtf8() + "\",\"uncertain\":false}]}";
}
} // namespace

// Killed while withholding, the service leaves its record; the next start in
// another boot counts it as the board's reset, once. An orderly stop while
// withholding leaves nothing to count.
void TestMonitord::resetByTheBoardIsCountedOnce()
{
    ServiceRun run(QStringLiteral("counted"));
    QVERIFY(run.isValid());
    run.heartbeatIntervalMs = shortTickMs;
    QVERIFY(installPingStub(run.rig, 1));
    QVERIFY(run.writeConfig(run.portKey() + failingPing + "Hold_off_min=0\n"));
    QVERIFY(run.rig.plugBoard());
    QVERIFY(run.setBoot("boot-a", 3600));
    QVERIFY(run.start());
    QVERIFY(run.waitForStatus(withheldLine, 2 * shortTickMs + startupMs));
    const QString record = run.stateDirectory() + QStringLiteral("/withholding.json");
    QVERIFY(QFile::exists(record));

    QVERIFY(run.service.sendSignal(SIGKILL));
    QVERIFY(run.service.waitForExit(5000));
    // The board reset the computer: a new boot, 10 min up (past the period).
    QVERIFY(run.setBoot("boot-b", 600));
    QVERIFY(writeFile(run.rig.path(QStringLiteral("ping-exit")), "0"));
    QVERIFY(run.start());
    // Restarted at once by the wall clock, sooner than the period allows: a
    // reset marked uncertain, which counts all the same.
    const QString found = QStringLiteral("<4>The board may have reset this computer at about ");
    QVERIFY(run.waitForErrorLine(found, startupMs));
    QVERIFY(run.waitForStatus(QStringLiteral("Board answering"), 2 * shortTickMs + startupMs));
    QVERIFY(run.statusLines().last().contains(QStringLiteral("1 reset counted")));
    QCOMPARE(run.countJournalLines(QStringLiteral("event=board-reset certainty=uncertain")), 1);
    QCOMPARE(run.countJournalLines(QStringLiteral("previous_boot=boot-a")), 1);
    QVERIFY(!QFile::exists(record));

    // Withholding again, then stopped in order: the record goes with it.
    QVERIFY(writeFile(run.rig.path(QStringLiteral("ping-exit")), "1"));
    QVERIFY(run.waitForStatus(withheldLine, 2 * shortTickMs + busyMs));
    QVERIFY(QFile::exists(record));
    run.service.stop();
    QCOMPARE(run.service.exitCode(), 0);
    QVERIFY(!QFile::exists(record));
    QVERIFY(run.setBoot("boot-c", 600));
    QVERIFY(run.start());
    QVERIFY(run.waitForStatus(withheldLine, 2 * shortTickMs + startupMs));
    QCOMPARE(run.service.countErrorLines(found), 1);
    QCOMPARE(run.countJournalLines(QStringLiteral("event=board-reset")), 1);
    QVERIFY(run.statusLines().last().contains(QStringLiteral("1 reset counted")));
}

// While checks fail, the hold-off after boot, a spent budget, report-only
// and a repair that mends keep the heartbeats coming every tick, and say why.
void TestMonitord::heartbeatsGoOnWhileChecksFail_data()
{
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<int>("uptimeSeconds");
    QTest::addColumn<QByteArray>("ledger");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("journaled");

    const QDateTime now = QDateTime::currentDateTime();
    QTest::newRow("hold-off after boot")
        << QByteArray("Hold_off_min=5\n") << 60 << QByteArray()
        << QStringLiteral("Checks count from ")
        << QStringLiteral("Checks fail during the hold-off after boot");
    QTest::newRow("report only") << QByteArray("Hold_off_min=0\nReport_only=true\n") << 3600
                                 << QByteArray() << QStringLiteral("Report only: would withhold")
                                 << QStringLiteral("Report only: would withhold heartbeats: no "
                                                   "answer from 127.0.0.1");
    // The reset's date says nothing of its age: a clock set back (the
    // reset seemingly tomorrow) or forward (two days ago) frees nothing.
    QTest::newRow("budget spent, clock set back")
        << QByteArray("Hold_off_min=0\nReset_budget=1\n") << 600 << ledgerOfOneReset(now.addDays(1))
        << QStringLiteral("Reset budget spent: 1 reset")
        << QStringLiteral("Reset budget spent: 1 reset");
    QTest::newRow("budget spent, clock set forward")
        << QByteArray("Hold_off_min=0\nReset_budget=1\n") << 600
        << ledgerOfOneReset(now.addDays(-2)) << QStringLiteral("Reset budget spent: 1 reset")
        << QStringLiteral("Reset budget spent: 1 reset");
}

void TestMonitord::heartbeatsGoOnWhileChecksFail()
{
    QFETCH(QByteArray, keys);
    QFETCH(int, uptimeSeconds);
    QFETCH(QByteArray, ledger);
    QFETCH(QString, notice);
    QFETCH(QString, journaled);

    ServiceRun run(QStringLiteral("going-on"));
    QVERIFY(run.isValid());
    run.heartbeatIntervalMs = shortTickMs;
    QVERIFY(installPingStub(run.rig, 1));
    QVERIFY(run.writeConfig(run.portKey() + failingPing + keys));
    if (!ledger.isEmpty())
        QVERIFY(writeFile(run.stateDirectory() + QStringLiteral("/resets.json"), ledger));
    BoardProcess *board = run.rig.plugBoard();
    QVERIFY(board);
    QVERIFY(run.setBoot("boot-1", uptimeSeconds));
    QVERIFY(run.start());

    QVERIFY(waitUntil([&] { return board->requests(heartbeat).size() >= 4; },
                      5 * shortTickMs + startupMs));
    QCOMPARE(shortTickFault(board->requests(heartbeat)), QString());
    const QString status = run.statusLines().last();
    QVERIFY2(status.startsWith(QStringLiteral("Board answering")) && status.contains(notice),
             qPrintable(status));
    QVERIFY(run.service.countErrorLines(QStringLiteral("<4>Board answering")) >= 1);
    QCOMPARE(run.service.countErrorLines(QStringLiteral("<4>") + withheldLine), 0);
    QVERIFY(run.countJournalLines(journaled) >= 1);
    QVERIFY(!QFile::exists(run.stateDirectory() + QStringLiteral("/withholding.json")));
}

// A spent budget comes back after passing checks (measured in uptime), and
// a failing check withholds again; the hold-off's end likewise.
void TestMonitord::spentBudgetIsRearmedByPassingChecks_data()
{
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<QByteArray>("ledger");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("journaled");

    QTest::newRow("budget re-armed")
        << QByteArray("Hold_off_min=0\nReset_budget=1\nRearm_after_min=1\n")
        << ledgerOfOneReset(QDateTime::currentDateTime())
        << QStringLiteral("Reset budget spent: 1 reset")
        << QStringLiteral("Reset budget re-armed after ");
    QTest::newRow("hold-off over") << QByteArray("Hold_off_min=11\n") << QByteArray()
                                   << QStringLiteral("Checks count from ") << QString();
}

void TestMonitord::spentBudgetIsRearmedByPassingChecks()
{
    QFETCH(QByteArray, keys);
    QFETCH(QByteArray, ledger);
    QFETCH(QString, notice);
    QFETCH(QString, journaled);

    ServiceRun run(QStringLiteral("rearmed"));
    QVERIFY(run.isValid());
    run.heartbeatIntervalMs = shortTickMs;
    QVERIFY(installPingStub(run.rig, 1));
    QVERIFY(run.writeConfig(run.portKey() + failingPing + keys));
    if (!ledger.isEmpty())
        QVERIFY(writeFile(run.stateDirectory() + QStringLiteral("/resets.json"), ledger));
    QVERIFY(run.rig.plugBoard());
    QVERIFY(run.setBoot("boot-1", 600));
    QVERIFY(run.start());
    QVERIFY(waitUntil(
        [&] {
            const QStringList statuses = run.statusLines();
            return !statuses.isEmpty() && statuses.last().contains(notice);
        },
        2 * shortTickMs + startupMs));

    // Checks pass for a while of uptime (the wall clock does not count).
    const QString calls = run.rig.path(QStringLiteral("ping-calls"));
    const int callsBefore = readLines(calls).size();
    QVERIFY(writeFile(run.rig.path(QStringLiteral("ping-exit")), "0"));
    QVERIFY(waitUntil([&] { return readLines(calls).size() >= callsBefore + 2; },
                      3 * shortTickMs + busyMs));
    // A passing check's verdict is in, at the uptime before: the notice
    // stays, without the failure.
    QVERIFY(waitUntil(
        [&] {
            const QStringList statuses = run.statusLines();
            return statuses.last().contains(notice) &&
                   !statuses.last().contains(QStringLiteral("no answer from"));
        },
        2 * shortTickMs + busyMs));
    QVERIFY(run.setUptime(700));
    if (!journaled.isEmpty())
        QVERIFY(waitUntil([&] { return run.countJournalLines(journaled) == 1; },
                          2 * shortTickMs + busyMs));

    QVERIFY(writeFile(run.rig.path(QStringLiteral("ping-exit")), "1"));
    QVERIFY(run.waitForStatus(withheldLine, 2 * shortTickMs + busyMs));
    QVERIFY(QFile::exists(run.stateDirectory() + QStringLiteral("/withholding.json")));
}

// The repair command runs once when checks start failing, with no shell;
// checks that pass once it has ended mean heartbeats were never withheld.
void TestMonitord::repairThatMendsRunsOnceAndPreventsWithholding()
{
    ServiceRun run(QStringLiteral("repair"));
    QVERIFY(run.isValid());
    run.heartbeatIntervalMs = shortTickMs;
    QVERIFY(installPingStub(run.rig, 1));
    const QString repair = run.rig.path(QStringLiteral("bin/repair"));
    const QString script =
        QStringLiteral("#!/bin/sh\necho \"$*\" >> '%1'\necho 0 > '%2'\necho network restarted\n")
            .arg(run.rig.path(QStringLiteral("repair-calls")),
                 run.rig.path(QStringLiteral("ping-exit")));
    QVERIFY(writeFile(repair, script.toUtf8()));
    QVERIFY(QFile::setPermissions(repair, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    QVERIFY(run.writeConfig(run.portKey() + failingPing + "Hold_off_min=0\nRepair_command=" +
                            repair.toUtf8() + ", eth0, $(true)\nRepair_timeout_s=20\n"));
    BoardProcess *board = run.rig.plugBoard();
    QVERIFY(board);
    QVERIFY(run.start());

    QVERIFY(waitUntil([&] { return board->requests(heartbeat).size() >= 5; },
                      6 * shortTickMs + startupMs));
    QCOMPARE(shortTickFault(board->requests(heartbeat)), QString());
    QCOMPARE(readLines(run.rig.path(QStringLiteral("repair-calls"))),
             QStringList{QStringLiteral("eth0 $(true)")});
    QCOMPARE(run.service.countErrorLines(QStringLiteral("<4>") + withheldLine), 0);
    QVERIFY(run.countJournalLines(QStringLiteral("exited with 0")) == 1);
    QVERIFY(run.countJournalLines(QStringLiteral("network restarted")) == 1);
    QVERIFY(run.waitForStatus(QStringLiteral("Board answering"), 2 * shortTickMs + busyMs));
}

// A typo in the period gives the default period, not the shortest; ping mode
// without a usable target, or with a reply wait no shorter than the interval,
// is said at start and at every reload; a control character in a value
// cannot cut a line in two.
void TestMonitord::unusableSettingsAreReported()
{
    ServiceRun run(QStringLiteral("unusable settings"));
    QVERIFY(run.isValid());
    // As long as the default reply wait.
    run.heartbeatIntervalMs = 200;
    QVERIFY(run.writeConfig(run.portKey() + "Time=3,4\nPing_mode=true\nPing_mode_Addr=-f\n"
                                            "Ping_mode_Rule=\"a\\0b\x01\x1b[2Jc\"\n"));
    BoardProcess *board = run.rig.plugBoard();
    QVERIFY(board);
    QVERIFY(run.start());
    QVERIFY(run.manager.waitForLine("READY=1", startupMs) >= 0);
    QVERIFY(waitUntil([&] { return !board->requests().isEmpty(); }, startupMs));
    QCOMPARE(requestTexts(board->requests()).first(), QStringLiteral("~W5"));

    const QString noTarget = QStringLiteral("<4>Ping mode is on, but Ping_mode_Addr=-f names "
                                            "no usable target: no heartbeat is sent");
    const QString slowReply =
        QStringLiteral("<4>PingTimeOut=200 is not shorter than the heartbeat interval of 200 ms: "
                       "a reply that takes longer than the interval counts as none");
    QCOMPARE(run.service.countErrorLines(
                 QStringLiteral("<4>Time=3,4 is not a whole number; using the default, 5")),
             1);
    QCOMPARE(run.service.countErrorLines(noTarget), 1);
    QCOMPARE(run.service.countErrorLines(slowReply), 1);
    QCOMPARE(run.service.countErrorLines(
                 QStringLiteral("<4>Ping_mode_Rule=a b  [2Jc is not any or all; using any")),
             1);
    // Every line of stderr carries its priority: nothing was cut off.
    for (const QString &line : run.service.errorLines())
        QVERIFY2(line.size() > 3 && line.at(0) == QLatin1Char('<') && line.at(2) == '>',
                 qPrintable(line));

    QVERIFY(run.service.sendSignal(SIGHUP));
    QVERIFY(run.waitForErrorLine(QStringLiteral("<6>Settings reloaded"), startupMs));
    QCOMPARE(run.service.countErrorLines(noTarget), 2);
    QCOMPARE(run.service.countErrorLines(slowReply), 2);
}

void TestMonitord::unusableConfigIsReportedAtStart_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("problem"); // %1: the file
    QTest::newRow("a folder") << "folder"
                              << "<4>%1 is a folder, not a settings file; the defaults apply";
    QTest::newRow("a binary file") << "binary"
                                   << "<4>%1 is not in INI form; what could be read applies";
}

// Said once at start, before anything is sent, not only after a reload.
void TestMonitord::unusableConfigIsReportedAtStart()
{
    QFETCH(QString, kind);
    QFETCH(QString, problem);
    ServiceRun run(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(run.isValid());
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(run.configFile()));
    } else {
        QFile file(run.configFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("\x7f"
                              "ELF\x02\x01\x01\0\0\0\0\n[\n",
                              14));
    }
    QVERIFY(run.start());
    QVERIFY(run.manager.waitForLine("READY=1", startupMs) >= 0);
    QCOMPARE(run.service.countErrorLines(problem.arg(run.configFile())), 1);

    // Mended: a reload says nothing more of it.
    QVERIFY(QDir(run.configFile()).removeRecursively() || QFile::remove(run.configFile()));
    QVERIFY(run.writeConfig("Time=3\n"));
    QVERIFY(run.service.sendSignal(SIGHUP));
    QVERIFY(run.waitForErrorLine(QStringLiteral("<6>Settings reloaded"), startupMs));
    QCOMPARE(run.service.countErrorLines(problem.arg(run.configFile())), 1);
    const QStringList about = run.service.errorLines().filter(QRegularExpression(
        QStringLiteral("^<4>.*") + QRegularExpression::escape(run.configFile())));
    QVERIFY2(about.size() == 1, qPrintable(run.report()));
}

void TestMonitord::returningBoardGetsThePeriodFirst_data()
{
    QTest::addColumn<int>("gapMs");
    QTest::newRow("another board at once") << 0;
    QTest::newRow("back within a tick") << shortTickMs / 2;
    QTest::newRow("back after a few ticks") << 4 * shortTickMs;
}

// However short the gap, what answers behind the port may be another board,
// or the same one restarted on its own default: the period goes first.
void TestMonitord::returningBoardGetsThePeriodFirst()
{
    QFETCH(int, gapMs);
    ServiceRun run(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(run.isValid());
    run.heartbeatIntervalMs = shortTickMs;
    QVERIFY(run.writeConfig(run.portKey() + "Time=4\n"));
    BoardProcess *first = run.rig.plugBoard();
    QVERIFY(first);
    QVERIFY(run.start());
    QVERIFY(waitUntil([&] { return first->requests(heartbeat).size() >= 2; },
                      2 * shortTickMs + startupMs));

    first->stop();
    QTest::qWait(gapMs);
    BoardProcess *second = run.rig.plugBoard();
    QVERIFY(second);
    QVERIFY2(waitUntil([&] { return second->requests(heartbeat).size() >= 2; },
                       4 * shortTickMs + startupMs),
             qPrintable(second->log() + run.report()));
    const QStringList requests = requestTexts(second->requests());
    QCOMPARE(requests.first(), QStringLiteral("~W4"));
    // Once, not at every heartbeat.
    QCOMPARE(requests.count(QStringLiteral("~W4")), 1);
}

// A sleep that stays prepared: the manager's watchdog still hears from the
// service. Killed meanwhile, the service leaves the board paused; the next
// start resumes it before anything else.
void TestMonitord::sleepPauseKeepsTheWatchdogFedAndOutlivesNoRun()
{
    ServiceRun run(QStringLiteral("sleep pause"));
    QVERIFY(run.isValid());
    run.heartbeatIntervalMs = shortTickMs;
    FakeLogind logind;
    QVERIFY2(logind.start(), qPrintable(logind.log()));
    QVERIFY(run.writeConfig(run.portKey()));
    BoardProcess *board = run.rig.plugBoard();
    QVERIFY(board);
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), logind.address());
    QVERIFY(run.start(QStringList(), environment));
    QVERIFY(waitUntil([&] { return logind.openLocks() == 1; }, startupMs));
    QVERIFY(waitUntil([&] { return !board->requests(heartbeat).isEmpty(); }, startupMs));

    QVERIFY(logind.emitPrepareForSleep(true));
    QVERIFY(
        waitUntil([&] { return !board->requests(QStringLiteral("~P1")).isEmpty(); }, startupMs));
    QVERIFY(run.waitForStatus(QStringLiteral("Board timer paused"), busyMs));
    const int before = run.countNotifyLines("WATCHDOG=1");
    QVERIFY2(waitUntil([&] { return run.countNotifyLines("WATCHDOG=1") >= before + 4; },
                       4 * shortTickMs + busyMs),
             qPrintable(run.report()));
    const int beats = board->requests(heartbeat).size();

    // Killed as the service manager's watchdog would, still paused.
    QVERIFY(run.service.sendSignal(SIGKILL));
    QVERIFY(run.service.waitForExit(5000));
    QVERIFY(board->requests(heartbeat).size() == beats);
    QVERIFY(run.start(QStringList(), environment));
    QVERIFY2(waitUntil([&] { return board->requests(heartbeat).size() > beats; }, startupMs),
             qPrintable(board->log()));
    const QStringList all = requestTexts(board->requests());
    const int resumed = int(all.lastIndexOf(QStringLiteral("~P0")));
    const int paused = int(all.lastIndexOf(QStringLiteral("~P1")));
    QVERIFY2(resumed > paused, qPrintable(board->log()));
    QVERIFY2(resumed < int(all.lastIndexOf(heartbeat)), qPrintable(board->log()));
    QVERIFY(waitUntil([&] { return boardPaused(board) == 0; }, busyMs));
    QVERIFY(run.waitForStatus(QStringLiteral("Board answering"), busyMs));
    QCOMPARE(run.countJournalLines(QStringLiteral("Board timer resumed: the previous run left it "
                                                  "paused (computer sleeping)")),
             1);
}

void TestMonitord::stopSaysWhatTheBoardDoes_data()
{
    QTest::addColumn<QByteArray>("setting");
    QTest::addColumn<bool>("pause");
    QTest::newRow("pause") << QByteArray("Stop_action=pause\n") << true;
    QTest::newRow("count") << QByteArray("Stop_action=count\n") << false;
    QTest::newRow("count, the default") << QByteArray() << false;
}

// An orderly stop says at warning what the board will do and when; with
// pause, the board's timer is paused before the port closes, and the next
// start resumes it.
void TestMonitord::stopSaysWhatTheBoardDoes()
{
    QFETCH(QByteArray, setting);
    QFETCH(bool, pause);
    ServiceRun run(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(run.isValid());
    run.heartbeatIntervalMs = shortTickMs;
    QVERIFY(run.writeConfig(run.portKey() + "Time=4\n" + setting));
    BoardProcess *board = run.rig.plugBoard();
    QVERIFY(board);
    QVERIFY(run.start());
    QVERIFY(waitUntil([&] { return board->requests(heartbeat).size() >= 2; },
                      2 * shortTickMs + startupMs));
    const QDateTime lastBeat = QDateTime::currentDateTime();
    QVERIFY(run.service.sendSignal(SIGTERM));
    QVERIFY(run.service.waitForExit(5000));
    QCOMPARE(run.service.exitCode(), 0);

    // Sleep is not watched here: no system bus.
    const QStringList warnings = run.service.errorLines().filter(
        QRegularExpression(QStringLiteral("^<4>(?!Sleep not watched)")));
    QCOMPARE(warnings.size(), 1);
    // The board's log of what came before the port closed.
    QVERIFY(waitUntil([&] { return boardPaused(board) == (pause ? 1 : -1); }, busyMs) || !pause);
    QTest::qWait(100);
    const QStringList requests = requestTexts(board->requests());
    if (pause) {
        QCOMPARE(warnings.first(), QStringLiteral("<4>The board's timer is paused: the board will "
                                                  "not reset this computer until the service "
                                                  "starts again and resumes it"));
        QCOMPARE(requests.last(), QStringLiteral("~P1"));
    } else {
        // Either minute the last heartbeat may fall in, give or take one.
        QStringList expected;
        for (int s : {-60, 0, 60})
            expected << QStringLiteral("<4>The board will reset this computer at %1 unless "
                                       "heartbeats resume")
                            .arg(lastBeat.addSecs(4 * 60 + s).toString(QStringLiteral("HH:mm")));
        QVERIFY2(expected.contains(warnings.first()), qPrintable(warnings.first()));
        QVERIFY(!requests.contains(QStringLiteral("~P1")));
    }
    QCOMPARE(run.countJournalLines(warnings.first().mid(3)), 1);

    QVERIFY(run.start());
    QVERIFY(waitUntil([&] { return board->requests().size() > requests.size() + 1; }, startupMs));
    const QStringList next = requestTexts(board->requests()).mid(requests.size());
    QCOMPARE(next.first(), pause ? QStringLiteral("~P0") : QStringLiteral("~W4"));
    QVERIFY(waitUntil([&] { return boardPaused(board) != 1; }, busyMs));
}

TARVELLE_CORE_TEST_MAIN(TestMonitord)
#include "tst_monitord.moc"
