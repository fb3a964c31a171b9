/*
 * Checks the event journal from outside: the lines it writes to its file, and what a later run can
 * read back from them about the run before. Many tests play a script of short words through a
 * fixture, which moves a hand-set clock, drives a link state and calls the journal's event
 * methods; others write ready-made text straight into the journal's file. Both then compare the
 * returned lines, the account of the previous run's end or the list of pulses left set with exact
 * expectations. Rotation, refused writes and torn lines are provoked with real files in a
 * temporary folder. Expected times follow from the position of a step in its script, so adding a
 * step shifts them.
 */
#include "core/board/boardrequest.h"
#include "core/board/pulsescheduler.h"
#include "core/journal/eventjournal.h"
#include "core/platform/platform.h"
#include "core/state/linkstate.h"
#include "coretestmain.h"
#include "testplatform.h"

#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

namespace
{
// Some expected lines below spell this name out as ttyACM0 instead of using the constant, so a
// change here must be made there too.
const QString port = QStringLiteral("ttyACM0");

// Central European time in winter, whatever the machine's zone.
QDateTime at(int day, int hour, int minute)
{
    // The offset is in seconds, so at(16, 3, 0) is stamped 2026-12-16T03:00:00+01:00. A fixed
    // offset keeps the expected stamps independent of daylight saving rules.
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute), Qt::OffsetFromUTC, 3600);
}

// A journal in a throw-away folder whose clock the test moves.
struct Fixture {
    // The journal gets the folder's path while the members are being initialised, which works
    // because `dir` is declared before `journal`.
    Fixture() : journal(dir.path())
    {
        // The clock reads `now` at the time of the call, so a test that assigns f.now changes the
        // stamp of the next event. The lambda holds the fixture's address, so the fixture must
        // stay where it was built.
        journal.setClock([this] { return now; });
    }

    // Writes the events of a run, one minute apart from `now`:
    // start stop fed withheld busy menu heartbeat, and on a channel n:
    // powerN resetN (a pulse's set), setN releaseN (the user's), freedN (the
    // release of a pulse an earlier run left set).
    void play(const QString &script)
    {
        // Steps run strictly from left to right. Skipping empty parts makes an empty script write
        // nothing, and it guarantees channelStep at least one character to cut off.
        for (const QString &step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (step == QLatin1String("start")) {
                journal.started(QStringLiteral("1.0.0"), port);
                link.portSelected(port);
            } else if (step == QLatin1String("stop")) {
                journal.stoppedInOrder();
            } else if (step == QLatin1String("fed")) {
                // The link state is brought to "answering" first and only then handed to the
                // journal, because linkStateChanged is given the state as a whole and not the
                // single event.
                link.heartbeatSubmitted();
                link.replyReceived(link.port());
                journal.linkStateChanged(link);
            } else if (step == QLatin1String("withheld")) {
                link.heartbeatWithheld(QStringLiteral("no answer from 192.0.2.1"));
                journal.linkStateChanged(link);
            } else if (step == QLatin1String("busy")) {
                link.heartbeatSubmitted();
                // Both the system's message and the holder of the port are passed. The "port busy"
                // row expects the account of the run's end to name the holder.
                link.openFailed(port, QStringLiteral("Device or resource busy"),
                                QStringLiteral("held by minicom (pid 1234)"));
                journal.linkStateChanged(link);
            } else if (step == QLatin1String("menu")) {
                journal.menuCommand(BoardRequest::selfTestReset());
            } else if (step == QLatin1String("heartbeat")) {
                // The heartbeat's time lies three seconds before the line's own. In "start
                // withheld fed menu heartbeat" the line is stamped 03:04:00 and the heartbeat
                // 03:03:57, and the expected 03:04 shows that the line's stamp counts.
                journal.lastHeartbeatWritten(now.addSecs(-3));
            } else if (!channelStep(step)) {
                // qFail records the failure but does not leave the function, so the remaining
                // steps still run. A mistyped step therefore fails the test even if the final
                // comparison happens to match.
                QTest::qFail(qPrintable(QStringLiteral("unknown step ") + step), __FILE__,
                             __LINE__);
            }
            now = now.addSecs(60);
        }
        // Takes back the last step's minute, so `now` ends at the time of the last event: "start
        // fed withheld" runs at 03:00, 03:01 and 03:02 and leaves 03:02. A second play would begin
        // in that same minute unless the test moves the clock first. An empty script leaves 02:59.
        now = now.addSecs(-60);
    }

    // Splits a step into its action and a one-digit channel, so "power4" becomes "power" and 4. It
    // returns false for an action it doesn't know, which play turns into a test failure. Fixed
    // words such as "start" are matched before this is called.
    bool channelStep(const QString &step)
    {
        // Only the last character is read, so a script can't name a channel above 9.
        const int channel = step.right(1).toInt();
        const QString action = step.chopped(1);
        if (action == QLatin1String("power"))
            journal.pulseStarted(BoardRequest::set(channel), PulseScheduler::powerPulseMs);
        else if (action == QLatin1String("reset"))
            journal.pulseStarted(BoardRequest::set(channel), PulseScheduler::resetPulseMs);
        else if (action == QLatin1String("set"))
            journal.menuCommand(BoardRequest::set(channel));
        else if (action == QLatin1String("release"))
            journal.menuCommand(BoardRequest::release(channel));
        else if (action == QLatin1String("freed"))
            journal.leftSetPulseReleased({channel, PulseScheduler::powerPulseMs});
        else
            return false;
        // Reached only after one of the actions above has been journaled.
        return true;
    }

    // "4:5000 3:200": the channels and widths of the pulses left set.
    QString pulsesLeftSet() const
    {
        // Flattens the list to text so that a data row can state it in a few characters and a
        // failed comparison prints it readably. The order is the one the journal returns, and the
        // rows depend on it.
        QStringList pulses;
        for (const EventJournal::LeftSetPulse &pulse : journal.pulsesLeftSet())
            pulses << QStringLiteral("%1:%2").arg(pulse.channel).arg(pulse.widthMs);
        return pulses.join(QLatin1Char(' '));
    }

    // Members are built in the order declared and destroyed in reverse. The folder must come
    // before the journal, so that its path exists when the journal is built and it is removed only
    // after the journal is gone; `platform` must come before `link`, which is built from it.
    QTemporaryDir dir;
    QDateTime now = at(16, 3, 0);
    EventJournal journal;
    TestPlatform platform;
    LinkState link{platform};
};
} // namespace

// Qt Test runs a slot once for each row that the slot of the same name ending in _data adds. The
// tests build their own fixtures or journals, so they share no journal file. What they change for
// the whole process, an environment variable or a file size limit, has to be put back.
class TestEventJournal : public QObject
{
    Q_OBJECT

private slots:
    void stampsLocalTimeWithOffset_data();
    void stampsLocalTimeWithOffset();
    void findsItsFolder();
    void keepsOneOlderFile();
    void survivesAnUnwritableFolder();
    void tellsHowThePreviousRunEnded_data();
    void tellsHowThePreviousRunEnded();
    void readsRecordsNotProse_data();
    void readsRecordsNotProse();
    void findsPulsesLeftSet_data();
    void findsPulsesLeftSet();
    void findsPulsesLeftSetInOlderLines_data();
    void findsPulsesLeftSetInOlderLines();
    void readsPastControlCharacters();
    void replacesControlCharacters();
    void writesWholeLinesOrNone_data();
    void writesWholeLinesOrNone();
    void tornTailIsSkippedAndRepaired();
    void boundHoldsWhenRotationFails();
};

// The wall time is the same in the three rows and only the offset differs. The last is -(3 * 3600
// + 1800) = -12600 seconds, which must come out as -03:30, with the sign applying to hours and
// minutes together. UTC is written as +00:00, not as Z.
void TestEventJournal::stampsLocalTimeWithOffset_data()
{
    QTest::addColumn<int>("offsetSeconds");
    QTest::addColumn<QString>("stamp");
    QTest::newRow("east") << 3600 << "2026-12-16T03:12:00+01:00";
    QTest::newRow("utc") << 0 << "2026-12-16T03:12:00+00:00";
    QTest::newRow("west, half hours") << -(3 * 3600 + 1800) << "2026-12-16T03:12:00-03:30";
}

void TestEventJournal::stampsLocalTimeWithOffset()
{
    QFETCH(int, offsetSeconds);
    QFETCH(QString, stamp);

    Fixture f;
    f.now = QDateTime(QDate(2026, 12, 16), QTime(3, 12), Qt::OffsetFromUTC, offsetSeconds);
    f.play(QStringLiteral("start"));
    // Compares the whole line: stamp, readable text, then the record as compact JSON with its keys
    // in alphabetical order. Later runs parse these lines, so a change of format shows up here.
    QCOMPARE(f.journal.lastLines(),
             QStringList{stamp + QStringLiteral(" Started Tarvelle Monitor 1.0.0, port ttyACM0 "
                                                "{\"kind\":\"started\",\"port\":"
                                                "\"ttyACM0\",\"version\":\"1.0.0\"}")});

    // The machine's own zone also carries its offset.
    const QString local = EventJournal::timestamp(QDateTime::currentDateTime());
    // The machine's zone is unknown, so only the shape is checked: seconds without fractions and a
    // numeric offset with a colon.
    QVERIFY2(
        QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:"
                                          "\\d\\d$"))
            .match(local)
            .hasMatch(),
        qPrintable(local));
}

void TestEventJournal::findsItsFolder()
{
#ifdef Q_OS_WIN
    QCOMPARE(EventJournal(Platform::system().stateFolder()).filePath(),
             QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
                 QStringLiteral("/events.log"));
    return;
#endif
    const QByteArray saved = qgetenv("XDG_STATE_HOME");
    // The variable belongs to the whole process. The guard puts it back even when a QCOMPARE
    // fails, since that returns from the function at once.
    const auto restore = qScopeGuard([&saved] { qputenv("XDG_STATE_HOME", saved); });

    qputenv("XDG_STATE_HOME", "/srv/state");
    QCOMPARE(EventJournal(Platform::system().stateFolder()).filePath(),
             QStringLiteral("/srv/state/tarvelle-monitor/events.log"));
    // An empty value and a relative path are both expected to be ignored in favour of the default
    // below the home directory, as the XDG base directory rules ask.
    for (const QByteArray &ignored : {QByteArray(), QByteArray("relative/state")}) {
        qputenv("XDG_STATE_HOME", ignored);
        QCOMPARE(EventJournal(Platform::system().stateFolder()).filePath(),
                 QDir::homePath() + QStringLiteral("/.local/state/tarvelle-monitor/events.log"));
    }
}

void TestEventJournal::keepsOneOlderFile()
{
    Fixture f;
    const qint64 bound = 1000;
    f.journal.setMaxBytes(bound);
    QStringList written;
    for (int i = 0; i < 60; ++i) {
        const QString text = QStringLiteral("Menu: command %1").arg(i);
        QVERIFY(f.journal.append(text));
        written << text;
        // Checked after every append, because the bound must hold at each moment and not just once
        // rotation has happened.
        QVERIFY(QFileInfo(f.journal.filePath()).size() <= bound);
    }
    QVERIFY(QFileInfo(f.journal.olderFilePath()).size() <= bound);
    // Sixty lines of 58 or 59 bytes come to about 3500 bytes, enough for several rotations at a
    // bound of 1000. Exactly two files may remain, so an older file is replaced and not numbered
    // onward.
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files),
             (QStringList{QStringLiteral("events.log"), QStringLiteral("events.log.1")}));

    // The viewer's lines run across both files, oldest first, and end with the
    // newest.
    const QStringList lines = f.journal.lastLines(20);
    QCOMPARE(lines.size(), 20);
    // Shows that the current file is too small to hold twenty such lines, so some of those
    // returned must have come from the older file.
    QVERIFY(QFileInfo(f.journal.filePath()).size() < 20 * lines.last().size());
    // Of the sixty texts the last twenty are numbers 40 to 59, so line i must carry written.at(40
    // + i). The leading space and the record that follows keep a match from ending inside another
    // number.
    for (int i = 0; i < lines.size(); ++i)
        QVERIFY2(lines.at(i).endsWith(QLatin1Char(' ') + written.at(40 + i) +
                                      QStringLiteral(" {\"kind\":\"note\"}")),
                 qPrintable(lines.at(i)));
    // No more than there is.
    const QStringList all = f.journal.lastLines(500);
    // The two files together hold at most 2000 bytes, which is fewer than sixty of these lines.
    // Asking for 500 returns what is left, and its tail must equal the shorter answer.
    QVERIFY(all.size() < 60);
    QCOMPARE(all.mid(all.size() - lines.size()), lines);
}

void TestEventJournal::survivesAnUnwritableFolder()
{
    // A folder below a regular file cannot be made, not even by root.
    QTemporaryDir dir;
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    EventJournal journal(blocker + QStringLiteral("/state"));
    QSignalSpy failed(&journal, &EventJournal::writeFailed);
    // The expected warning has to be announced before it is printed, and one announcement covers
    // one message. A second warning from the calls below would not be covered by it.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("event journal cannot be written")));
    QVERIFY(!journal.append(QStringLiteral("one")));
    QVERIFY(!journal.append(QStringLiteral("two")));
    journal.stoppedInOrder();
    // Three writes failed, the two appends and the orderly stop, but only the first is reported.
    // Without this a full disk would raise a message for each event.
    QCOMPARE(failed.count(), 1);
    QVERIFY(failed.at(0).at(0).toString().contains(blocker));
    QVERIFY(journal.lastLines().isEmpty());
    QVERIFY(journal.previousRunEnding().isEmpty());

    // Once it works again, the next failure is news.
    QVERIFY(QFile::remove(blocker));
    // This append must create the folder itself, as the path is free again. Its success is also
    // what allows the next failure to be reported.
    QVERIFY(journal.append(QStringLiteral("three")));
    QVERIFY(QDir(blocker).removeRecursively());
    // Puts a regular file back where the folder was, so the same journal object meets the first
    // obstacle again.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("event journal cannot be written")));
    QVERIFY(!journal.append(QStringLiteral("four")));
    QCOMPARE(failed.count(), 2);
}

void TestEventJournal::tellsHowThePreviousRunEnded_data()
{
    // Qt Test checks the type of each value against its column at run time. That is why the small
    // bound is written qint64(600): a plain 600 is an int and would not match.
    QTest::addColumn<QString>("script");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<QString>("ending");

    const qint64 roomy = EventJournal::defaultMaxBytes;
    // Builds the expected sentence, with the activity as an optional second part.
    // unexpected("03:01") ends after "(its last record)", and a second argument is added after a
    // semicolon.
    const auto unexpected = [](const char *when, const QString &activity = QString()) {
        return QStringLiteral("The previous run ended unexpectedly after %1 (its last record)")
                   .arg(QLatin1String(when)) +
               (activity.isEmpty() ? QString() : QStringLiteral("; ") + activity);
    };
    const QString withheld =
        QStringLiteral("heartbeats were being withheld (no answer from 192.0.2.1)");
    const QString fed = QStringLiteral("the board was being fed normally");
    QTest::newRow("no journal") << "" << roomy << "";
    QTest::newRow("in order") << "start fed withheld stop" << roomy << "";
    QTest::newRow("withheld") << "start fed withheld" << roomy << unexpected("03:02", withheld);
    QTest::newRow("fed, later lines")
        << "start withheld fed menu heartbeat" << roomy << unexpected("03:04", fed);
    QTest::newRow("port busy")
        << "start busy" << roomy
        << unexpected("03:01",
                      QStringLiteral("the port was unavailable (held by minicom (pid 1234))"));
    // A run that never journaled its link gives no activity, so the sentence must end without one.
    QTest::newRow("nothing known") << "start menu" << roomy << unexpected("03:01");
    QTest::newRow("an earlier run failed, the last did not")
        << "start withheld start fed stop" << roomy << "";
    QTest::newRow("a crash after an orderly run")
        << "start stop start fed" << roomy << unexpected("03:03", fed);
    // Eight steps put the last record at 03:07. The small bound pushes the start and the withheld
    // line out of the current file, so the reader has to go on into the older one to learn what
    // the run was doing.
    QTest::newRow("run began before the rotation") << "start withheld menu menu menu menu menu menu"
                                                   << qint64(600) << unexpected("03:07", withheld);
}

void TestEventJournal::tellsHowThePreviousRunEnded()
{
    QFETCH(QString, script);
    QFETCH(qint64, maxBytes);
    QFETCH(QString, ending);

    Fixture f;
    f.journal.setMaxBytes(maxBytes);
    f.play(script);
    // Moves the clock to the later run's start. The expected times must still be those of the last
    // record, not of the moment of asking.
    f.now = at(16, 9, 0);
    QCOMPARE(f.journal.previousRunEnding(), ending);
    if (maxBytes < EventJournal::defaultMaxBytes) {
        // The case must really split the run across the two files.
        QFile current(f.journal.filePath());
        QVERIFY(current.open(QIODevice::ReadOnly));
        QVERIFY(!current.readAll().contains("Started"));
    }
}

// The analysis goes by each line's record: the text may be worded in any
// way. Journals written before lines carried records are read by their fixed
// openings, also where the two forms meet in one file.
void TestEventJournal::readsRecordsNotProse_data()
{
    QTest::addColumn<QString>("journal");
    QTest::addColumn<QString>("ending");

    // Rows that expect a crash share this time, so their last line has to be stamped 03:05.
    const QString after =
        QStringLiteral("The previous run ended unexpectedly after 03:05 (its last "
                       "record)");
    // Ends in the withheld state at 03:02. A row that adds an unrelated line at 03:05 checks that
    // the time comes from the last line while the activity comes from the last link line.
    const QString oldRun =
        QStringLiteral("2026-12-16T03:00:00+01:00 Started Tarvelle Monitor 1.0.0, port ttyACM0\n"
                       "2026-12-16T03:01:00+01:00 Link answering: Board answering on ttyACM0, "
                       "last answer 03:01:00\n"
                       "2026-12-16T03:02:00+01:00 Link withheld: Heartbeats withheld: no answer "
                       "from 192.0.2.1\n");
    QTest::newRow("old lines, crashed")
        << oldRun + "2026-12-16T03:05:00+01:00 Menu: Set channel 3\n"
        << after + "; heartbeats were being withheld (no answer from 192.0.2.1)";
    QTest::newRow("old lines, in order") << oldRun + "2026-12-16T03:05:00+01:00 Stopped in order\n"
                                         << "";
    // The first run was withheld and the second answering. Expecting "fed normally" shows that the
    // older run's state is not carried past the new start.
    QTest::newRow("old run ended in order, new run crashed")
        << oldRun + "2026-12-16T03:03:00+01:00 Stopped in order\n"
                    "2026-12-16T03:04:00+01:00 Gestartet {\"kind\":\"started\",\"port\":\"\","
                    "\"version\":\"1.1\"}\n"
                    "2026-12-16T03:05:00+01:00 Karte antwortet {\"kind\":\"link\","
                    "\"state\":\"answering\",\"port\":\"ttyACM0\",\"detail\":\"\"}\n"
        << after + "; the board was being fed normally";
    QTest::newRow("reworded stop")
        << "2026-12-16T03:04:00+01:00 Gestartet {\"kind\":\"started\"}\n"
           "2026-12-16T03:05:00+01:00 Ordentlich beendet {\"kind\":\"stopped\"}\n"
        << "";
    QTest::newRow("a note that reads like a stop is none")
        << "2026-12-16T03:04:00+01:00 Gestartet {\"kind\":\"started\"}\n"
           "2026-12-16T03:05:00+01:00 Stopped in order {\"kind\":\"note\"}\n"
        << after;
    // The last line has three opening braces: one in the text, one that starts the record and one
    // inside the quoted detail. Only the middle one is right. Starting at the first would find a
    // stop, and so would a plain search for the word "stopped".
    QTest::newRow("the text may hold a brace")
        << "2026-12-16T03:04:00+01:00 Gestartet {\"kind\":\"started\"}\n"
           "2026-12-16T03:05:00+01:00 Link withheld: x {\"kind\":\"stopped\"} {\"kind\":\"link\","
           "\"state\":\"withheld\",\"detail\":\"a {\\\"kind\\\":\\\"stopped\\\"}\"}\n"
        << after + "; heartbeats were being withheld (a {\"kind\":\"stopped\"})";
}

void TestEventJournal::readsRecordsNotProse()
{
    QFETCH(QString, journal);
    QFETCH(QString, ending);
    Fixture f;
    QFile file(f.journal.filePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(journal.toUtf8());
    file.close();
    f.now = at(16, 9, 0);
    QCOMPARE(f.journal.previousRunEnding(), ending);
}

// A pulse's set without a later release of its channel is left set, whatever
// happened in between; the channel's last change decides.
void TestEventJournal::findsPulsesLeftSet_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<QString>("left");

    const qint64 roomy = EventJournal::defaultMaxBytes;
    QTest::newRow("no journal") << "" << roomy << "";
    QTest::newRow("released in time") << "start power4 release4 fed" << roomy << "";
    QTest::newRow("cut short") << "start fed power4 heartbeat" << roomy << "4:5000";
    QTest::newRow("two pulses") << "start reset3 power4" << roomy << "3:200 4:5000";
    QTest::newRow("one of two released") << "start reset3 power4 release3" << roomy << "4:5000";
    QTest::newRow("the user's set is left alone") << "start set4 set3" << roomy << "";
    QTest::newRow("the user's set after a pulse") << "start power4 release4 set4" << roomy << "";
    // The user's set takes the channel over from the pulse. A later run must not release it, as
    // that would undo something the user asked for.
    QTest::newRow("the user's set within a pulse") << "start power4 set4" << roomy << "";
    QTest::newRow("a pulse after the user's set") << "start set4 power4" << roomy << "4:5000";
    QTest::newRow("ended in order") << "start power4 release4 stop" << roomy << "";
    QTest::newRow("released by a later run") << "start power4 start freed4 fed" << roomy << "";
    // A run that never had a port could not release it: the next one must.
    QTest::newRow("passed on by a run without a port")
        << "start power4 start withheld" << roomy << "4:5000";
    // Here the pulse itself must have moved to the older file, which the test confirms by looking
    // for ~S4 in the current one.
    QTest::newRow("set before the rotation")
        << "start power4 menu menu menu menu menu menu" << qint64(600) << "4:5000";
}

void TestEventJournal::findsPulsesLeftSet()
{
    QFETCH(QString, script);
    QFETCH(qint64, maxBytes);
    QFETCH(QString, left);

    Fixture f;
    f.journal.setMaxBytes(maxBytes);
    f.play(script);
    QCOMPARE(f.pulsesLeftSet(), left);
    if (maxBytes < EventJournal::defaultMaxBytes) {
        QFile current(f.journal.filePath());
        QVERIFY(current.open(QIODevice::ReadOnly));
        QVERIFY(!current.readAll().contains("~S4"));
    }
}

// Menu lines written before their records carried the channel are read from
// the request's bytes their command starts with; the fields win where there
// are any, in whatever words the line is written.
void TestEventJournal::findsPulsesLeftSetInOlderLines_data()
{
    QTest::addColumn<QString>("journal");
    QTest::addColumn<QString>("left");

    const QString start =
        QStringLiteral("2026-12-16T03:00:00+01:00 Started Tarvelle Monitor 1.0.0, port ttyACM0\n");
    QTest::newRow("no records, cut short")
        << start + "2026-12-16T03:01:00+01:00 Menu: ~S4 (channel 4 pulse of 5000 ms)\n"
        << "4:5000";
    QTest::newRow("no records, released")
        << start + "2026-12-16T03:01:00+01:00 Menu: ~S3 (channel 3 pulse of 200 ms)\n"
                   "2026-12-16T03:01:00+01:00 Menu: ~R3 (channel 3 released)\n"
        << "";
    // The first line has the bytes of a set but no pulse width, so it is the user's. The second
    // has no request bytes at all and must not be mistaken for a pulse either.
    QTest::newRow("no records, the user's set")
        << start + "2026-12-16T03:01:00+01:00 Menu: ~S4 (channel 4 set)\n"
                   "2026-12-16T03:02:00+01:00 Menu: Set channel 3\n"
        << "";
    // The widths are the other way round from the rows above, with 200 ms on channel 4 and 5000 ms
    // on channel 3. The result 3:5000 can therefore only come from the line, not from a width
    // assumed for the channel.
    QTest::newRow("records without the channel")
        << start + "2026-12-16T03:01:00+01:00 Menu: ~S4 (channel 4 pulse of 200 ms) "
                   "{\"kind\":\"menu\",\"command\":\"~S4 (channel 4 pulse of 200 ms)\"}\n"
                   "2026-12-16T03:02:00+01:00 Menu: ~S3 (channel 3 pulse of 5000 ms) "
                   "{\"kind\":\"menu\",\"command\":\"~S3 (channel 3 pulse of 5000 ms)\"}\n"
                   "2026-12-16T03:03:00+01:00 Menu: ~R4 (channel 4 released) "
                   "{\"kind\":\"menu\",\"command\":\"~R4 (channel 4 released)\"}\n"
        << "3:5000";
    // The texts give no width and use the same ~S3 for a pulse and for the user's set. Only the
    // action field tells them apart: channel 3 ends as the user's, channel 4 as a pulse.
    QTest::newRow("reworded, by the fields")
        << start + "2026-12-16T03:01:00+01:00 Kanal 4 ~S4 Puls {\"kind\":\"menu\","
                   "\"action\":\"pulse\",\"channel\":4,\"width_ms\":5000}\n"
                   "2026-12-16T03:02:00+01:00 Kanal 3 ~S3 Puls {\"kind\":\"menu\","
                   "\"action\":\"pulse\",\"channel\":3,\"width_ms\":200}\n"
                   "2026-12-16T03:03:00+01:00 Kanal 3 ~S3 gesetzt {\"kind\":\"menu\","
                   "\"action\":\"set\",\"channel\":3}\n"
        << "4:5000";
    // The torn line already shows ~R4, but without its line end it doesn't count. The pulse is
    // still reported, so a release that may not have been journaled fully is done again.
    QTest::newRow("torn last line")
        << start + "2026-12-16T03:01:00+01:00 Menu: ~S4 (channel 4 pulse of 5000 ms)\n"
                   "2026-12-16T03:02:00+01:00 Menu: ~R4 (channel 4 rel"
        << "4:5000";
    // An older run journaled a client's text as it came.
    const QString pulse = QStringLiteral(
        "2026-12-16T03:02:00+01:00 Menu: ~S4 (channel 4 pulse of 5000 ms) {\"kind\":\"menu\","
        "\"action\":\"pulse\",\"channel\":4,\"width_ms\":5000}\n");
    // The character stands in a line before the pulse. A reader that stopped at it, or dropped
    // what follows, would miss the pulse and leave the channel set.
    for (const ushort control : {0x00, 0x01, 0x1b, 0x7f, 0x85}) {
        QTest::newRow(
            qPrintable(QStringLiteral("U+%1 before a pulse").arg(control, 4, 16, QLatin1Char('0'))))
            << start + "2026-12-16T03:01:00+01:00 Settings refused: targets 192.0.2.1" +
                   QChar(control) + "x {\"kind\":\"note\"}\n" + pulse
            << "4:5000";
    }
    // The counterpart to the rows above: reading must go on far enough to find the release as
    // well, or a finished pulse would be reported.
    QTest::newRow("a NUL line, then a pulse and its release")
        << start + QChar(0) + "\n" + pulse +
               "2026-12-16T03:03:00+01:00 Menu: ~R4 (channel 4 released) {\"kind\":\"menu\","
               "\"action\":\"release\",\"channel\":4}\n"
        << "";
}

void TestEventJournal::findsPulsesLeftSetInOlderLines()
{
    QFETCH(QString, journal);
    QFETCH(QString, left);
    Fixture f;
    QFile file(f.journal.filePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(journal.toUtf8());
    file.close();
    QCOMPARE(f.pulsesLeftSet(), left);
}

// What an older run left in the file is read past, and shown without it.
void TestEventJournal::readsPastControlCharacters()
{
    Fixture f;
    f.play("start");
    {
        // The inner block closes the file, which flushes these bytes before the journal appends
        // its own line.
        QFile file(f.journal.filePath());
        QVERIFY(file.open(QIODevice::Append));
        static const char raw[] = "2026-12-16T03:01:00+01:00 targets a\0b\x1b[2J\n\0\n";
        // The text contains NUL bytes, so its length must be given; a call that measures the
        // string would stop after "targets a". The 1 taken off is the terminator the compiler
        // adds.
        file.write(raw, sizeof raw - 1);
    }
    f.now = f.now.addSecs(120);
    f.play("withheld");
    const QStringList lines = f.journal.lastLines();
    // The started line, the two raw ones and the withheld line. The line that held a lone NUL is
    // kept as a replacement character and not dropped.
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.at(1), QStringLiteral("2026-12-16T03:01:00+01:00 targets a\ufffdb\ufffd[2J"));
    QCOMPARE(lines.at(2), QStringLiteral("\ufffd"));
    QVERIFY(lines.at(3).contains(QLatin1String("Link withheld")));
    QVERIFY(f.journal.previousRunEnding().contains(QLatin1String("withheld")));
}

// Nothing a client, a port's name or an error sends reaches the file raw:
// neither in the text nor in the record's fields.
void TestEventJournal::replacesControlCharacters()
{
    Fixture f;
    // A letter after each character keeps neighbouring replacements apart, so the expected text
    // shows what became of every single one.
    QString hostile = QStringLiteral("a");
    for (const ushort control : {0x00, 0x07, 0x09, 0x0a, 0x0d, 0x1b, 0x7f, 0x85, 0x9b, 0x2028})
        hostile += QChar(control) + QStringLiteral("b");
    f.journal.started(QStringLiteral("1.0.0"), hostile);
    f.journal.pingModeChanged(true, hostile);
    QVERIFY(f.journal.append(hostile));

    QFile file(f.journal.filePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Three events, three line ends. The line feed within the hostile text must not have added
    // one, or a client could write journal lines of its own.
    QCOMPARE(bytes.count('\n'), 3);
    // The cast matters where char is signed: bytes of a multi-byte UTF-8 character would be
    // negative and fail the comparison with 0x20. U+0085 and U+009B are also multi-byte in UTF-8
    // and would pass here; the comparison with the expected text covers them.
    for (const char byte : bytes)
        QVERIFY2(byte == '\n' || (uchar(byte) >= 0x20 && byte != 0x7f),
                 qPrintable(QString::number(byte)));
    QVERIFY(!bytes.contains("\\u00"));
    // Tab, line feed, carriage return and U+2028 become spaces; the other six become U+FFFD.
    const QString expected = QStringLiteral("a\ufffdb\ufffdb b b b\ufffdb\ufffdb\ufffdb\ufffdb b");
    const QStringList lines = f.journal.lastLines();
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines.at(1).contains(QStringLiteral("\"targets\":\"%1\"").arg(expected)),
             qPrintable(lines.at(1)));
    QVERIFY(lines.at(2).contains(QLatin1Char(' ') + expected + QLatin1Char(' ')));
    QVERIFY(lines.at(0).contains(QStringLiteral("\"port\":\"%1\"").arg(expected)));
}

#ifdef Q_OS_UNIX
void TestEventJournal::writesWholeLinesOrNone_data()
{
    // The error number serves twice: for the warning to expect and for the ending of the reported
    // message.
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("error");
    QTest::newRow("disk full") << "full" << ENOSPC;
    // The file may grow by a few bytes only: the system writes part of the
    // line, then refuses the rest.
    QTest::newRow("cut short") << "short" << EFBIG;
}

// A failed append leaves no part of its line behind, names the system's
// reason, and the next append starts a line of its own.
void TestEventJournal::writesWholeLinesOrNone()
{
    QFETCH(QString, how);
    QFETCH(int, error);
    Fixture f;
    f.play("start fed");
    QSignalSpy failed(&f.journal, &EventJournal::writeFailed);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QString::fromLocal8Bit(strerror(error))));
    // This object is not opened; it only measures the file, before and after the failed append.
    QFile file(f.journal.filePath());
    const qint64 size = file.size();

    bool appended = true;
    if (how == QLatin1String("full")) {
        QVERIFY(QFile::rename(f.journal.filePath(), f.dir.filePath(QStringLiteral("kept"))));
        // Every write to /dev/full fails with ENOSPC. The real journal waits under another name
        // meanwhile, and the remove below deletes the link, not the device.
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), f.journal.filePath()));
        appended = f.journal.append(QStringLiteral("Menu: Set channel 4"));
        QVERIFY(QFile::remove(f.journal.filePath()));
        QVERIFY(QFile::rename(f.dir.filePath(QStringLiteral("kept")), f.journal.filePath()));
    } else {
        struct sigaction ignore = {};
        struct sigaction old = {};
        // Going over the file size limit raises SIGXFSZ, whose default action ends the process.
        // With the signal ignored, the write returns EFBIG instead.
        ignore.sa_handler = SIG_IGN;
        QVERIFY(sigaction(SIGXFSZ, &ignore, &old) == 0);
        rlimit limit = {};
        QVERIFY(getrlimit(RLIMIT_FSIZE, &limit) == 0);
        const rlimit unlimited = limit;
        // Leaves room for two bytes of the new line, so the first write is cut short and the next
        // is refused. Only the soft limit is lowered, which lets an ordinary user raise it again.
        limit.rlim_cur = rlim_t(size + 2);
        QVERIFY(setrlimit(RLIMIT_FSIZE, &limit) == 0);
        appended = f.journal.append(QStringLiteral("Menu: Set channel 4"));
        // The limit holds for the whole process, including a test log written to a file. The
        // result is therefore kept in `appended` and checked only once limit and signal handling
        // are back.
        QVERIFY(setrlimit(RLIMIT_FSIZE, &unlimited) == 0);
        QVERIFY(sigaction(SIGXFSZ, &old, nullptr) == 0);
    }
    QVERIFY(!appended);
    QCOMPARE(failed.count(), 1);
    QVERIFY2(failed.at(0).at(0).toString().endsWith(QString::fromLocal8Bit(strerror(error))),
             qPrintable(failed.at(0).at(0).toString()));
    // The two bytes that did fit must have been removed again.
    QCOMPARE(file.size(), size);

    f.now = f.now.addSecs(60);
    QVERIFY(f.journal.append(QStringLiteral("Menu: Set channel 3")));
    const QStringList lines = f.journal.lastLines();
    // The lines from 03:00 and 03:01 and the new one at 03:02, with nothing of the failed append
    // between them.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.last(),
             QStringLiteral("2026-12-16T03:02:00+01:00 Menu: Set channel 3 {\"kind\":\"note\"}"));
}
#else
// The slots are declared on every platform, so they need a definition here too or the test would
// not link.
void TestEventJournal::writesWholeLinesOrNone_data() {}
void TestEventJournal::writesWholeLinesOrNone()
{
    QSKIP("needs /dev/full and file size limits");
}
#endif

// A line torn by an earlier crash is no event: the reader leaves it out, and
// the next line does not glue itself to it.
void TestEventJournal::tornTailIsSkippedAndRepaired()
{
    Fixture f;
    f.play("start fed stop");
    {
        QFile file(f.journal.filePath());
        QVERIFY(file.open(QIODevice::Append));
        // Ends inside the stamp and without a line end, as a write cut off by a crash would.
        file.write("2026-12-16T03:0");
    }
    QCOMPARE(f.journal.lastLines().size(), 3);
    // The last whole line is the orderly stop, so the torn piece must not make the run look
    // crashed.
    QCOMPARE(f.journal.previousRunEnding(), QString());

    f.now = at(16, 9, 0);
    f.journal.started(QStringLiteral("1.0.1"), port);
    const QStringList lines = f.journal.lastLines();
    // Three lines of the first run and the new start. The torn piece must not turn up as a line of
    // its own, even after something was written behind it.
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.last(),
             QStringLiteral("2026-12-16T09:00:00+01:00 Started Tarvelle Monitor 1.0.1, port %1 "
                            "{\"kind\":\"started\",\"port\":\"%1\",\"version\":\"1.0.1\"}")
                 .arg(port));
    QFile file(f.journal.filePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The two literals join to "03:02026", which is what the file would contain if the new stamp
    // had been written directly after the torn one.
    QVERIFY(!file.readAll().contains("03:0"
                                     "2026"));
}

// Where the full file cannot move aside, it stops growing at its bound, and
// says so once.
void TestEventJournal::boundHoldsWhenRotationFails()
{
    Fixture f;
    const qint64 bound = 1000;
    f.journal.setMaxBytes(bound);
    // A directory at the older file's path keeps the full journal from being renamed to it.
    QVERIFY(QDir().mkpath(f.journal.olderFilePath()));
    QSignalSpy failed(&f.journal, &EventJournal::writeFailed);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot move .* aside")));
    int refused = 0;
    for (int i = 0; i < 60; ++i) {
        if (!f.journal.append(QStringLiteral("Menu: command %1").arg(i)))
            ++refused;
        QVERIFY(QFileInfo(f.journal.filePath()).size() <= bound);
    }
    // At 58 or 59 bytes a line, at most 17 of the 60 fit into 1000 bytes. The rest must be refused
    // with a false result, though only the first refusal sends the signal.
    QVERIFY(refused > 0);
    QCOMPARE(failed.count(), 1);
    QVERIFY(failed.at(0).at(0).toString().contains(f.journal.filePath()));
}

// A class with Q_OBJECT that is declared in a source file needs its moc output included after the
// declaration, so the include below has to stay and to match this file's name.
TARVELLE_CORE_TEST_MAIN(TestEventJournal)
#include "tst_eventjournal.moc"
