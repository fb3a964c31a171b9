/*
 * Drives a LinkState through short written scripts of board, user and sleep events, then checks
 * where it ends and what it tells others. A table row holds a script and the expected outcome;
 * play() turns the script into calls on a state made new for that row, and the test compares the
 * result. One table counts the changed() signals beside the final kind, another fixes the wording,
 * the level and the loss flag, and a third asks for the user's own pause. Where answer times
 * matter, the clock is replaced before the script runs, since those times appear in the texts.
 */
#include "core/state/linkstate.h"
#include "coretestmain.h"
#include "testplatform.h"

#include <QSignalSpy>

namespace
{
// The port a step means when it names none. The busy and refused steps use it whatever port is
// selected, so they belong in scripts that chose this one.
const QString boardPort = QStringLiteral("ttyACM0");

// Plays a script of inputs: "sel[:port] none reply miss fail[:port]
// busy[:holder] refused withheld[:why] submit pause sleep wake resume" (pause and resume
// are the user's, sleep and wake the computer's).
void play(LinkState &state, const QString &script)
{
    // Steps are cut at spaces, so an argument cannot hold one. That is why the longer reasons,
    // such as the default one for withheld, are spelled out below and not in the scripts.
    for (const QString &step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The name ends at the first colon and the rest is the argument: "fail:ttyUSB9" gives
        // "fail" and "ttyUSB9", while a plain "sel" gives an empty argument, which stands for the
        // step's default.
        const QString name = step.section(QLatin1Char(':'), 0, 0);
        const QString arg = step.section(QLatin1Char(':'), 1);
        // Reply and miss report on the port the state holds at that moment, so they follow a
        // change of port; fail can name another one, to play a failure that comes too late. An
        // unknown name fails the test and ends the script, but QFAIL returns from this helper
        // only, so the caller's own checks still run.
        if (name == QLatin1String("sel"))
            state.portSelected(arg.isEmpty() ? boardPort : arg);
        else if (name == QLatin1String("none"))
            state.noPortChosen();
        else if (name == QLatin1String("reply"))
            state.replyReceived(state.port());
        else if (name == QLatin1String("miss"))
            state.noReply(state.port());
        else if (name == QLatin1String("fail"))
            state.openFailed(arg.isEmpty() ? boardPort : arg, QStringLiteral("Permission denied"));
        else if (name == QLatin1String("busy"))
            state.openFailed(boardPort, QStringLiteral("Device or resource busy"),
                             QStringLiteral("held by %1 (pid 1234)")
                                 .arg(arg.isEmpty() ? QStringLiteral("minicom") : arg));
        else if (name == QLatin1String("refused"))
            state.openRefused(boardPort, QStringLiteral("Operation not permitted"));
        else if (name == QLatin1String("withheld"))
            state.heartbeatWithheld(arg.isEmpty() ? QStringLiteral("no answer from 192.0.2.1")
                                                  : arg);
        else if (name == QLatin1String("submit"))
            state.heartbeatSubmitted();
        else if (name == QLatin1String("pause"))
            state.timerPaused(LinkState::PauseCause::Menu);
        else if (name == QLatin1String("sleep"))
            state.timerPaused(LinkState::PauseCause::Sleep);
        else if (name == QLatin1String("wake"))
            state.timerResumed(LinkState::PauseCause::Sleep);
        else if (name == QLatin1String("resume"))
            state.timerResumed(LinkState::PauseCause::Menu);
        else
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }
}
} // namespace

// Every test function makes its own LinkState, and Qt Test calls the function once for each row of
// its table, so no row depends on what an earlier one did.
class TestLinkState : public QObject
{
    Q_OBJECT

private slots:
    void followsOutcomes_data();
    void followsOutcomes();
    void describesState_data();
    void describesState();
    void recordsTimesWithoutChange();
    void pausedByUser_data();
    void pausedByUser();
    void hintIsThePlatforms();

private:
    // Qt Test runs all rows on one test object, so this platform is shared by them. A test that
    // needs other advice makes a platform of its own, as hintIsThePlatforms() does, and leaves
    // this one as it was.
    TestPlatform platform;
};

void TestLinkState::followsOutcomes_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<LinkState::Kind>("kind");
    // Signals over the whole script, the first sel included. "sel reply miss miss" gives one for
    // the choice, one for the answer, none for the first miss and one for the second: 3.
    QTest::addColumn<int>("changes");

    using K = LinkState::Kind;
    QTest::newRow("fresh") << "" << K::NoPort << 0;
    QTest::newRow("port chosen") << "sel" << K::AwaitingAnswer << 1;
    QTest::newRow("answering, ticks change nothing")
        << "sel reply reply reply reply" << K::Answering << 2;
    QTest::newRow("one miss is not enough") << "sel reply miss" << K::Answering << 2;
    // A reply sets the count of misses back, so each miss here is a first one again and the two
    // changes are those of sel and reply.
    QTest::newRow("misses must be in a row")
        << "sel reply miss reply miss reply miss" << K::Answering << 2;
    QTest::newRow("two in a row") << "sel reply miss miss" << K::NotAnswering << 3;
    QTest::newRow("more misses, no more changes")
        << "sel reply miss miss miss miss" << K::NotAnswering << 3;
    QTest::newRow("answers again") << "sel reply miss miss reply" << K::Answering << 4;
    QTest::newRow("silent from the start") << "sel miss miss" << K::NotAnswering << 2;
    QTest::newRow("cannot open, repeatedly")
        << "sel reply fail fail fail" << K::PortUnavailable << 3;
    // The kind is PortUnavailable before and after; the new reason alone makes the third change.
    // The same failure repeated, as in the row for a port that cannot be opened, adds none.
    QTest::newRow("busy after denied is news") << "sel fail busy" << K::PortUnavailable << 3;
    QTest::newRow("refused, repeatedly") << "sel refused refused" << K::PortUnavailable << 2;
    QTest::newRow("refused after denied is news") << "sel fail refused" << K::PortUnavailable << 3;
    QTest::newRow("denied after refused is news") << "sel refused fail" << K::PortUnavailable << 3;
    QTest::newRow("allowed again") << "sel refused reply" << K::Answering << 3;
    // The failure names ttyUSB9 while ttyACM0 is the chosen port, so it is passed over and the
    // count stays at 2.
    QTest::newRow("stale failure of another port") << "sel reply fail:ttyUSB9" << K::Answering << 2;
    // A missed reply means the port could be opened, so the state leaves PortUnavailable at once,
    // as change 4. It still takes the second miss of the next row to call the board silent, as
    // change 5.
    QTest::newRow("opens again but silent: one miss")
        << "sel reply fail miss" << K::AwaitingAnswer << 4;
    QTest::newRow("opens again but silent: two misses")
        << "sel reply fail miss miss" << K::NotAnswering << 5;
    QTest::newRow("opens again and answers") << "sel fail reply" << K::Answering << 3;
    QTest::newRow("withheld each tick")
        << "sel reply withheld withheld withheld" << K::HeartbeatsWithheld << 3;
    // An answer shows that the board is there, not that heartbeats are being sent. Only the submit
    // step ends the withholding, as the row for heartbeats sent again shows.
    QTest::newRow("withheld, answers to other requests")
        << "sel reply withheld reply reply" << K::HeartbeatsWithheld << 3;
    QTest::newRow("other targets fail")
        << "sel reply withheld:a withheld:b" << K::HeartbeatsWithheld << 4;
    QTest::newRow("heartbeats again") << "sel reply withheld submit submit" << K::Answering << 4;
    QTest::newRow("paused, the board still answers")
        << "sel reply pause reply reply" << K::TimerPaused << 3;
    QTest::newRow("resumed") << "sel reply pause resume" << K::Answering << 4;
    // Sleep on top of a menu pause keeps the kind but changes the text, which gains "computer
    // sleeping", so it counts: 4 changes here, and 5 once waking takes that text away again.
    QTest::newRow("menu pause then sleep") << "sel reply pause sleep" << K::TimerPaused << 4;
    QTest::newRow("menu pause outlasts the sleep")
        << "sel reply pause sleep wake" << K::TimerPaused << 5;
    QTest::newRow("waking resumes") << "sel reply sleep wake" << K::Answering << 4;
    // The resume from the menu does not end the pause that belongs to the sleep. The timer stays
    // paused and nothing is announced, so the count is the 4 reached at the sleep step.
    QTest::newRow("resumed by hand while asleep")
        << "sel reply pause sleep resume" << K::TimerPaused << 4;
    // Silence outranks a pause. The first miss changes nothing and the second makes the fourth
    // change, after those of sel, reply and pause.
    QTest::newRow("paused board stops answering")
        << "sel reply pause miss miss" << K::NotAnswering << 4;
    QTest::newRow("unavailable outranks withheld")
        << "sel withheld fail" << K::PortUnavailable << 3;
    QTest::newRow("port given up") << "sel reply none" << K::NoPort << 3;
    // Without a chosen port no outcome counts, not even the failure, which names ttyACM0 outright.
    QTest::newRow("outcomes without a port") << "none reply miss miss fail" << K::NoPort << 0;
    // Choosing the port already in use keeps what is known of it: still Answering, with no third
    // change. Another port, in the next row, goes back to waiting for a first answer.
    QTest::newRow("same port chosen again") << "sel reply sel" << K::Answering << 2;
    QTest::newRow("another port starts afresh")
        << "sel reply sel:ttyUSB1" << K::AwaitingAnswer << 3;
    QTest::newRow("misses do not carry to another port")
        << "sel reply miss sel:ttyUSB1 reply miss" << K::Answering << 4;
}

void TestLinkState::followsOutcomes()
{
    QFETCH(QString, script);
    QFETCH(LinkState::Kind, kind);
    QFETCH(int, changes);

    LinkState state(platform);
    // The spy has to be there before the script starts, or the change made by the first sel would
    // be missing from the count.
    QSignalSpy changed(&state, &LinkState::changed);
    play(state, script);
    QCOMPARE(state.kind(), kind);
    QCOMPARE(changed.count(), changes);
}

void TestLinkState::describesState_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<LinkState::Level>("level");
    // Level and loss are separate answers. A paused timer and a silent board are both a Warning,
    // but only the silent board is a loss; having no port is Unprotected and yet no loss.
    QTest::addColumn<bool>("loss");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");

    using L = LinkState::Level;
    QTest::newRow("no port") << "" << L::Unprotected << false << "No port chosen"
                             << "Tarvelle Monitor: no port chosen";
    QTest::newRow("waiting") << "sel" << L::Warning << false
                             << "Waiting for the board's first answer on ttyACM0"
                             << "Tarvelle Monitor: waiting for the board's first answer on "
                                "ttyACM0, period 5 min";
    // The tool tip is the text behind the program's name, with a small first letter and the period
    // added: "Board answering" becomes "board answering".
    QTest::newRow("answering") << "sel reply" << L::Protected << false
                               << "Board answering on ttyACM0, last answer 12:00:03"
                               << "Tarvelle Monitor: board answering on ttyACM0, last answer "
                                  "12:00:03, period 5 min";
    QTest::newRow("not answering")
        << "sel reply miss miss" << L::Warning << true
        << "Board not answering on ttyACM0, last answer 12:00:03"
        << "Tarvelle Monitor: board not answering on ttyACM0, last answer 12:00:03, period 5 min";
    // No answer has come yet, so both texts leave out the part about the last one instead of
    // showing an empty time.
    QTest::newRow("never answered")
        << "sel miss miss" << L::Warning << true << "Board not answering on ttyACM0"
        << "Tarvelle Monitor: board not answering on ttyACM0, "
           "period 5 min";
    QTest::newRow("busy") << "sel busy" << L::Unprotected << true
                          << "Port busy: held by minicom (pid 1234)"
                          << "Tarvelle Monitor: port busy: held by minicom (pid 1234), period "
                             "5 min";
    // Beside a service started by hand without an endpoint, the tray
    // program cannot be its front end: the cure is named.
    QTest::newRow("busy, held by the service")
        << "sel busy:tarvelle-monitord" << L::Unprotected << true
        << "Port busy: held by tarvelle-monitord (pid 1234). Start tarvelle-monitord with "
           "--control user, and the tray program becomes its front end instead of opening the port"
        << "Tarvelle Monitor: port busy: held by tarvelle-monitord (pid 1234), period 5 min\nStart "
           "tarvelle-monitord with --control user, and the tray program becomes its front end "
           "instead of opening the port";
#ifndef Q_OS_WIN
    // Advice is placed differently in the two texts: after a full stop in the text, but in the
    // tool tip after the period and on a line of its own.
    QTest::newRow("permission denied")
        << "sel fail" << L::Unprotected << true
        << "Port ttyACM0 unavailable: Permission denied. Join the dialout group (sudo usermod "
           "-aG dialout $USER), then log in again"
        << "Tarvelle Monitor: port ttyACM0 unavailable: Permission denied, period 5 min\nJoin "
           "the dialout group (sudo usermod -aG dialout $USER), then log in again";
#endif
    // The node is there, the unit's device policy keeps it out: not a
    // missing board, and the settings to look at are named.
    QTest::newRow("refused by the device policy")
        << "sel reply refused" << L::Unprotected << true
        << "Port ttyACM0 refused by the service's device policy (Operation not permitted). Allow "
           "it with DeviceAllow= in the unit, or look at its DevicePolicy= (systemctl cat "
           "tarvelle-monitord)"
        << "Tarvelle Monitor: port ttyACM0 refused by the service's device policy (Operation not "
           "permitted), period 5 min\nAllow it with DeviceAllow= in the unit, or look at its "
           "DevicePolicy= (systemctl cat tarvelle-monitord)";
    QTest::newRow("withheld") << "sel reply withheld" << L::Warning << true
                              << "Heartbeats withheld: no answer from 192.0.2.1"
                              << "Tarvelle Monitor: heartbeats withheld: no answer from "
                                 "192.0.2.1, period 5 min";
    QTest::newRow("paused") << "sel reply pause" << L::Warning << false << "Board timer paused"
                            << "Tarvelle Monitor: board timer paused, period 5 min";
    QTest::newRow("sleeping") << "sel reply sleep" << L::Warning << false
                              << "Board timer paused: computer sleeping"
                              << "Tarvelle Monitor: board timer paused: computer sleeping, "
                                 "period 5 min";
    // Waking takes away the mention of sleep but not the user's pause, so the words are those of a
    // plain menu pause.
    QTest::newRow("paused by hand, after a sleep")
        << "sel reply pause sleep wake" << L::Warning << false << "Board timer paused"
        << "Tarvelle Monitor: board timer paused, period 5 min";
}

void TestLinkState::describesState()
{
    QFETCH(QString, script);
    QFETCH(LinkState::Level, level);
    QFETCH(bool, loss);
    QFETCH(QString, text);
    QFETCH(QString, toolTip);

    LinkState state(platform);
    // Set before the script runs, because the time of an answer is taken when the reply step
    // comes. Each row that shows a last answer thus reads 12:00:03.
    state.setClock([] { return QDateTime(QDate(2026, 12, 16), QTime(12, 0, 3)); });
    play(state, script);
    QCOMPARE(state.level(), level);
    QCOMPARE(state.isLossOfProtection(), loss);
    QCOMPARE(state.text(), text);
    // The argument is the period in minutes, the "period 5 min" of the expected tool tips.
    QCOMPARE(state.toolTip(5), toolTip);
}

void TestLinkState::recordsTimesWithoutChange()
{
    LinkState state(platform);
    QTime now(12, 0, 3);
    // The clock reads the variable by reference, so setting it below moves the time for the next
    // call.
    state.setClock([&now] { return QDateTime(QDate(2026, 12, 16), now); });
    play(state, QStringLiteral("sel reply"));
    // Both spies start after the script, so its own two changes and its first answer are not
    // counted below.
    QSignalSpy changed(&state, &LinkState::changed);
    QSignalSpy answered(&state, &LinkState::lastAnswerChanged);

    // A further answer leaves the kind alone and so sends no changed(), yet the text moves on to
    // 12:00:06. Whoever shows that time has to follow lastAnswerChanged as well.
    now = QTime(12, 0, 6);
    state.replyReceived(state.port());
    QCOMPARE(changed.count(), 0);
    QCOMPARE(answered.count(), 1);
    QCOMPARE(answered.at(0).at(0).toDateTime().time(), now);
    QCOMPARE(state.text(), QStringLiteral("Board answering on ttyACM0, last answer 12:00:06"));

    // Submitted at 12:00:09 and written at 12:00:10: the time kept is that of the writing.
    now = QTime(12, 0, 9);
    state.heartbeatSubmitted();
    now = QTime(12, 0, 10);
    state.heartbeatWritten();
    QCOMPARE(state.lastHeartbeat().time(), now);
    QCOMPARE(changed.count(), 0);
}

// What the pause around sleep asks on waking: only the user's own pause
// and resume count.
void TestLinkState::pausedByUser_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("paused");
    QTest::newRow("never") << "sel reply" << false;
    QTest::newRow("paused") << "sel pause" << true;
    QTest::newRow("through a sleep") << "sel pause sleep wake" << true;
    QTest::newRow("resumed") << "sel pause resume" << false;
    QTest::newRow("only asleep") << "sel sleep" << false;
    // Neither another port nor giving up the port clears the user's pause.
    QTest::newRow("kept across ports") << "sel pause sel:ttyUSB1 none" << true;
}

void TestLinkState::pausedByUser()
{
    QFETCH(QString, script);
    LinkState state(platform);
    play(state, script);
    QTEST(state.isPausedByUser(), "paused");
}

// The advice for a port that does not open is the platform's it was given.
void TestLinkState::hintIsThePlatforms()
{
    TestPlatform other;
    // The hint is given the reason the port failed with, which is why "Permission denied" stands
    // twice in the expected text.
    other.hint = [](const QString &reason) { return QStringLiteral("Mind the %1").arg(reason); };
    LinkState state(other);
    play(state, QStringLiteral("sel fail"));
    QCOMPARE(
        state.text(),
        QStringLiteral("Port ttyACM0 unavailable: Permission denied. Mind the Permission denied"));
}

TARVELLE_CORE_TEST_MAIN(TestLinkState)
#include "tst_linkstate.moc"
