/*
 * Checks which requests the window's menu entries send to a simulated board, and when the pulses
 * among them end. Before a test, a fresh board and a window on its port are set up and the
 * start-up requests are taken off the record, so that a test sees just what it causes. The tests
 * trigger actions on the form, let the event loop run, then read the board's record and measure
 * pulses by arrival times. The window has to go before the board whose port it holds.
 */
#include "supervision.h"
#include "testmain.h"

#include <QAction>
#include <QComboBox>

#include <algorithm>

using namespace Supervision;

namespace
{
// Arrival times at the board of each occurrence of one request.
QVector<qint64> arrivals(const PtyBoard &board, const QByteArray &request)
{
    // Times keep the order of the record, so entry n of a set's list and entry n of its release's
    // list belong together as long as the pulses are equally long.
    QVector<qint64> times;
    for (const PtyBoard::Request &r : board.requests()) {
        if (r.bytes == request)
            times.append(r.atMs);
    }
    return times;
}

QString describe(const QByteArrayList &requests)
{
    return QString::fromLatin1(requests.join(' '));
}
} // namespace

class TestCommands : public QObject
{
    Q_OBJECT

    TestPlatform platform;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void menuEntries_data();
    void menuEntries();
    void resetReleasesAfter200ms_data();
    void resetReleasesAfter200ms();
    void eachResetPressHasItsOwnRelease();
    void powerReleaseSurvivesLaterPresses();
    void releaseGoesToTheBoardWhoseChannelWasSet();

private:
    std::unique_ptr<PtyBoard> board;
    // Declared after board: members are destroyed in reverse order, so the window would go first
    // here too.
    std::unique_ptr<MainWindow> w;
};

void TestCommands::initTestCase()
{
    // The port is always stored here; should anything scan, it finds nothing.
    platform.ports = ([] { return QVector<SerialPortEntry>(); });
}

void TestCommands::cleanupTestCase()
{
    platform.ports = {};
}

void TestCommands::init()
{
    board = std::make_unique<PtyBoard>();
    QVERIFY(board->isValid());
    w = windowOnPort(platform, board->portName());
    // Start-up sends the period twice, 5 both times. Taking both off the record here is why the
    // tests below expect no ~W5 from this board.
    QCOMPARE(flush(*w, *board), QByteArrayList({"~W5", "~W5"}));
}

void TestCommands::cleanup()
{
    w.reset();
    board.reset();
}

void TestCommands::menuEntries_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QByteArrayList>("requests");
    QTest::addColumn<int>("boxes");

    // The numbers in the action names do not follow the channels: actionSet_1 and actionSet_0 act
    // on channel 3, actionSet_2 and actionSet_3 on channel 4.
    QTest::newRow("Channel 3 > Set 1") << "actionSet_1" << QByteArrayList{"~S3"} << 0;
    QTest::newRow("Channel 3 > Set 0") << "actionSet_0" << QByteArrayList{"~R3"} << 0;
    QTest::newRow("Channel 4 > Set 1") << "actionSet_2" << QByteArrayList{"~S4"} << 0;
    QTest::newRow("Channel 4 > Set 0") << "actionSet_3" << QByteArrayList{"~R4"} << 0;
    QTest::newRow("Self test > Reset") << "actionReset_3" << QByteArrayList{"~T1"} << 0;
    QTest::newRow("Self test > Power") << "actionPower_3" << QByteArrayList{"~T2"} << 0;
    QTest::newRow("Timer > Pause") << "actionPause_timer" << QByteArrayList{"~P1"} << 0;
    QTest::newRow("Timer > Resume") << "actionResume_timer" << QByteArrayList{"~P0"} << 0;
    QTest::newRow("Device info") << "actionAbout" << QByteArrayList{"~I"} << 0;
    // Nothing may reach the board here; the entry shows itself by its one box instead.
    QTest::newRow("About") << "actionAbout_2" << QByteArrayList() << 1;
}

void TestCommands::menuEntries()
{
    QFETCH(QString, action);
    QFETCH(QByteArrayList, requests);
    QFETCH(int, boxes);

    auto *entry = w->findChild<QAction *>(action);
    QVERIFY(entry);
    // In place before the trigger, since a box may open while trigger() is still running.
    BoxCloser closer;
    entry->trigger();
    // Longer than a reset pulse: a release that does not belong here shows.
    QTest::qWait(400);
    // If Set 1 were wired as a reset, its release after 200 ms would fall within the wait and the
    // list would read ~S3 ~R3 instead of ~S3.
    QCOMPARE(flush(*w, *board), requests);
    QCOMPARE(closer.seen.size(), boxes);
}

void TestCommands::resetReleasesAfter200ms_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QByteArray>("set");
    QTest::addColumn<QByteArray>("release");

    QTest::newRow("channel 3") << "actionReset" << QByteArray("~S3") << QByteArray("~R3");
    QTest::newRow("channel 4") << "actionReset_2" << QByteArray("~S4") << QByteArray("~R4");
}

void TestCommands::resetReleasesAfter200ms()
{
    QFETCH(QString, action);
    QFETCH(QByteArray, set);
    QFETCH(QByteArray, release);

    w->findChild<QAction *>(action)->trigger();
    QVERIFY(QTest::qWaitFor([&] { return requestsWithoutTicks(*board).size() >= 2; }, 3000));
    // The exact list also guarantees that both at(0) calls below have an entry to read.
    QCOMPARE(requestsWithoutTicks(*board), QByteArrayList({set, release}));
    const qint64 delay = arrivals(*board, release).at(0) - arrivals(*board, set).at(0);
    // Times are taken on arrival, so the range leaves room for transport and a busy machine: a set
    // at 1000 ms and a release at 1215 ms give 215 and pass.
    QVERIFY2(delay >= 170 && delay <= 450, qPrintable(QStringLiteral("%1 ms").arg(delay)));
}

void TestCommands::eachResetPressHasItsOwnRelease()
{
    QAction *reset = MainWindowAccess::form(*w).actionReset_2;
    reset->trigger();
    QTest::qWait(100);
    reset->trigger();
    // Presses at 0 and 100 ms should be released near 200 and 300 ms. If the second press
    // restarted one shared timer, just three requests would come and this wait would run out.
    QVERIFY(QTest::qWaitFor([&] { return requestsWithoutTicks(*board).size() >= 4; }, 3000));
    QTest::qWait(300); // nothing more follows
    const QByteArrayList got = requestsWithoutTicks(*board);
    QVERIFY2(got == QByteArrayList({"~S4", "~S4", "~R4", "~R4"}), qPrintable(describe(got)));
    const QVector<qint64> sets = arrivals(*board, "~S4");
    const QVector<qint64> releases = arrivals(*board, "~R4");
    for (int i = 0; i < 2; ++i) {
        // First release against first set, second against second: a release moved by the other
        // press would show as a wrong delay.
        const qint64 delay = releases.at(i) - sets.at(i);
        QVERIFY2(delay >= 170 && delay <= 450,
                 qPrintable(QStringLiteral("press %1: %2 ms").arg(i + 1).arg(delay)));
    }
}

// A power pulse holds the channel for 5 s; nothing pressed meanwhile cancels
// or moves its release, and pulses on both channels run side by side.
void TestCommands::powerReleaseSurvivesLaterPresses()
{
    MainWindowForm &form = MainWindowAccess::form(*w);
    form.actionPower->trigger();
    form.actionPower_2->trigger();
    // Counted from the power presses, Set 1 comes at 1 s, the reset at 2 s with its release near
    // 2.2 s, and both power releases near 5 s.
    QTest::qWait(1000);
    form.actionSet_1->trigger();
    QTest::qWait(1000);
    form.actionReset->trigger();

    QVERIFY(QTest::qWaitFor([&] { return requestsWithoutTicks(*board).size() >= 7; }, 8000));
    QTest::qWait(300);
    QByteArrayList got = requestsWithoutTicks(*board);
    // Checked before the sort, which needs at least five entries to start from; an eighth request
    // fails here as well.
    QVERIFY2(got.size() == 7, qPrintable(describe(got)));
    // The two power releases fall due together; their order is not fixed.
    std::sort(got.begin() + 5, got.end());
    QVERIFY2(got == QByteArrayList({"~S3", "~S4", "~S3", "~S3", "~R3", "~R3", "~R4"}),
             qPrintable(describe(got)));

    const QVector<qint64> sets3 = arrivals(*board, "~S3");
    const QVector<qint64> releases3 = arrivals(*board, "~R3");
    // ~S3 was sent by the power pulse, Set 1 and the reset, in that order, so the reset's set is
    // entry 2. Its release comes first, the power pulse's second.
    const qint64 resetDelay = releases3.at(0) - sets3.at(2);
    const qint64 power3Delay = releases3.at(1) - sets3.at(0);
    const qint64 power4Delay = arrivals(*board, "~R4").at(0) - arrivals(*board, "~S4").at(0);
    QVERIFY2(resetDelay >= 170 && resetDelay <= 450,
             qPrintable(QStringLiteral("reset: %1 ms").arg(resetDelay)));
    QVERIFY2(power3Delay >= 4700 && power3Delay <= 5600,
             qPrintable(QStringLiteral("power 3: %1 ms").arg(power3Delay)));
    QVERIFY2(power4Delay >= 4700 && power4Delay <= 5600,
             qPrintable(QStringLiteral("power 4: %1 ms").arg(power4Delay)));
}

// The port moves to another board during a power pulse: the release goes to
// the board whose channel was set, at the pulse's full width, and the port
// moves after it; the other board gets the period and the heartbeats, never
// the release.
void TestCommands::releaseGoesToTheBoardWhoseChannelWasSet()
{
    PtyBoard other;
    QVERIFY(other.isValid());
    MainWindowForm &form = MainWindowAccess::form(*w);
    form.comboBox->addItem(other.portName(), other.portName());
    form.actionPower_2->trigger();
    QTest::qWait(1000);
    form.comboBox->setCurrentIndex(form.comboBox->count() - 1);
    // Read before the event loop runs again: choosing the other port must not move the link at
    // once.
    QCOMPARE(w->monitor()->port(), board->portName());

    QVERIFY(QTest::qWaitFor([&] { return requestsWithoutTicks(*board).contains("~R4"); }, 8000));
    // The period arriving at the other board shows that the port has moved.
    QVERIFY(QTest::qWaitFor([&] { return requestsWithoutTicks(other).contains("~W5"); }, 3000));
    QCOMPARE(w->monitor()->port(), other.portName());
    const QByteArrayList got = requestsWithoutTicks(*board);
    // Other requests may stand between the two, but the release has to be the last thing this
    // board receives.
    QVERIFY2(got.first() == "~S4" && got.last() == "~R4" && got.count("~R4") == 1,
             qPrintable(describe(got)));
    const qint64 width = arrivals(*board, "~R4").at(0) - arrivals(*board, "~S4").at(0);
    QVERIFY2(width >= 4700 && width <= 5600, qPrintable(QStringLiteral("%1 ms").arg(width)));
    // Waiting for a heartbeat gives a misdirected release time to turn up before the next check.
    // requestBytes() is used because the other list leaves heartbeats out.
    QVERIFY(QTest::qWaitFor([&] { return other.requestBytes().contains("~U"); }, 5000));
    QVERIFY2(!requestsWithoutTicks(other).contains("~R4"),
             qPrintable(describe(requestsWithoutTicks(other))));
    // Heartbeats went to the first board until the release, none after it.
    QVERIFY(arrivals(*board, "~U").isEmpty() ||
            arrivals(*board, "~U").last() < arrivals(*board, "~R4").at(0));

    const QString journal = w->monitor()->journal()->lastLines(20).join(QLatin1Char('\n'));
    const int waits = journal.indexOf(QStringLiteral("once the pulse under way has ended"));
    QVERIFY2(waits >= 0, qPrintable(journal));
    // The search starts at the notice of the delayed move, so a release noted before it does not
    // count; a missing line gives -1 and fails too.
    QVERIFY2(journal.indexOf(QStringLiteral("~R4 (channel 4 released)"), waits) > waits,
             qPrintable(journal));
    w.reset(); // lets go of the other board's port before that board goes
}

TARVELLE_TEST_MAIN(TestCommands)
#include "tst_commands.moc"
