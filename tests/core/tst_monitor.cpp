#include "core/exports/metricscollector.h"
#include "core/journal/eventjournal.h"
#include "core/monitor.h"
#include "core/resetguard/resetrecord.h"
#include "coretestmain.h"
#include "monitoraccess.h"
#include "ptyboard.h"
#include "testplatform.h"

#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

namespace
{
// A monitor on a board played on a pseudo-terminal, with its own journal and
// no sleep watching (no system bus here).
struct Fed {
    static Monitor::Options ticking(int tickMs)
    {
        Monitor::Options options;
        options.tickMs = tickMs;
        return options;
    }

    explicit Fed(PtyBoard &board, int tickMs = Heartbeat::intervalMs)
        : monitor(platform, ticking(tickMs), new EventJournal(dir.path()))
    {
        monitor.setSleepWatcher(nullptr);
        monitor.setPort(board.portName());
    }
    QStringList journal() const { return monitor.journal()->lastLines(100); }

    QTemporaryDir dir;
    TestPlatform platform;
    Monitor monitor;
};

// The marker request: channel 9 is no channel of the board's. Once it has
// reached the board, everything sent before it has been performed.
QList<QByteArray> untilMarker(Monitor &monitor, PtyBoard &board)
{
    MonitorAccess::link(monitor)->send(BoardRequest::set(9));
    if (!QTest::qWaitFor([&] { return board.requestBytes().contains("~S9"); }, 5000))
        return {"<marker never arrived>"};
    QList<QByteArray> got = board.requestBytes();
    got.removeAll("~S9");
    board.clear();
    return got;
}

bool appendRaw(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::Append) && file.write(bytes) == bytes.size();
}

QStringList messages(const QStringList &lines)
{
    QStringList texts;
    // The text between the timestamp and the record for programs.
    for (const QString &line : lines) {
        const QString message = line.section(QLatin1Char(' '), 1);
        texts << message.left(message.lastIndexOf(QStringLiteral(" {\"kind\":")));
    }
    return texts;
}
} // namespace

// The monitor without a window: what the service runs, through the
// interface both programs use.
class TestMonitor : public QObject
{
    Q_OBJECT

private slots:
    void startSendsPeriodThenTicks()
    {
        PtyBoard board;
        QVERIFY(board.isValid());
        // The interval is the one passed in: a tick is never early, and the
        // next one follows.
        const int tickMs = 200;
        Fed fed(board, tickMs);
        fed.monitor.setPeriod(7);
        fed.monitor.start();

        QTRY_COMPARE_WITH_TIMEOUT(board.requestBytes().value(0), QByteArray("~W7"), 2000);
        QTRY_VERIFY_WITH_TIMEOUT(board.requestBytes().count("~U") >= 2, 5000);
        const auto requests = board.requests();
        QCOMPARE(requests.at(1).bytes, QByteArray("~U"));
        const qint64 firstTick = requests.at(1).atMs - requests.at(0).atMs;
        QVERIFY2(firstTick > tickMs - 50 && firstTick < tickMs + 1500,
                 qPrintable(QString::number(firstTick)));
        QVERIFY(fed.monitor.isHeartbeatRunning());
        QCOMPARE(
            messages(fed.journal()).filter(QRegularExpression(QStringLiteral("^Started "))).size(),
            1);
    }

    // The journal's "last heartbeat written at" is when the bytes left, not
    // when the heartbeat was handed to the worker: one for a port that never
    // opens was never written at all.
    void lastHeartbeatIsTheLastOneWritten()
    {
        QTemporaryDir dir;
        Monitor monitor(platform, new EventJournal(dir.path()));
        monitor.setPort(dir.filePath(QStringLiteral("gone")));
        QSignalSpy ended(&monitor, &Monitor::requestEnded);
        monitor.tick();
        QVERIFY(ended.wait(5000));
        QVERIFY(!monitor.state()->lastHeartbeat().isValid());

        PtyBoard board;
        QVERIFY(board.isValid());
        monitor.setPort(board.portName());
        QSignalSpy written(MonitorAccess::heartbeat(monitor), &Heartbeat::heartbeatWritten);
        const QDateTime handedOver = QDateTime::currentDateTime();
        monitor.tick();
        QVERIFY(written.wait(5000));
        QVERIFY(monitor.state()->lastHeartbeat().isValid());
        QVERIFY(monitor.state()->lastHeartbeat() >= handedOver);
    }

    // The metrics count what reached a board: nothing with no port chosen or
    // with a port that never opens, however long the ticks go on.
    void metricsCountOnlyHeartbeatsWritten()
    {
        QTemporaryDir dir;
        Monitor monitor(platform, new EventJournal(dir.path()));
        const ExportSnapshot &metrics = monitor.metrics()->snapshot();
        monitor.setPort(QString());
        for (int i = 0; i < 3; ++i)
            monitor.tick();
        monitor.setPort(dir.filePath(QStringLiteral("gone")));
        QSignalSpy ended(&monitor, &Monitor::requestEnded);
        monitor.tick();
        QVERIFY(ended.wait(5000));
        QCOMPARE(metrics.heartbeats, quint64(0));
        QVERIFY(!metrics.lastHeartbeat.isValid());

        PtyBoard board;
        QVERIFY(board.isValid());
        monitor.setPort(board.portName());
        QSignalSpy written(MonitorAccess::heartbeat(monitor), &Heartbeat::heartbeatWritten);
        monitor.tick();
        QVERIFY(written.wait(5000));
        QCOMPARE(metrics.heartbeats, quint64(1));
        QVERIFY(metrics.lastHeartbeat.isValid());
    }

    // Before start() a period is only held; after it, a change is journaled.
    void periodIsHeldThenJournaled()
    {
        PtyBoard board;
        Fed fed(board);
        fed.monitor.setPeriod(3);
        QVERIFY(fed.journal().filter(QStringLiteral("Period")).isEmpty());
        QVERIFY(fed.monitor.sendPeriod() > 0);
        QTRY_COMPARE_WITH_TIMEOUT(board.requestBytes(), QList<QByteArray>{"~W3"}, 2000);
        fed.monitor.start();
        fed.monitor.setPeriod(4);
        fed.monitor.setPeriod(4);
        QCOMPARE(messages(fed.journal()).filter(QStringLiteral("Period")),
                 QStringList{"Period set to 4 min"});
        QCOMPARE(fed.monitor.period(), 4);
    }

    // Ping mode with an address that is never handed to ping withholds the
    // tick's heartbeat, and says why.
    void pingModeWithholds()
    {
        PtyBoard board;
        Fed fed(board);
        fed.monitor.setPingSetup({true, QStringLiteral("-f"), 200});
        QSignalSpy withheld(MonitorAccess::heartbeat(fed.monitor), &Heartbeat::heartbeatWithheld);
        QSignalSpy ticked(&fed.monitor, &Monitor::ticked);
        fed.monitor.tick();
        QTRY_COMPARE_WITH_TIMEOUT(withheld.count(), 1, 2000);
        QCOMPARE(withheld.at(0).at(0).toString(), QStringLiteral("refused -f"));
        QCOMPARE(ticked.count(), 1);
        QCOMPARE(untilMarker(fed.monitor, board), QList<QByteArray>{});
    }

    // Ping mode with no target yet (ticked before an address was typed) has
    // nothing that could fail: the board is fed, and the state says that
    // nothing is checked.
    void pingModeWithoutTargetFeeds_data()
    {
        QTest::addColumn<QString>("targets");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks and commas") << QStringLiteral(" , ,");
    }

    void pingModeWithoutTargetFeeds()
    {
        QFETCH(QString, targets);
        PtyBoard board;
        Fed fed(board);
        fed.monitor.setPingSetup({true, targets, 200});
        QSignalSpy withheld(MonitorAccess::heartbeat(fed.monitor), &Heartbeat::heartbeatWithheld);
        fed.monitor.tick();
        QCOMPARE(untilMarker(fed.monitor, board), QList<QByteArray>{"~U"});
        QCOMPARE(withheld.count(), 0);
        QVERIFY2(fed.monitor.state()->text().contains(QStringLiteral("no target")),
                 qPrintable(fed.monitor.state()->text()));
        QCOMPARE(fed.monitor.state()->level(), LinkState::Level::Protected);

        // An address typed in: checked from the next tick on, and the note goes.
        fed.monitor.setPingSetup({true, QStringLiteral("-f"), 200});
        QVERIFY(!fed.monitor.state()->text().contains(QStringLiteral("no target")));
        fed.monitor.tick();
        QTRY_COMPARE_WITH_TIMEOUT(withheld.count(), 1, 2000);
    }

    // One TCP target listens, one is closed; the rule decides, and the link
    // state names the target that failed.
    void ruleDecides_data()
    {
        QTest::addColumn<HostCheck::Rule>("rule");
        QTest::addColumn<bool>("sent");
        QTest::newRow("any") << HostCheck::Rule::AnyAnswers << true;
        QTest::newRow("all") << HostCheck::Rule::AllAnswer << false;
    }

    void ruleDecides()
    {
        QFETCH(HostCheck::Rule, rule);
        QFETCH(bool, sent);
        QTcpServer listening;
        QVERIFY(listening.listen(QHostAddress::LocalHost));
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QString closedTarget = QStringLiteral("tcp:127.0.0.1:%1").arg(closed.serverPort());
        closed.close();

        PtyBoard board;
        Fed fed(board);
        fed.monitor.setPingSetup(
            {true,
             QStringLiteral("tcp:127.0.0.1:%1,%2").arg(listening.serverPort()).arg(closedTarget),
             1000, rule});
        QSignalSpy ticked(&fed.monitor, &Monitor::ticked);
        fed.monitor.tick();
        QCOMPARE(ticked.count(), 0); // the check runs on
        QTRY_COMPARE_WITH_TIMEOUT(ticked.count(), 1, 5000);
        const QList<QByteArray> expected = sent ? QList<QByteArray>{"~U"} : QList<QByteArray>{};
        QCOMPARE(untilMarker(fed.monitor, board), expected);
        if (!sent) {
            const QString why = QStringLiteral("no answer from ") + closedTarget;
            const QString text = fed.monitor.state()->text();
            QVERIFY2(text.contains(why), qPrintable(text));
        }
    }

    // A failed request drops the port, so the board is opened afresh by the
    // next one, and the failure is reported once.
    void failureReopens()
    {
        PtyBoard board;
        board.setReply([](const QByteArray &) { return QByteArray(); });
        Fed fed(board);
        QSignalSpy failures(&fed.monitor, &Monitor::requestFailed);
        fed.monitor.tick();
        QTRY_COMPARE_WITH_TIMEOUT(failures.size(), 1, 3000);
        QVERIFY(failures.first().first().toString().startsWith(
            QStringLiteral("Wait read response timeout")));
        board.setReply([](const QByteArray &) { return QByteArray("~A"); });
        fed.monitor.tick();
        // Reopened, the port gets the period ahead of the heartbeat.
        QTRY_COMPARE_WITH_TIMEOUT(board.requestBytes().size(), 3, 3000);
        QCOMPARE(board.requestBytes().mid(1), (QList<QByteArray>{"~W5", "~U"}));
        QTest::qWait(200);
        QCOMPARE(failures.size(), 1);
    }

    // The commands' bytes, in the journal's words; a release goes ahead of
    // heartbeats queued before it.
    void commandsAreSentAndJournaled()
    {
        PtyBoard board;
        Fed fed(board);
        fed.monitor.setChannel(3);
        fed.monitor.releaseChannel(3);
        fed.monitor.selfTestReset();
        fed.monitor.selfTestPower();
        fed.monitor.pauseTimer();
        QCOMPARE(fed.monitor.state()->kind(), LinkState::Kind::TimerPaused);
        fed.monitor.resumeTimer();
        fed.monitor.queryFirmware();
        QCOMPARE(untilMarker(fed.monitor, board),
                 (QList<QByteArray>{"~S3", "~R3", "~T1", "~T2", "~P1", "~P0", "~I"}));
        QCOMPARE(messages(fed.journal()).filter(QStringLiteral("Menu: ")),
                 (QStringList{"Menu: ~S3 (channel 3 set)", "Menu: ~R3 (channel 3 released)",
                              "Menu: ~T1 (self test reset)", "Menu: ~T2 (self test power)",
                              "Menu: ~P1 (board timer paused)", "Menu: ~P0 (board timer resumed)",
                              "Menu: ~I (firmware version asked)"}));
    }

    // A pulse's release is the monitor's own: it follows the set by its width,
    // with no front end to send it.
    void pulseIsReleasedByTheMonitor()
    {
        PtyBoard board;
        Fed fed(board);
        fed.monitor.pulseChannel(4, 200);
        QTRY_COMPARE_WITH_TIMEOUT(board.requestBytes().size(), 2, 3000);
        QCOMPARE(board.requestBytes(), (QList<QByteArray>{"~S4", "~R4"}));
        const auto requests = board.requests();
        const qint64 width = requests.at(1).atMs - requests.at(0).atMs;
        QVERIFY2(width >= 195 && width < 600, qPrintable(QString::number(width)));
    }

    // Replies are read in the core: acknowledgements and the firmware form,
    // across the pieces a reply may come in.
    void repliesAreRecognised()
    {
        PtyBoard board;
        board.setReply([](const QByteArray &request) {
            return request == "~I" ? QByteArray("~I0123456789abcdef") : QByteArray("~A");
        });
        Fed fed(board);
        QSignalSpy acks(&fed.monitor, &Monitor::acknowledged);
        QSignalSpy versions(&fed.monitor, &Monitor::firmwareVersionReceived);
        fed.monitor.queryFirmware();
        QTRY_COMPARE_WITH_TIMEOUT(versions.count(), 1, 3000);
        QCOMPARE(versions.at(0).at(0).toString(), QStringLiteral("0123456789abcdef"));
        fed.monitor.readReply(QStringLiteral("xx~"));
        fed.monitor.readReply(QStringLiteral("Ayy"));
        QCOMPARE(acks.count(), 1);
    }

    // A board that comes back after its port was gone is told the period
    // again: it may have run on its own default meanwhile.
    void periodIsSentAgainWhenTheBoardReturns()
    {
        PtyBoard board;
        Fed fed(board);
        fed.monitor.setPeriod(6);
        fed.monitor.start();
        QTRY_COMPARE_WITH_TIMEOUT(fed.monitor.state()->kind(), LinkState::Kind::Answering, 3000);
        QCOMPARE(untilMarker(fed.monitor, board), QList<QByteArray>{"~W6"});

        // The board falls silent, then answers again.
        board.setReply([](const QByteArray &) { return QByteArray(); });
        fed.monitor.tick();
        fed.monitor.tick();
        QTRY_COMPARE_WITH_TIMEOUT(fed.monitor.state()->kind(), LinkState::Kind::NotAnswering, 3000);
        board.setReply([](const QByteArray &) { return QByteArray("~A"); });
        board.clear();
        fed.monitor.tick();
        QTRY_COMPARE_WITH_TIMEOUT(fed.monitor.state()->kind(), LinkState::Kind::Answering, 3000);
        // The period goes ahead of the first heartbeat the board may answer.
        QCOMPARE(untilMarker(fed.monitor, board), (QList<QByteArray>{"~W6", "~U"}));
    }

    // The orderly stop: pending pulses released at once, no more heartbeats,
    // what is queued performed, and the stop the journal's last line.
    void shutDownReleasesDrainsThenJournals()
    {
        PtyBoard board;
        Fed fed(board);
        fed.monitor.start();
        fed.monitor.pulseChannel(3, 5000);
        QSignalSpy finished(&fed.monitor, &Monitor::shutDownFinished);
        fed.monitor.shutDown();
        QVERIFY(!fed.monitor.isHeartbeatRunning());
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
        QCOMPARE(board.requestBytes(), (QList<QByteArray>{"~W5", "~S3", "~R3"}));
        const QStringList journal = messages(fed.journal());
        QCOMPARE(journal.last(), QStringLiteral("Stopped in order"));
        QVERIFY(journal.contains(QStringLiteral("Menu: ~R3 (channel 3 released)")));
        // Nothing more is sent or journaled.
        fed.monitor.tick();
        fed.monitor.shutDown();
        QTest::qWait(100);
        QCOMPARE(board.requestBytes().size(), 3);
        QCOMPARE(messages(fed.journal()).last(), QStringLiteral("Stopped in order"));
        QCOMPARE(finished.count(), 1);
    }

    // An outcome still in flight for the port left behind does not count for
    // the port chosen now: a slow reply from the old board must not make the
    // new one look answering.
    void outcomesForAnotherPortAreIgnored()
    {
        PtyBoard old;
        PtyBoard chosen;
        chosen.setReply([](const QByteArray &) { return QByteArray(); });
        old.setReply([](const QByteArray &) {
            QThread::msleep(150);
            return QByteArray("~A");
        });
        Fed fed(old);
        QSignalSpy ended(&fed.monitor, &Monitor::requestEnded);
        const quint64 ticket = fed.monitor.sendPeriod();
        QTRY_COMPARE_WITH_TIMEOUT(old.requestBytes().size(), 1, 3000);
        // The reply is on its way while the user picks the other board.
        fed.monitor.setPort(chosen.portName());
        QCOMPARE(fed.monitor.state()->kind(), LinkState::Kind::AwaitingAnswer);
        QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty() && ended.last().at(0).toULongLong() == ticket,
                                 3000);
        QCOMPARE(fed.monitor.state()->kind(), LinkState::Kind::AwaitingAnswer);
        QCOMPARE(fed.monitor.state()->port(), chosen.portName());
        QVERIFY(!fed.monitor.state()->lastAnswer().isValid());
    }

    // A pulse an earlier run set and never released is released before
    // anything else goes to the board, and the journal says so; a channel the
    // user set stays as it is. The journal is written as that run wrote it.
    void releasesPulsesAnEarlierRunLeftSet_data()
    {
        QTest::addColumn<QString>("earlierRun");
        QTest::addColumn<QList<QByteArray>>("sent");
        QTest::addColumn<QStringList>("said");

        const QString power = QStringLiteral(
            "Channel 4 was left set by the previous run's end during a Power pulse; released");
        const QString reset = QStringLiteral(
            "Channel 3 was left set by the previous run's end during a Reset pulse; released");
        QTest::newRow("power pulse cut short")
            << "power4" << QList<QByteArray>{"~R4", "~W5"} << QStringList{power};
        QTest::newRow("two pulses cut short")
            << "reset3 power4" << QList<QByteArray>{"~R3", "~R4", "~W5"}
            << QStringList{reset, power};
        // A refused client's text, journaled raw by an older version.
        QTest::newRow("power pulse after a NUL")
            << "nul power4" << QList<QByteArray>{"~R4", "~W5"} << QStringList{power};
        QTest::newRow("the user's set") << "set4" << QList<QByteArray>{"~W5"} << QStringList{};
        QTest::newRow("ended in order")
            << "power4 release4 stop" << QList<QByteArray>{"~W5"} << QStringList{};
    }

    void releasesPulsesAnEarlierRunLeftSet()
    {
        QFETCH(QString, earlierRun);
        QFETCH(QList<QByteArray>, sent);
        QFETCH(QStringList, said);

        QTemporaryDir dir;
        {
            EventJournal earlier(dir.path());
            earlier.started(QStringLiteral("1.0.0"), QStringLiteral("ttyACM0"));
            for (const QString &step : earlierRun.split(QLatin1Char(' '))) {
                const BoardRequest set = BoardRequest::set(step.right(1).toInt());
                if (step.startsWith(QLatin1String("power")))
                    earlier.pulseStarted(set, 5000);
                else if (step.startsWith(QLatin1String("reset")))
                    earlier.pulseStarted(set, 200);
                else if (step.startsWith(QLatin1String("set")))
                    earlier.menuCommand(set);
                else if (step.startsWith(QLatin1String("release")))
                    earlier.menuCommand(BoardRequest::release(set.channel()));
                else if (step == QLatin1String("stop"))
                    earlier.stoppedInOrder();
                else if (step == QLatin1String("nul"))
                    QVERIFY(
                        appendRaw(earlier.filePath(), QByteArray("targets 192.0.2.1\0x\n", 20)));
            }
        }
        PtyBoard board;
        QVERIFY(board.isValid());
        struct Run {
            QList<QByteArray> sent;
            QStringList said;
            bool stopped = false;
        };
        const auto runOnce = [&] {
            Run run;
            Monitor monitor(platform, new EventJournal(dir.path()));
            QSignalSpy released(&monitor, &Monitor::leftSetPulseReleased);
            monitor.setSleepWatcher(nullptr);
            monitor.setPort(board.portName());
            monitor.start();
            run.sent = untilMarker(monitor, board);
            QSignalSpy finished(&monitor, &Monitor::shutDownFinished);
            monitor.shutDown();
            run.stopped = QTest::qWaitFor([&] { return !finished.isEmpty(); }, 5000);
            for (const QList<QVariant> &signal : released)
                run.said << signal.at(0).toString();
            return run;
        };
        const Run first = runOnce();
        QVERIFY(first.stopped);
        QCOMPARE(first.sent, sent);
        QCOMPARE(first.said, said);
        const QStringList journal = messages(EventJournal(dir.path()).lastLines());
        for (const QString &sentence : said)
            QCOMPARE(journal.count(sentence), 1);

        // Released once: the journal's record of it counts as the release.
        board.clear();
        const Run second = runOnce();
        QCOMPARE(second.sent.value(0), QByteArray("~W5"));
        QCOMPARE(second.said, QStringList{});
    }

    // A release that could not be written (the port would not open) stays
    // owed, and goes out once the board answers.
    void leftSetPulseIsReleasedWhenTheBoardAnswers()
    {
        QTemporaryDir dir;
        EventJournal(dir.path()).pulseStarted(BoardRequest::set(4), 5000);
        PtyBoard board;
        QVERIFY(board.isValid());
        const QString link = dir.filePath(QStringLiteral("board"));
        Monitor monitor(platform, new EventJournal(dir.path()));
        monitor.setSleepWatcher(nullptr);
        QSignalSpy released(&monitor, &Monitor::leftSetPulseReleased);
        QSignalSpy ended(&monitor, &Monitor::requestEnded);
        monitor.setPort(link);
        QVERIFY(ended.wait(5000));
        QVERIFY(released.isEmpty());

        QVERIFY(QFile::link(board.portName(), link));
        monitor.tick();
        QTRY_COMPARE_WITH_TIMEOUT(released.count(), 1, 5000);
        // The failed open made the period owed: it goes ahead of the
        // heartbeat, and the release follows the first answer.
        QCOMPARE(untilMarker(monitor, board), (QList<QByteArray>{"~W5", "~U", "~R4"}));
    }

    // The reset guard goes by the boot of the monitor's platform: a
    // withholding left in this boot is the program restarting, one left in
    // another boot a reset by the board.
    void resetsAreToldByThePlatformsBoot()
    {
        QTemporaryDir dir;
        ResetRecord left;
        left.bootId = QStringLiteral("boot-a");
        left.uptimeMs = 60 * 1000;
        left.since = QDateTime::currentDateTime().addSecs(-3600);
        left.periodMinutes = 5;
        left.why = QStringLiteral("no answer from 192.0.2.1");
        QVERIFY(left.save(dir.path()));
        for (const QString &boot : {QStringLiteral("boot-a"), QStringLiteral("boot-b")}) {
            TestPlatform booted;
            booted.boot = boot;
            Monitor monitor(booted, new EventJournal(dir.path()));
            monitor.setSleepWatcher(nullptr);
            QSignalSpy found(&monitor, &Monitor::boardResetFound);
            monitor.start();
            QCOMPARE(found.size(), boot == QLatin1String("boot-b") ? 1 : 0);
        }
    }

    // Two monitors in one process do not share anything.
    void independentInstances()
    {
        PtyBoard first;
        PtyBoard second;
        Fed a(first);
        Fed b(second);
        a.monitor.selfTestReset();
        b.monitor.selfTestPower();
        QTRY_COMPARE_WITH_TIMEOUT(first.requestBytes(), QList<QByteArray>{"~T1"}, 2000);
        QTRY_COMPARE_WITH_TIMEOUT(second.requestBytes(), QList<QByteArray>{"~T2"}, 2000);
    }

private:
    TestPlatform platform;
};

TARVELLE_CORE_TEST_MAIN(TestMonitor)
#include "tst_monitor.moc"
