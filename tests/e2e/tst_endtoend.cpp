// The real tarvelle-monitor executable, started as a process offscreen, against
// the virtual board on a pseudo-terminal; judged by the board's log and by the
// monitor process itself (alive, CPU time, memory).

#include "e2eprocesses.h"
#include "fakelogind.h"
#include "mosquittobroker.h"
#include "testmain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSettings>

#include <algorithm>
#include <fcntl.h>
#include <linux/fs.h>
#include <memory>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr qint64 tickMs = 3000;
// Ticks come from a coarse Qt timer and are seen through another process on a
// busy two-core machine.
constexpr qint64 slackMs = 300;
// Start-up of a board and a monitor on a busy machine, on top of any wait.
constexpr int startupMs = 8000;

const QString heartbeat = QStringLiteral("~U");

QStringList requestTexts(const QVector<BoardEvent> &events)
{
    QStringList texts;
    for (const BoardEvent &event : events)
        texts << event.fields.value(QStringLiteral("req"));
    return texts;
}

// Heartbeats received by every board the rig had, in order.
QVector<qint64> heartbeatTimes(const Rig &rig)
{
    QVector<qint64> times;
    for (const BoardProcess *board : rig.allBoards()) {
        for (const BoardEvent &event : board->requests(heartbeat))
            times << event.wallMs;
    }
    return times;
}

// The first gap between heartbeats that is not one tick, or an empty text.
QString tickFault(const QVector<qint64> &times)
{
    for (int i = 1; i < times.size(); ++i) {
        const qint64 gap = times.at(i) - times.at(i - 1);
        if (gap < tickMs - slackMs || gap > tickMs + slackMs)
            return QStringLiteral("heartbeat %1 came %2 ms after the one before\n").arg(i).arg(gap);
    }
    return QString();
}

// Whether the monitor closed the port after the latest request: what it does
// after a reply time-out, never after an answered request.
bool closedAfterLastRequest(const BoardProcess &board)
{
    const QVector<BoardEvent> received = board.requests();
    const QVector<BoardEvent> port = board.events(QStringLiteral("PORT"));
    return !received.isEmpty() && !port.isEmpty() &&
           port.last().fields.value(QStringLiteral("state")) == QLatin1String("closed") &&
           port.last().wallMs >= received.last().wallMs;
}

// Answered and read: the board answered every request, and the monitor never
// timed out, which would have closed the port.
bool answeredThroughout(const BoardProcess &board)
{
    return board.events(QStringLiteral("TX")).size() == board.requests().size() &&
           board.events(QStringLiteral("PORT")).size() == 1;
}

QByteArray randomBytes(int size, quint32 seed)
{
    QRandomGenerator generator(seed);
    QByteArray bytes(size, '\0');
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

// Makes the settings folder and file unwritable for the test's lifetime.
// Root passes permission bits, so as root the immutable attribute is set too,
// where the file system and the capabilities allow it.
class ReadOnlySettings
{
public:
    ReadOnlySettings(const QString &folder, const QString &file) : folder(folder), file(file)
    {
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                        QFileDevice::ReadOther);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                          QFileDevice::ReadOther | QFileDevice::ExeOther);
        if (geteuid() == 0) {
            setImmutable(file, true);
            setImmutable(folder, true);
        }
    }
    ~ReadOnlySettings()
    {
        if (geteuid() == 0) {
            setImmutable(folder, false);
            setImmutable(file, false);
        }
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    ReadOnlySettings(const ReadOnlySettings &) = delete;
    ReadOnlySettings &operator=(const ReadOnlySettings &) = delete;

    // Whether neither a new file in the folder nor a change of the file is possible.
    bool holds() const
    {
        QFile probe(folder + QStringLiteral("/probe"));
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            return false;
        }
        QFile settings(file);
        return !settings.open(QIODevice::Append);
    }

private:
    static void setImmutable(const QString &path, bool on)
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
        if (fd < 0)
            return;
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        ::close(fd);
    }

    QString folder;
    QString file;
};

// A stand-in for ping, first on the monitor's PATH: logs its arguments and
// exits with the code the test puts in a file.
bool installPingStub(const Rig &rig, int exitCode)
{
    const QString script =
        QStringLiteral("#!/bin/sh\n"
                       "echo \"$*\" >> '%1'\n"
                       "exit \"$(cat '%2')\"\n")
            .arg(rig.path(QStringLiteral("ping-calls")), rig.path(QStringLiteral("ping-exit")));
    QFile stub(rig.path(QStringLiteral("bin/ping")));
    return QDir().mkpath(rig.path(QStringLiteral("bin"))) && stub.open(QIODevice::WriteOnly) &&
           stub.write(script.toUtf8()) > 0 &&
           stub.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                               QFileDevice::ExeOwner) &&
           [&] {
               // Replaced whole, so a ping started meanwhile never reads half a file.
               QSaveFile code(rig.path(QStringLiteral("ping-exit")));
               return code.open(QIODevice::WriteOnly) &&
                      code.write(QByteArray::number(exitCode)) > 0 && code.commit();
           }();
}

// A stand-in for ping that logs its arguments and answers for 127.0.0.1 only.
bool installAddressPingStub(const Rig &rig)
{
    const QString script = QStringLiteral("#!/bin/sh\n"
                                          "echo \"$*\" >> '%1'\n"
                                          "for address; do :; done\n"
                                          "[ \"$address\" = 127.0.0.1 ]\n")
                               .arg(rig.path(QStringLiteral("ping-calls")));
    QFile stub(rig.path(QStringLiteral("bin/ping")));
    return QDir().mkpath(rig.path(QStringLiteral("bin"))) && stub.open(QIODevice::WriteOnly) &&
           stub.write(script.toUtf8()) > 0 &&
           stub.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                               QFileDevice::ExeOwner);
}

bool setPingExit(const Rig &rig, int exitCode)
{
    QSaveFile code(rig.path(QStringLiteral("ping-exit")));
    return code.open(QIODevice::WriteOnly) && code.write(QByteArray::number(exitCode)) > 0 &&
           code.commit();
}

QStringList pingCalls(const Rig &rig)
{
    QFile calls(rig.path(QStringLiteral("ping-calls")));
    if (!calls.open(QIODevice::ReadOnly))
        return QStringList();
    return QString::fromUtf8(calls.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList journalLines(const Rig &rig)
{
    QFile journal(rig.journalFile());
    if (!journal.open(QIODevice::ReadOnly))
        return QStringList();
    return QString::fromUtf8(journal.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Index of the first journal line from `from` on that records one of the
// link states, or -1.
int journalIndexOf(const Rig &rig, const QStringList &states, int from = 0)
{
    const QStringList lines = journalLines(rig);
    for (int i = from; i < lines.size(); ++i) {
        for (const QString &state : states) {
            if (lines.at(i).contains(QStringLiteral(" Link %1: ").arg(state)))
                return i;
        }
    }
    return -1;
}

QString reportOf(const std::vector<std::unique_ptr<Rig>> &rigs)
{
    QString text;
    for (const auto &rig : rigs)
        text += rig->report();
    return text;
}
} // namespace

class TestEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void startupSendsPeriodTwiceThenTicks();
    void oddSettingsStillHeartbeat();
    void readOnlySettingsStillHeartbeat();
    void heartbeatsOutlastSilentAndUnpluggedBoards();
    void junkRepliesLeaveMonitorBoundedAndBeating();
    void pingModeWithholdsHeartbeatsWhileHostIsDown();
    void pingRuleDecidesWithTwoTargets();
    void sleepPausesTheBoardFirstAndWakingTakesUpTheHeartbeat();
    void journalRecordsLossAndReturnWithinTwoTicks();
    void metricsAndMqttFromTheStore();
    void pulseCutByAKillIsReleasedAtTheNextStart();
};

void TestEndToEnd::startupSendsPeriodTwiceThenTicks()
{
    Rig rig(QStringLiteral("stored period 7"));
    QVERIFY(rig.isValid());
    QVERIFY(rig.writeSettings(rig.settingsText("Time=7\n")));
    BoardProcess *board = rig.plugBoard();
    QVERIFY2(board, qPrintable(rig.report()));
    QVERIFY2(rig.startMonitor(), qPrintable(rig.report()));

    QTRY_VERIFY2_WITH_TIMEOUT(board->requests(heartbeat).size() >= 4, qPrintable(rig.report()),
                              4 * tickMs + startupMs);
    const QVector<BoardEvent> received = board->requests();
    // The form's default period goes out before the stored one is loaded.
    QCOMPARE(requestTexts(received.mid(0, 3)),
             QStringList({QStringLiteral("~W5"), QStringLiteral("~W7"), heartbeat}));
    // The timer starts as the first period is sent: its first tick is one
    // period after that, and cannot come sooner after the process start.
    const qint64 firstBeat = received.at(2).wallMs;
    QVERIFY2(firstBeat - rig.monitor()->startWallMs() >= tickMs - slackMs,
             qPrintable(rig.report()));
    QVERIFY2(firstBeat - received.at(0).wallMs <= tickMs + slackMs, qPrintable(rig.report()));
    const QString fault = tickFault(heartbeatTimes(rig));
    QVERIFY2(fault.isEmpty(), qPrintable(fault + rig.report()));
    QVERIFY2(answeredThroughout(*board), qPrintable(rig.report()));
    QVERIFY(rig.monitor()->isRunning());
}

// The tray program on a system bus whose logind announces a sleep: the
// board's timer is paused before the program lets the computer sleep, and on
// waking the board is resumed, told its period and fed at once, then every
// tick.
void TestEndToEnd::sleepPausesTheBoardFirstAndWakingTakesUpTheHeartbeat()
{
    FakeLogind logind;
    QVERIFY2(logind.start(), qPrintable(logind.log()));
    Rig rig(QStringLiteral("sleep"));
    QVERIFY(rig.isValid());
    QVERIFY(rig.writeSettings(rig.settingsText("Time=4\n")));
    BoardProcess *board = rig.plugBoard();
    QVERIFY2(board, qPrintable(rig.report()));
    rig.monitor()->setSystemBusAddress(logind.address());
    QVERIFY2(rig.startMonitor(), qPrintable(rig.report()));
    const auto report = [&] { return rig.report() + logind.log(); };

    QTRY_VERIFY2_WITH_TIMEOUT(logind.openLocks() == 1 && !board->requests(heartbeat).isEmpty(),
                              qPrintable(report()), tickMs + startupMs);
    QCOMPARE(logind.inhibitCalls().value(0).value(3), QStringLiteral("delay"));

    QVERIFY(logind.emitPrepareForSleep(true));
    QTRY_VERIFY2_WITH_TIMEOUT(logind.openLocks() == 0, qPrintable(report()), startupMs);
    // The board's log line may reach this process after the lock's end does.
    QTRY_VERIFY2_WITH_TIMEOUT(board->requests(QStringLiteral("~P1")).size() == 1,
                              qPrintable(report()), startupMs);
    const QVector<BoardEvent> pauses = board->requests(QStringLiteral("~P1"));
    // The board logs a request as it reads it, a moment after the monitor
    // wrote it: the lock's end may be seen that moment sooner.
    constexpr qint64 boardReadSlackMs = 50;
    const qint64 released = logind.releaseTimes().value(0, -1);
    QVERIFY2(pauses.first().wallMs <= released + boardReadSlackMs,
             qPrintable(QStringLiteral("~P1 at %1, lock closed at %2\n")
                            .arg(pauses.first().wallMs)
                            .arg(released) +
                        report()));
    // Held back for the pause, not for the watcher's own bound.
    QVERIFY2(released - pauses.first().wallMs < 1000, qPrintable(report()));

    // Asleep for longer than a tick: nothing more reaches the board.
    QTest::qWait(int(tickMs + slackMs));
    QVERIFY2(board->requests().last().fields.value(QStringLiteral("req")) == QLatin1String("~P1"),
             qPrintable(requestTexts(board->requests()).join(QLatin1Char(' ')) + QLatin1Char('\n') +
                        report()));

    const int beforeWaking = board->requests().size();
    const qint64 wokeAt = wallClockMs();
    QVERIFY(logind.emitPrepareForSleep(false));
    QTRY_VERIFY2_WITH_TIMEOUT(board->requests().size() >= beforeWaking + 5, qPrintable(report()),
                              2 * tickMs + startupMs);
    const QVector<BoardEvent> afterWaking = board->requests().mid(beforeWaking);
    QCOMPARE(requestTexts(afterWaking), QStringList({QStringLiteral("~P0"), QStringLiteral("~W4"),
                                                     heartbeat, heartbeat, heartbeat}));
    QVERIFY2(afterWaking.at(2).wallMs - wokeAt < 1000, qPrintable(report()));
    QVector<qint64> beats;
    for (const BoardEvent &event : afterWaking.mid(2))
        beats << event.wallMs;
    const QString fault = tickFault(beats);
    QVERIFY2(fault.isEmpty(), qPrintable(fault + report()));
    // A new lock for the next sleep.
    QTRY_VERIFY2_WITH_TIMEOUT(logind.openLocks() == 1, qPrintable(report()), startupMs);
    QVERIFY2(answeredThroughout(*board), qPrintable(report()));
    QVERIFY(rig.monitor()->isRunning());
}

void TestEndToEnd::oddSettingsStillHeartbeat()
{
    struct Case {
        QString name;
        QByteArray keys;
        bool wrappedInJunk;
        QString storedPeriod; // the second period request
    };
    const Case cases[] = {
        {QStringLiteral("only the port stored"), "", false, QStringLiteral("~W5")},
        // A text that is no whole number gives the default, never the shortest period.
        {QStringLiteral("period not a number"), "Time=abc\n", false, QStringLiteral("~W5")},
        {QStringLiteral("period empty"), "Time=\n", false, QStringLiteral("~W5")},
        {QStringLiteral("period out of range"), "Time=42\n", false, QStringLiteral("~W9")},
        {QStringLiteral("nonsense in the other keys"),
         "Time=6\nHidden=banana\nPing_mode=false\nPing_mode_Addr=\x01\xfe\xff\nPingTimeOut=-7\n"
         "Unknown=\xc3\x28\n",
         false, QStringLiteral("~W6")},
        {QStringLiteral("random bytes around the keys"), "Time=3\n", true, QStringLiteral("~W3")},
    };

    std::vector<std::unique_ptr<Rig>> rigs;
    for (const Case &c : cases) {
        rigs.push_back(std::make_unique<Rig>(c.name));
        Rig &rig = *rigs.back();
        QVERIFY(rig.isValid());
        QByteArray text = rig.settingsText(c.keys);
        if (c.wrappedInJunk)
            text = randomBytes(3000, 1) + '\n' + text + randomBytes(3000, 2);
        QVERIFY(rig.writeSettings(text));
        QVERIFY2(rig.plugBoard(), qPrintable(rig.report()));
        QVERIFY2(rig.startMonitor(), qPrintable(rig.report()));
    }

    QTRY_VERIFY2_WITH_TIMEOUT(
        std::all_of(rigs.cbegin(), rigs.cend(),
                    [](const auto &rig) { return rig->board()->requests(heartbeat).size() >= 2; }),
        qPrintable(reportOf(rigs)), 2 * tickMs + startupMs);
    for (std::size_t i = 0; i < rigs.size(); ++i) {
        const Rig &rig = *rigs.at(i);
        const QStringList expected = {QStringLiteral("~W5"), cases[i].storedPeriod, heartbeat,
                                      heartbeat};
        QVERIFY2(requestTexts(rig.board()->requests()).mid(0, 4) == expected,
                 qPrintable(rig.report()));
        const QString fault = tickFault(heartbeatTimes(rig));
        QVERIFY2(fault.isEmpty(), qPrintable(fault + rig.report()));
        QVERIFY2(rig.monitor()->isRunning(), qPrintable(rig.report()));
    }
}

void TestEndToEnd::readOnlySettingsStillHeartbeat()
{
    Rig rig(QStringLiteral("read-only settings"));
    QVERIFY(rig.isValid());
    const QByteArray text = rig.settingsText("Time=4\n");
    QVERIFY(rig.writeSettings(text));
    const ReadOnlySettings readOnly(QFileInfo(rig.settingsFile()).path(), rig.settingsFile());
    if (!readOnly.holds())
        QSKIP("The settings folder cannot be made read-only here: running as root on a file "
              "system or with capabilities that do not allow the immutable attribute. Run the "
              "test as a normal user to cover this case.");

    BoardProcess *board = rig.plugBoard();
    QVERIFY2(board, qPrintable(rig.report()));
    QVERIFY2(rig.startMonitor(), qPrintable(rig.report()));
    QTRY_VERIFY2_WITH_TIMEOUT(board->requests(heartbeat).size() >= 2, qPrintable(rig.report()),
                              2 * tickMs + startupMs);
    QCOMPARE(requestTexts(board->requests()).mid(0, 4),
             QStringList({QStringLiteral("~W5"), QStringLiteral("~W4"), heartbeat, heartbeat}));
    const QString fault = tickFault(heartbeatTimes(rig));
    QVERIFY2(fault.isEmpty(), qPrintable(fault + rig.report()));
    QVERIFY2(rig.monitor()->isRunning(), qPrintable(rig.report()));
    QFile settings(rig.settingsFile());
    QVERIFY(settings.open(QIODevice::ReadOnly));
    QCOMPARE(settings.readAll(), text);
}

// Two monitors side by side: one whose board falls silent and later answers
// again, one whose board is unplugged and later plugged in again.
void TestEndToEnd::heartbeatsOutlastSilentAndUnpluggedBoards()
{
    Rig silent(QStringLiteral("board falls silent"));
    Rig unplugged(QStringLiteral("board unplugged"));
    const QString both = QStringLiteral("%1%2");
    for (Rig *rig : {&silent, &unplugged}) {
        QVERIFY(rig->isValid());
        QVERIFY(rig->writeSettings(rig->settingsText()));
    }
    BoardProcess *mute = silent.plugBoard({QStringLiteral("--silent")});
    BoardProcess *first = unplugged.plugBoard();
    QVERIFY2(mute && first, qPrintable(both.arg(silent.report(), unplugged.report())));
    QVERIFY2(silent.startMonitor(), qPrintable(silent.report()));
    QVERIFY2(unplugged.startMonitor(), qPrintable(unplugged.report()));

    // Unplugged as soon as the link is known to work.
    QTRY_VERIFY2_WITH_TIMEOUT(!first->requests(heartbeat).isEmpty(), qPrintable(unplugged.report()),
                              tickMs + startupMs);
    first->stop();
    QTRY_VERIFY2_WITH_TIMEOUT(!mute->requests(heartbeat).isEmpty(), qPrintable(silent.report()),
                              tickMs + startupMs);

    // Without answers or without a port at all, the monitors must wait for
    // their ticks, not spin.
    const qint64 silentCpu = silent.monitor()->cpuMs();
    const qint64 unpluggedCpu = unplugged.monitor()->cpuMs();
    QVERIFY(silentCpu >= 0 && unpluggedCpu >= 0);
    QElapsedTimer wall;
    wall.start();
    QTest::qWait(10000);
    const qint64 budgetMs = wall.elapsed() / 50; // 2 %
    const qint64 silentUsed = silent.monitor()->cpuMs() - silentCpu;
    const qint64 unpluggedUsed = unplugged.monitor()->cpuMs() - unpluggedCpu;
    QVERIFY2(silentUsed <= budgetMs,
             qPrintable(QStringLiteral("%1 ms CPU in %2 ms\n").arg(silentUsed).arg(wall.elapsed()) +
                        silent.report()));
    QVERIFY2(
        unpluggedUsed <= budgetMs,
        qPrintable(QStringLiteral("%1 ms CPU in %2 ms\n").arg(unpluggedUsed).arg(wall.elapsed()) +
                   unplugged.report()));

    // The silent board answers again: it is replaced right after a reply
    // time-out made the monitor close the port, well ahead of the next tick.
    const int silentBeats = mute->requests(heartbeat).size();
    QTRY_VERIFY2_WITH_TIMEOUT(mute->requests(heartbeat).size() > silentBeats &&
                                  closedAfterLastRequest(*mute),
                              qPrintable(silent.report()), tickMs + startupMs);
    mute->stop();
    BoardProcess *answering = silent.plugBoard();
    BoardProcess *second = unplugged.plugBoard();
    QVERIFY2(answering && second, qPrintable(both.arg(silent.report(), unplugged.report())));

    QTRY_VERIFY2_WITH_TIMEOUT(
        answering->requests(heartbeat).size() >= 2 && second->requests(heartbeat).size() >= 2,
        qPrintable(both.arg(silent.report(), unplugged.report())), 3 * tickMs + startupMs);

    // Silent: every tick still sent its heartbeat, each went unanswered and
    // closed the port, and the answering board keeps the link open.
    QCOMPARE(mute->events(QStringLiteral("NOREPLY")).size(), mute->requests().size());
    QVERIFY2(mute->requests(heartbeat).size() >= 4, qPrintable(silent.report()));
    const auto times = [](const BoardProcess *board) {
        QVector<qint64> at;
        for (const BoardEvent &event : board->requests(heartbeat))
            at << event.wallMs;
        return at;
    };
    // A board that takes the link's place is fed at once, and the ticks go
    // on from there.
    for (const BoardProcess *board : {mute, answering}) {
        const QString silentFault = tickFault(times(board));
        QVERIFY2(silentFault.isEmpty(), qPrintable(silentFault + silent.report()));
    }
    QVERIFY2(answeredThroughout(*answering), qPrintable(silent.report()));

    // Unplugged: heartbeats resume at once when the board comes back (the
    // goal is a second), not at the next tick.
    constexpr qint64 returnBoundMs = 1500;
    const qint64 resumedAfter = second->requests(heartbeat).first().wallMs - second->startWallMs();
    QVERIFY2(resumedAfter <= returnBoundMs,
             qPrintable(QStringLiteral("resumed %1 ms after plugging in\n").arg(resumedAfter) +
                        unplugged.report()));
    const QString unpluggedFault = tickFault(times(second));
    QVERIFY2(unpluggedFault.isEmpty(), qPrintable(unpluggedFault + unplugged.report()));
    QVERIFY2(answeredThroughout(*second), qPrintable(unplugged.report()));

    QVERIFY2(silent.monitor()->isRunning(), qPrintable(silent.report()));
    QVERIFY2(unplugged.monitor()->isRunning(), qPrintable(unplugged.report()));
}

void TestEndToEnd::junkRepliesLeaveMonitorBoundedAndBeating()
{
    // Far above what the idle program needs, far below a reply buffer left to grow.
    constexpr qint64 rssLimitKb = 200 * 1024;
    constexpr qint64 rssGrowthKb = 4 * 1024;
    const QStringList faults = {QStringLiteral("--garbage"), QStringLiteral("--flood")};

    std::vector<std::unique_ptr<Rig>> rigs;
    for (const QString &fault : faults) {
        rigs.push_back(std::make_unique<Rig>(QStringLiteral("board with ") + fault));
        Rig &rig = *rigs.back();
        QVERIFY(rig.isValid());
        QVERIFY(rig.writeSettings(rig.settingsText()));
        QVERIFY2(rig.plugBoard({fault, QStringLiteral("--seed"), QStringLiteral("7")}),
                 qPrintable(rig.report()));
        QVERIFY2(rig.startMonitor(), qPrintable(rig.report()));
    }

    const qint64 started = wallClockMs();
    QTest::qWait(5000);
    std::vector<qint64> early;
    for (const auto &rig : rigs)
        early.push_back(rig->monitor()->rssKb());
    QTest::qWait(int(started + 15000 - wallClockMs()));
    const qint64 windowStart = started + 5000;

    for (std::size_t i = 0; i < rigs.size(); ++i) {
        const Rig &rig = *rigs.at(i);
        QVERIFY2(rig.monitor()->isRunning(), qPrintable(rig.report()));
        const qint64 late = rig.monitor()->rssKb();
        const QString memory =
            QStringLiteral("RSS %1 kB after 5 s, %2 kB after 15 s\n").arg(early.at(i)).arg(late);
        QVERIFY2(early.at(i) > 0 && late > 0 && late < rssLimitKb,
                 qPrintable(memory + rig.report()));
        QVERIFY2(late - early.at(i) <= rssGrowthKb, qPrintable(memory + rig.report()));

        const QVector<qint64> beats = heartbeatTimes(rig);
        const auto inWindow =
            std::count_if(beats.cbegin(), beats.cend(), [&](qint64 t) { return t >= windowStart; });
        QVERIFY2(inWindow >= 3, qPrintable(rig.report()));
        const QString fault = tickFault(beats);
        QVERIFY2(fault.isEmpty(), qPrintable(fault + rig.report()));
    }
}

void TestEndToEnd::pingModeWithholdsHeartbeatsWhileHostIsDown()
{
    struct Case {
        QString name;
        QString address;
        int pingExit;
        bool fed = false;
    };
    // The first host is pinged and answers as the test says; the others are
    // addresses that must never reach ping, so they withhold every heartbeat
    // though the stand-in would answer. No address at all is nothing to
    // check: that board is fed.
    const Case cases[] = {
        {QStringLiteral("host down, up, down"), QStringLiteral("127.0.0.1"), 1},
        {QStringLiteral("address with an option"), QStringLiteral("127.0.0.1 -f"), 0},
        {QStringLiteral("address read as an option"), QStringLiteral("-i0.2"), 0},
        {QStringLiteral("empty address"), QString(), 0, true},
    };

    std::vector<std::unique_ptr<Rig>> rigs;
    for (const Case &c : cases) {
        rigs.push_back(std::make_unique<Rig>(c.name));
        Rig &rig = *rigs.back();
        QVERIFY(rig.isValid());
        QVERIFY(installPingStub(rig, c.pingExit));
        QVERIFY(rig.writeSettings(rig.settingsText("Ping_mode=true\nPingTimeOut=200\n"
                                                   "Ping_mode_Addr=" +
                                                   c.address.toUtf8() + '\n')));
        QCOMPARE(QSettings(rig.settingsFile(), QSettings::IniFormat)
                     .value(QStringLiteral("Ping_mode_Addr"))
                     .toString(),
                 c.address);
        QVERIFY2(rig.plugBoard(), qPrintable(rig.report()));
        QVERIFY2(rig.startMonitor(rig.path(QStringLiteral("bin"))), qPrintable(rig.report()));
    }
    Rig &pinged = *rigs.front();
    BoardProcess &board = *pinged.board();
    const QStringList periodsOnly = {QStringLiteral("~W5"), QStringLiteral("~W5")};

    // While the host is down, each tick pings once and sends nothing; the
    // period still goes out at start-up.
    QTRY_VERIFY2_WITH_TIMEOUT(pingCalls(pinged).size() >= 2, qPrintable(pinged.report()),
                              2 * tickMs + startupMs);
    QCOMPARE(requestTexts(board.requests()), periodsOnly);
    // One echo request with a bounded reply wait, the address a single argument.
    QCOMPARE(pingCalls(pinged).last(), QStringLiteral("-c 1 -W 0.2 127.0.0.1"));

    // The host answers: heartbeats from the next tick on.
    QVERIFY(setPingExit(pinged, 0));
    const qint64 up = wallClockMs();
    QTRY_VERIFY2_WITH_TIMEOUT(board.requests(heartbeat).size() >= 2, qPrintable(pinged.report()),
                              3 * tickMs + startupMs);
    const QVector<qint64> beats = heartbeatTimes(pinged);
    QVERIFY2(beats.first() - up <= tickMs + slackMs, qPrintable(pinged.report()));
    const QString fault = tickFault(beats);
    QVERIFY2(fault.isEmpty(), qPrintable(fault + pinged.report()));

    // Down again, just after a tick: no heartbeat from the next tick on.
    QVERIFY(setPingExit(pinged, 1));
    const int callsWhileUp = pingCalls(pinged).size();
    QTRY_VERIFY2_WITH_TIMEOUT(pingCalls(pinged).size() >= callsWhileUp + 2,
                              qPrintable(pinged.report()), 2 * tickMs + startupMs);
    QCOMPARE(board.requests(heartbeat).size(), beats.size());
    QVERIFY2(pinged.monitor()->isRunning(), qPrintable(pinged.report()));

    for (std::size_t i = 1; i < rigs.size(); ++i) {
        const Rig &rig = *rigs.at(i);
        QVERIFY2(pingCalls(rig).isEmpty(), qPrintable(rig.report()));
        if (cases[i].fed)
            QVERIFY2(!rig.board()->requests(heartbeat).isEmpty(), qPrintable(rig.report()));
        else
            QVERIFY2(requestTexts(rig.board()->requests()) == periodsOnly,
                     qPrintable(rig.report()));
        QVERIFY2(rig.monitor()->isRunning(), qPrintable(rig.report()));
    }
}

// Two targets, one answering, written as a hand-edited file would hold them
// (an unquoted list): "any" feeds the board every tick, "all" never does.
void TestEndToEnd::pingRuleDecidesWithTwoTargets()
{
    const QByteArray rules[] = {"any", "all"};
    std::vector<std::unique_ptr<Rig>> rigs;
    for (const QByteArray &rule : rules) {
        rigs.push_back(std::make_unique<Rig>(QStringLiteral("rule ") + QString::fromLatin1(rule)));
        Rig &rig = *rigs.back();
        QVERIFY(rig.isValid());
        QVERIFY(installAddressPingStub(rig));
        QVERIFY(rig.writeSettings(
            rig.settingsText("Ping_mode=true\nPingTimeOut=200\n"
                             "Ping_mode_Addr=127.0.0.2,127.0.0.1\nPing_mode_Rule=" +
                             rule + '\n')));
        QVERIFY2(rig.plugBoard(), qPrintable(rig.report()));
        QVERIFY2(rig.startMonitor(rig.path(QStringLiteral("bin"))), qPrintable(rig.report()));
    }
    Rig &any = *rigs.at(0);
    Rig &all = *rigs.at(1);

    QTRY_VERIFY2_WITH_TIMEOUT(any.board()->requests(heartbeat).size() >= 3,
                              qPrintable(reportOf(rigs)), 3 * tickMs + startupMs);
    QTRY_VERIFY2_WITH_TIMEOUT(pingCalls(all).size() >= 6, qPrintable(reportOf(rigs)),
                              3 * tickMs + startupMs);
    const QString fault = tickFault(heartbeatTimes(any));
    QVERIFY2(fault.isEmpty(), qPrintable(fault + any.report()));
    QCOMPARE(requestTexts(all.board()->requests()),
             QStringList({QStringLiteral("~W5"), QStringLiteral("~W5")}));
    // Each tick pings both targets, each with one bounded echo request.
    for (const Rig *rig : {&any, &all}) {
        const QStringList calls = pingCalls(*rig);
        QVERIFY2(calls.contains(QStringLiteral("-c 1 -W 0.2 127.0.0.1")) &&
                     calls.contains(QStringLiteral("-c 1 -W 0.2 127.0.0.2")),
                 qPrintable(calls.join(QLatin1Char('\n')) + rig->report()));
        QVERIFY2(rig->monitor()->isRunning(), qPrintable(rig->report()));
    }
}

void TestEndToEnd::journalRecordsLossAndReturnWithinTwoTicks()
{
    Rig rig(QStringLiteral("board unplugged and back"));
    QVERIFY(rig.isValid());
    QVERIFY(rig.writeSettings(rig.settingsText()));
    BoardProcess *first = rig.plugBoard();
    QVERIFY2(first, qPrintable(rig.report()));
    QVERIFY2(rig.startMonitor(), qPrintable(rig.report()));
    const QStringList answering{QStringLiteral("answering")};
    QTRY_VERIFY2_WITH_TIMEOUT(journalIndexOf(rig, answering) >= 0, qPrintable(rig.report()),
                              tickMs + startupMs);

    // A heartbeat written before the loss, for the journal to name.
    QVERIFY2(waitUntil([&] { return !first->requests(heartbeat).isEmpty(); }, tickMs + startupMs),
             qPrintable(rig.report()));

    // A failed write drops the port; the next tick finds it gone.
    const QStringList lost{QStringLiteral("unavailable"), QStringLiteral("not-answering")};
    QElapsedTimer sinceStop;
    sinceStop.start();
    first->stop();
    QVERIFY(waitUntil([&] { return journalIndexOf(rig, lost) >= 0; }, 4 * tickMs));
    const qint64 lossSeenMs = sinceStop.elapsed();
    QVERIFY2(lossSeenMs <= 2 * tickMs + 1500,
             qPrintable(
                 QStringLiteral("loss journalled %1 ms after the board stopped\n").arg(lossSeenMs) +
                 rig.report()));
    const int lossLine = journalIndexOf(rig, lost);
    // What was last written before the loss, for whoever reads the journal.
    QVERIFY2(
        journalLines(rig).at(lossLine - 1).contains(QStringLiteral("Last heartbeat written at")),
        qPrintable(rig.report()));

    BoardProcess *second = rig.plugBoard();
    QVERIFY2(second, qPrintable(rig.report()));
    sinceStop.restart();
    QVERIFY(waitUntil([&] { return journalIndexOf(rig, answering, lossLine) >= 0; }, 4 * tickMs));
    const qint64 returnSeenMs = sinceStop.elapsed();
    QVERIFY2(returnSeenMs <= 2 * tickMs + 1500,
             qPrintable(QStringLiteral("return journalled %1 ms after the board came back\n")
                            .arg(returnSeenMs) +
                        rig.report()));
    QVERIFY2(rig.monitor()->isRunning(), qPrintable(rig.report()));
}

// The tray program reads Metrics_dir and the Mqtt_* keys from its own store:
// the metrics file follows the state, the broker holds the state, and an
// orderly quit says "offline" itself.
void TestEndToEnd::metricsAndMqttFromTheStore()
{
    Rig rig(QStringLiteral("metrics and mqtt"));
    QVERIFY(rig.isValid());
    const QString textfiles = rig.path(QStringLiteral("textfiles"));
    QVERIFY(QDir().mkpath(textfiles));
    QByteArray keys = "Metrics_dir=" + textfiles.toUtf8() + '\n';
    MosquittoBroker broker;
    const QString topic = QStringLiteral("tarvelle/tray");
#ifdef TARVELLE_HAVE_MQTT
    const bool withMqtt = MosquittoBroker::missingProgram().isEmpty();
#else
    const bool withMqtt = false;
#endif
    if (withMqtt) {
        QVERIFY(broker.start());
        const MqttSettings mqtt = broker.settings(topic);
        keys += QStringLiteral("Mqtt_host=%1\nMqtt_port=%2\nMqtt_user=%3\n"
                               "Mqtt_password_file=%4\nMqtt_topic=%5\n")
                    .arg(mqtt.host)
                    .arg(mqtt.port)
                    .arg(mqtt.user, mqtt.passwordFile, mqtt.topic)
                    .toUtf8();
    }
    QVERIFY(rig.writeSettings(rig.settingsText(keys)));
    QVERIFY2(rig.plugBoard(), qPrintable(rig.report()));
    QVERIFY2(rig.startMonitor(), qPrintable(rig.report()));

    const QString prom = QDir(textfiles).filePath(QStringLiteral("tarvelle_monitor.prom"));
    const auto fileSays = [&](const QByteArray &line) {
        QFile file(prom);
        return file.open(QIODevice::ReadOnly) && file.readAll().contains(line);
    };
    QVERIFY2(waitUntil([&] { return fileSays("tarvelle_link_state{state=\"answering\"} 1"); },
                       tickMs + startupMs),
             qPrintable(rig.report()));
    QVERIFY(fileSays("tarvelle_board_answering 1"));

    if (!withMqtt)
        QSKIP("the metrics work; MQTT is not built or mosquitto is not installed");
    const QString state = topic + QStringLiteral("/state");
    const QString availability = topic + QStringLiteral("/availability");
    QVERIFY2(waitUntil(
                 [&] {
                     const QJsonObject document =
                         QJsonDocument::fromJson(broker.retained({state}, 1).value(state)).object();
                     return document.value(QStringLiteral("state")).toString() ==
                            QLatin1String("answering");
                 },
                 startupMs),
             qPrintable(rig.report()));
    QCOMPARE(broker.retained({availability}, 1).value(availability), QByteArray("online"));
    rig.monitor()->stop();
    QCOMPARE(broker.retained({availability}, 1).value(availability), QByteArray("offline"));
}

// Channel 4 > Power from the window's menu, and the program killed a second
// into the pulse: the board's power line is left set, a power button held
// down. The next start releases it before it sends anything else, and the
// journal says so.
void TestEndToEnd::pulseCutByAKillIsReleasedAtTheNextStart()
{
    if (!XServer::missingProgram().isEmpty())
        QSKIP(qPrintable(XServer::missingProgram() + QStringLiteral(" is not installed")));
    XServer x;
    QVERIFY2(x.start(), qPrintable(x.log()));
    Rig rig(QStringLiteral("power pulse cut by SIGKILL"));
    QVERIFY(rig.isValid());
    QVERIFY(rig.writeSettings(rig.settingsText()));
    BoardProcess *board = rig.plugBoard();
    QVERIFY2(board, qPrintable(rig.report()));
    rig.monitor()->setDisplay(x.display());
    QVERIFY2(rig.startMonitor(), qPrintable(rig.report()));
    const auto report = [&] { return rig.report() + x.log(); };

    // No tray here: the window is shown; its menu is clicked once it feeds.
    QString window;
    QTRY_VERIFY2_WITH_TIMEOUT(
        x.xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                   QStringLiteral("--name"), QStringLiteral("^Tarvelle Monitor$")},
                  &window) &&
            !board->requests(heartbeat).isEmpty(),
        qPrintable(report()), tickMs + startupMs);
    window = window.section(QLatin1Char('\n'), 0, 0);
    // Each menu is waited for before keys go to it: a key that reached the
    // window instead would move its controls.
    const QString program = QStringLiteral("tarvelle-monitor");
    const int windows = x.visibleWindows(program).size();
    QVERIFY(x.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                       QStringLiteral("18"), QStringLiteral("10"), QStringLiteral("click"),
                       QStringLiteral("1")}));
    QTRY_VERIFY2_WITH_TIMEOUT(x.visibleWindows(program).size() == windows + 1, qPrintable(report()),
                              startupMs);
    // Menu: Self test, Timer, Channel 3, Channel 4.
    QVERIFY(x.xdotool({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Down"),
                       QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Right")}));
    QTRY_VERIFY2_WITH_TIMEOUT(x.visibleWindows(program).size() == windows + 2, qPrintable(report()),
                              startupMs);
    // Channel 4: Reset, Power.
    QVERIFY(x.xdotool({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Return")}));
    QTRY_VERIFY2_WITH_TIMEOUT(!board->requests(QStringLiteral("~S4")).isEmpty(),
                              qPrintable(report()), startupMs);

    const qint64 setAt = board->requests(QStringLiteral("~S4")).first().wallMs;
    QTest::qWait(int(qMax<qint64>(0, setAt + 1000 - wallClockMs())));
    rig.monitor()->kill();
    QVERIFY2(board->requests(QStringLiteral("~R4")).isEmpty(), qPrintable(report()));
    const auto channel4 = [&] {
        QStringList states;
        for (const BoardEvent &event : board->events(QStringLiteral("STATE"))) {
            if (event.fields.contains(QStringLiteral("ch4")))
                states << event.fields.value(QStringLiteral("ch4"));
        }
        return states;
    };
    QCOMPARE(channel4(), QStringList{QStringLiteral("1")});

    const int before = board->requests().size();
    rig.monitor()->setDisplay(QString());
    QVERIFY2(rig.startMonitor(), qPrintable(report()));
    QTRY_VERIFY2_WITH_TIMEOUT(board->requests(heartbeat).size() > 1, qPrintable(report()),
                              tickMs + startupMs);
    QTRY_VERIFY2_WITH_TIMEOUT(board->requests().size() >= before + 4, qPrintable(report()),
                              tickMs + startupMs);
    QCOMPARE(requestTexts(board->requests().mid(before, 4)),
             QStringList(
                 {QStringLiteral("~R4"), QStringLiteral("~W5"), QStringLiteral("~W5"), heartbeat}));
    QCOMPARE(channel4(), (QStringList{QStringLiteral("1"), QStringLiteral("0")}));
    const QString sentence = QStringLiteral(
        "Channel 4 was left set by the previous run's end during a Power pulse; released");
    QTRY_VERIFY2_WITH_TIMEOUT(journalLines(rig).filter(sentence).size() == 1, qPrintable(report()),
                              startupMs);
    QVERIFY2(rig.monitor()->isRunning(), qPrintable(report()));
}

TARVELLE_TEST_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
