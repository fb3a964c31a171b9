/*
 * Checks how ping mode decides whether a tick feeds the board. A shell script named ping, placed
 * first on PATH, plays the host; the window's own heartbeat timer is stopped and the tests call
 * timer_int() themselves. The verdict is read from the debug output, the outcome from the ~U that
 * reaches the board or stays away. The script and PATH must be ready before the tick, while window
 * and script directory are made anew for each test and the board is shared. The last tests cover
 * how the page's settings are stored and loaded.
 */
#include "debugcapture.h"
#include "supervision.h"
#include "testmain.h"

#include "core/heartbeat/heartbeat.h"
#include "core/monitor.h"
#include "core/state/linkstate.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QSlider>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>
#include <sys/types.h>

using namespace Supervision;

namespace
{
// The exact debug texts a finished check must produce; a check gives one of them, however many
// targets it had.
const QString alive = QStringLiteral("it's alive");
const QString dead = QStringLiteral("it's dead");
} // namespace

class TestPingMode : public QObject
{
    Q_OBJECT

    TestPlatform platform;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void tick_data();
    void tick();
    void slowPing_data();
    void slowPing();
    void ruleDecides_data();
    void ruleDecides();
    void realPingToLoopback();
    void toggleStoresModeAndEnablesPage();
    void finishedAddressEditIsStored();
    void ruleChoiceStoredAndLoaded();

private:
    // A stand-in for ping, first on PATH: it notes its arguments and its
    // process id, then does what the test asks.
    void installStub(const QString &behaviour);
    QStringList stubArguments() const;
    qint64 stubPid() const;
    void putOnPath(bool withSystemPath);

    QByteArray systemPath;
    QLocale systemLocale;
    // Shared by the tests, so init() clears its record first. It is declared before w and so
    // outlives the window that has its port open.
    std::unique_ptr<PtyBoard> board;
    std::unique_ptr<MainWindow> w;
    std::unique_ptr<QTemporaryDir> stubDir;
};

void TestPingMode::initTestCase()
{
    // Saved before a test changes them; cleanup() puts both back, so that neither a stub directory
    // nor a foreign locale carries over to the next test.
    systemPath = qgetenv("PATH");
    systemLocale = QLocale();
    board = std::make_unique<PtyBoard>();
    QVERIFY(board->isValid());
    platform.ports = ([this] { return FakePorts::usb({board->portName()}); });
}

void TestPingMode::cleanupTestCase()
{
    platform.ports = {};
}

void TestPingMode::init()
{
    // The scan finds the board; its heartbeat timer is stopped at once, so
    // every tick here is one the test runs itself.
    resetSettings();
    board->clear();
    w = std::make_unique<MainWindow>(TestWindow::options(platform));
    MainWindowAccess::heartbeatTimer(*w)->stop();
    // Waits out the two start-up requests and takes them off the record, so a later list holds
    // just what the tick sent.
    QCOMPARE(flush(*w, *board), QByteArrayList({"~W5", "~W5"}));
    stubDir = std::make_unique<QTemporaryDir>();
    QVERIFY(stubDir->isValid());
}

void TestPingMode::cleanup()
{
    // The window goes first, while the stub it may still be running has its directory.
    w.reset();
    qputenv("PATH", systemPath);
    QLocale::setDefault(systemLocale);
    // A stub that outlived a failed test is ended by the id it noted.
    const qint64 pid = stubPid();
    // The test for a positive id matters: kill() with 0 would signal this program's whole process
    // group. An id without a /proc entry has already ended.
    if (pid > 0 && QFile::exists(QStringLiteral("/proc/%1").arg(pid)))
        ::kill(pid_t(pid), SIGKILL);
    // Last, because stubPid() reads its file from this directory.
    stubDir.reset();
}

void TestPingMode::installStub(const QString &behaviour)
{
    QFile stub(stubDir->filePath(QStringLiteral("ping")));
    QVERIFY(stub.open(QIODevice::WriteOnly));
    // One argument goes on each line, and a later run overwrites both files. The id is noted
    // before the behaviour runs, so it is there even if that part never returns. The three-value
    // arg() fills all places in one pass, so a percent sign in a path or behaviour is not taken
    // for a place.
    const QString script = QStringLiteral("#!/bin/sh\n"
                                          "printf '%s\\n' \"$@\" > '%1'\n"
                                          "echo $$ > '%2'\n"
                                          "%3\n")
                               .arg(stubDir->filePath(QStringLiteral("args")),
                                    stubDir->filePath(QStringLiteral("pid")), behaviour);
    stub.write(script.toLocal8Bit());
    // Closed before use, so that the whole script is written out by the time something runs it.
    stub.close();
    // Without the execute bit a search of PATH passes the file over.
    QVERIFY(stub.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                QFileDevice::ExeOwner));
}

QStringList TestPingMode::stubArguments() const
{
    QFile file(stubDir->filePath(QStringLiteral("args")));
    // No file means that ping did not run. A run without arguments would differ: printf then
    // writes one empty line, which gives a list with one empty string.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList args = QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'));
    // "-c\n1\n" splits into "-c", "1" and an empty string, which is dropped here.
    args.removeLast(); // after the last line's end
    return args;
}

qint64 TestPingMode::stubPid() const
{
    // 0 stands for no known process: no directory, no file, or a file without a number in it.
    if (!stubDir)
        return 0;
    QFile file(stubDir->filePath(QStringLiteral("pid")));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().trimmed().toLongLong();
}

void TestPingMode::putOnPath(bool withSystemPath)
{
    // The stub's directory comes first and so hides the machine's ping. Alone on PATH it leaves no
    // ping to be found, but then a stub would not find programs such as sleep either.
    QByteArray path = stubDir->path().toLocal8Bit();
    if (withSystemPath)
        path += ':' + systemPath;
    qputenv("PATH", path);
}

void TestPingMode::tick_data()
{
    QTest::addColumn<bool>("pingMode");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("waitMs");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("stub"); // null: no ping program at all
    QTest::addColumn<bool>("heartbeat");
    QTest::addColumn<QStringList>("args"); // empty: ping must not run

    const QStringList notRun;
    // The wait is set in milliseconds but handed to ping in seconds: 200 becomes 0.2.
    const QStringList loopbackArgs{"-c", "1", "-W", "0.2", "127.0.0.1"};
    QTest::newRow("ping mode off") << false << "127.0.0.1" << 200 << ""
                                   << "exit 1" << true << notRun;
    QTest::newRow("host answers") << true << "127.0.0.1" << 200 << ""
                                  << "exit 0" << true << loopbackArgs;
    QTest::newRow("address trimmed") << true << " 127.0.0.1 " << 200 << ""
                                     << "exit 0" << true << loopbackArgs;
    QTest::newRow("50 ms wait") << true << "::1" << 50 << ""
                                << "exit 0" << true << QStringList{"-c", "1", "-W", "0.05", "::1"};
    // Formatted by this locale the wait would read 1,5; ping has to get 1.5 whatever the user's
    // language.
    QTest::newRow("1500 ms wait under a decimal-comma locale")
        << true << "localhost" << 1500 << "de_DE"
        << "exit 0" << true << QStringList{"-c", "1", "-W", "1.5", "localhost"};
    QTest::newRow("host silent") << true << "127.0.0.1" << 200 << ""
                                 << "exit 1" << false << loopbackArgs;
    QTest::newRow("ping fails") << true << "127.0.0.1" << 200 << ""
                                << "exit 2" << false << loopbackArgs;
    // The script kills itself, so it ends by a signal rather than an exit code; that counts as no
    // answer.
    QTest::newRow("ping crashes") << true << "127.0.0.1" << 200 << ""
                                  << "kill -KILL $$" << false << loopbackArgs;
    // A null string, not an empty one: tick() then installs no stub and leaves the system's
    // directories off PATH.
    QTest::newRow("no ping program")
        << true << "127.0.0.1" << 200 << "" << QString() << false << notRun;
    // No address typed yet: nothing to check, no check runs, and the board
    // is fed.
    QTest::newRow("empty address") << true << "" << 200 << ""
                                   << "exit 0" << true << notRun;
    QTest::newRow("blank address") << true << "   " << 200 << ""
                                   << "exit 0" << true << notRun;
    // Text that is not a plain address must not reach ping as options. Unlike an empty field it
    // withholds the heartbeat, although the stub would have answered.
    QTest::newRow("options after the address") << true << "127.0.0.1 -s 65000" << 200 << ""
                                               << "exit 0" << false << notRun;
    QTest::newRow("address is an option") << true << "-f" << 200 << ""
                                          << "exit 0" << false << notRun;
}

void TestPingMode::tick()
{
    QFETCH(bool, pingMode);
    QFETCH(QString, address);
    QFETCH(int, waitMs);
    QFETCH(QString, locale);
    QFETCH(QString, stub);
    QFETCH(bool, heartbeat);
    QFETCH(QStringList, args);

    // An empty name leaves the default locale alone.
    if (!locale.isEmpty())
        QLocale::setDefault(QLocale(locale));
    if (!stub.isNull())
        installStub(stub);
    putOnPath(!stub.isNull());
    MainWindowForm &form = MainWindowAccess::form(*w);
    form.actionPing_mode->setChecked(pingMode);
    form.lineEdit->setText(address);
    form.horizontalSlider_2->setValue(waitMs);

    // Created after the settings are made, so it holds what the tick logs and nothing from the
    // preparation.
    DebugCapture debug;
    w->timer_int();
    // Mirrors the rule under test: a verdict is due when ping mode is on and something other than
    // blanks was typed. Otherwise the tick logs nothing and the board is fed.
    const bool checked = pingMode && !address.trimmed().isEmpty();
    const QStringList verdicts = checked ? QStringList{heartbeat ? alive : dead} : QStringList();
    // The check reports through the event loop.
    if (checked)
        QTRY_VERIFY_WITH_TIMEOUT(!debug.messages().isEmpty(), 5000);
    QCOMPARE(debug.messages(), verdicts);
    QCOMPARE(flush(*w, *board, false), heartbeat ? QByteArrayList{"~U"} : QByteArrayList());
    // Compares the whole command line, and for an empty list that ping was not started.
    QCOMPARE(stubArguments(), args);
}

void TestPingMode::slowPing_data()
{
    QTest::addColumn<QString>("stub");
    QTest::addColumn<bool>("heartbeat");
    QTest::addColumn<QString>("shown");

    // With a 200 ms reply wait ping gets 1200 ms in all.
    QTest::newRow("answers late, within the grace")
        << "sleep 0.7; exit 0" << true << "127.0.0.1: answered in";
    // exec makes sleep take over the shell's process, so the noted id is that of the sleep itself
    // and ending it leaves no child behind.
    QTest::newRow("never ends") << "exec sleep 30" << false << "127.0.0.1: no answer";
}

// The window keeps serving while ping runs: the tick only starts the check,
// and its heartbeat goes out, or not, when the check ends.
void TestPingMode::slowPing()
{
    QFETCH(QString, stub);
    QFETCH(bool, heartbeat);
    QFETCH(QString, shown);

    installStub(stub);
    putOnPath(true);
    MainWindowForm &form = MainWindowAccess::form(*w);
    form.actionPing_mode->setChecked(true);
    form.lineEdit->setText(QStringLiteral("127.0.0.1"));
    form.horizontalSlider_2->setValue(200);
    // Set up before the tick, so that a heartbeat withheld at any moment of the check is counted.
    QSignalSpy withheld(MonitorAccess::heartbeat(*w->monitor()), &Heartbeat::heartbeatWithheld);
    int timerFires = 0;
    QTimer keepsServing;
    connect(&keepsServing, &QTimer::timeout, this, [&timerFires] { ++timerFires; });
    // Fires each time the event loop gets to it, so its count shows whether the loop was blocked
    // during the check.
    keepsServing.start(10);

    DebugCapture debug;
    QElapsedTimer clock;
    clock.start();
    w->timer_int();
    const qint64 tickMs = clock.elapsed();
    // Far below the 700 ms and more that ping takes here.
    QVERIFY2(tickMs < 500, qPrintable(QStringLiteral("the tick took %1 ms").arg(tickMs)));
    // Runs the event loop until the verdict comes, which is when the 10 ms timer gets its turns.
    QTRY_VERIFY_WITH_TIMEOUT(!debug.messages().isEmpty(), 5000);
    // About 70 fires fit into the shorter ping's 700 ms; asking for 20 leaves room for a slow
    // machine but not for a blocked loop.
    QVERIFY2(timerFires >= 20, qPrintable(QStringLiteral("%1 timer fires").arg(timerFires)));
    QCOMPARE(debug.messages(), QStringList{heartbeat ? alive : dead});
    QCOMPARE(flush(*w, *board, false), heartbeat ? QByteArrayList{"~U"} : QByteArrayList());
    QCOMPARE(withheld.count(), heartbeat ? 0 : 1);
    QVERIFY2(form.labelPingResults->text().startsWith(shown),
             qPrintable(form.labelPingResults->text()));
    // A ping cut short is gone, not left running behind the window.
    const QString proc = QStringLiteral("/proc/%1").arg(stubPid());
    // Without a noted id the path would be /proc/0, which does not exist, and the next check would
    // pass without proving anything.
    QVERIFY(stubPid() > 0);
    // An ended process keeps its /proc entry until its parent has collected it, so this also shows
    // that the window did so.
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(proc), 2000);
}

void TestPingMode::ruleDecides_data()
{
    QTest::addColumn<int>("ruleIndex");
    QTest::addColumn<bool>("heartbeat");

    QTest::newRow("any target answers") << 0 << true;
    QTest::newRow("all targets answer") << 1 << false;
}

// Two targets, one answering: the rule chosen on the Ping tab decides the
// heartbeat, the tab shows each target's result, and the link state names
// the target that failed.
void TestPingMode::ruleDecides()
{
    QFETCH(int, ruleIndex);
    QFETCH(bool, heartbeat);

    installStub(QStringLiteral("for address; do :; done\n"
                               "[ \"$address\" = 127.0.0.1 ]"));
    putOnPath(true);
    MainWindowForm &form = MainWindowAccess::form(*w);
    form.actionPing_mode->setChecked(true);
    form.lineEdit->setText(QStringLiteral("127.0.0.2, 127.0.0.1"));
    // Index 0 is content with one answer, index 1 wants both, so the same two results feed the
    // board in one row and not in the other.
    form.comboBoxPingRule->setCurrentIndex(ruleIndex);

    DebugCapture debug;
    w->timer_int();
    QTRY_VERIFY_WITH_TIMEOUT(!debug.messages().isEmpty(), 5000);
    QCOMPARE(debug.messages(), QStringList{heartbeat ? alive : dead});
    QCOMPARE(flush(*w, *board, false), heartbeat ? QByteArrayList{"~U"} : QByteArrayList());
    const QStringList shown = form.labelPingResults->text().split(QLatin1Char('\n'));
    QCOMPARE(shown.size(), 2);
    // Results stand in the order the addresses were typed, not the order in which they came in.
    QCOMPARE(shown.at(0), QStringLiteral("127.0.0.2: no answer"));
    QVERIFY2(shown.at(1).startsWith(QStringLiteral("127.0.0.1: answered in ")),
             qPrintable(shown.at(1)));
    const QString state = w->monitor()->state()->text();
    // Under the first rule the same target fails too, but nothing is withheld and the state must
    // not say so.
    QCOMPARE(state.contains(QStringLiteral("withheld: no answer from 127.0.0.2")), !heartbeat);
}

void TestPingMode::realPingToLoopback()
{
    // No stub here: PATH is still the system's own, so the window finds the same program as this
    // search.
    const QString ping = QStandardPaths::findExecutable(QStringLiteral("ping"));
    if (ping.isEmpty())
        QSKIP("no ping program on this machine");
    QProcess probe;
    probe.start(ping, {"-c", "1", "-W", "1", "127.0.0.1"});
    // The same kind of ping is tried outside the window first. Where it cannot start, hangs or
    // gets no reply, the machine is the cause and the test is skipped rather than failed.
    if (!probe.waitForFinished(5000) || probe.exitStatus() != QProcess::NormalExit ||
        probe.exitCode() != 0)
        QSKIP("ping to 127.0.0.1 is not permitted here");

    MainWindowForm &form = MainWindowAccess::form(*w);
    form.actionPing_mode->setChecked(true);
    form.lineEdit->setText(QStringLiteral("127.0.0.1"));
    form.horizontalSlider_2->setValue(1000);
    DebugCapture debug;
    w->timer_int();
    QTRY_VERIFY_WITH_TIMEOUT(!debug.messages().isEmpty(), 5000);
    QCOMPARE(debug.messages(), QStringList{alive});
    QCOMPARE(flush(*w, *board, false), QByteArrayList{"~U"});
}

void TestPingMode::toggleStoresModeAndEnablesPage()
{
    MainWindowForm &form = MainWindowAccess::form(*w);
    QSettings *settings = MainWindowAccess::settings(*w);
    QVERIFY(!form.actionPing_mode->isChecked());
    QVERIFY(!form.tab_2->isEnabled());
    // Nothing is stored until the user switches the mode for the first time.
    QVERIFY(!settings->contains(QStringLiteral("Ping_mode")));

    form.actionPing_mode->trigger();
    QVERIFY(form.actionPing_mode->isChecked());
    QVERIFY(form.tab_2->isEnabled());
    QVERIFY(form.lineEdit->isEnabled() && form.horizontalSlider_2->isEnabled());
    QCOMPARE(settings->value(QStringLiteral("Ping_mode")), QVariant(true));

    form.actionPing_mode->trigger();
    QVERIFY(!form.actionPing_mode->isChecked());
    QVERIFY(!form.tab_2->isEnabled());
    // The field is disabled through its page, though nobody disabled it directly.
    QVERIFY(!form.lineEdit->isEnabled());
    // Switching off stores false; the key is not removed.
    QCOMPARE(settings->value(QStringLiteral("Ping_mode")), QVariant(false));
    // init() stopped this timer, and switching the mode on and off must not start it again.
    QVERIFY(!MainWindowAccess::heartbeatTimer(*w)->isActive());
}

void TestPingMode::finishedAddressEditIsStored()
{
    MainWindowForm &form = MainWindowAccess::form(*w);
    QSettings *settings = MainWindowAccess::settings(*w);
    form.actionPing_mode->trigger(); // the page takes input only in ping mode
    QTest::keyClicks(form.lineEdit, QStringLiteral("localhost"));
    // Half-typed text is not stored; the Return key ends the edit and stores it.
    QVERIFY(!settings->contains(QStringLiteral("Ping_mode_Addr")));
    QTest::keyClick(form.lineEdit, Qt::Key_Return);
    QCOMPARE(settings->value(QStringLiteral("Ping_mode_Addr")).toString(),
             QStringLiteral("localhost"));
}

// Only the user's choice is stored; the stored choice is what the window
// shows at the next start.
void TestPingMode::ruleChoiceStoredAndLoaded()
{
    const QString key = QStringLiteral("Ping_mode_Rule");
    MainWindowForm &form = MainWindowAccess::form(*w);
    QSettings *settings = MainWindowAccess::settings(*w);
    QCOMPARE(form.comboBoxPingRule->currentIndex(), 0);
    // A change made by the program rather than the user must leave the settings untouched.
    form.comboBoxPingRule->setCurrentIndex(1);
    QVERIFY(!settings->contains(key));

    form.actionPing_mode->trigger(); // the page takes input only in ping mode
    // Back to the first entry, so that the Down key has a step to make, from 0 to 1.
    form.comboBoxPingRule->setCurrentIndex(0);
    QTest::keyClick(form.comboBoxPingRule, Qt::Key_Down);
    QCOMPARE(form.comboBoxPingRule->currentIndex(), 1);
    QCOMPARE(settings->value(key).toString(), QStringLiteral("all"));

    // The old window has to let go of the board's port before the next one opens it; make_unique
    // alone would build the new window first.
    w.reset();
    w = std::make_unique<MainWindow>(TestWindow::options(platform));
    QCOMPARE(MainWindowAccess::form(*w).comboBoxPingRule->currentIndex(), 1);
    // Loading the choice must not change what is stored.
    QCOMPARE(MainWindowAccess::settings(*w)->value(key).toString(), QStringLiteral("all"));
}

TARVELLE_TEST_MAIN(TestPingMode)
#include "tst_pingmode.moc"
