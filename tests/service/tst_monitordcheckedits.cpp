// The real tarvelle-monitord's checks changed through its control endpoint,
// as the tray program's Checks tab changes them (RemoteOwner), against the
// virtual board: a withholding check put there stops the "~U" and removed
// feeds again, a trial counts toward no verdict, the edits are kept in the
// state folder's settings.ini over a configuration file left as it was
// (comments and all) and outlive a restart, and another user is refused.

#include "control/controlclient.h"
#include "control/controlpeer.h"
#include "core/owner/remoteowner.h"
#include "coretestmain.h"
#include "e2eprocesses.h"
#include "servicerun.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The waits below are multiples of this: 2 * 300 = 600 ms to let the feeding settle, then 4 * 300
// = 1200 ms in which a fed board would get about four beats.
constexpr int shortTickMs = 300;
constexpr int startupMs = 8000;
const QString heartbeat = QStringLiteral("~U");

// No port is named here. Each test puts portKey() in front, since a key placed after
// "[check.root]" would belong to that group. The comments and the blank line matter: the file is
// later compared byte for byte, so a service that rewrote it would be noticed.
const QByteArray handWritten = "; The kiosk's board, on its by-id link.\n"
                               "Time=4\n"
                               "Hold_off_min=0\n"
                               "\n"
                               "; Free space, said in the journal only.\n"
                               "[check.root]\n"
                               "Kind=disk\n"
                               "Path=/\n"
                               "Min_free_pct=0\n";

// Reads raw bytes, so a comparison covers comments and line ends too. A file that can't be opened
// gives an empty array, the same as an empty file; where that matters, the caller asks
// QFile::exists() first.
QByteArray fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The service's own end: the system scope's, in the rig.
class EditedService : public ServiceRun
{
public:
    explicit EditedService(const QString &name) : ServiceRun(name)
    {
        // Has to be set before startService(), as the beat counts and waits below assume this pace
        // from the first beat on.
        heartbeatIntervalMs = shortTickMs;
    }
    // Must stay "control" inside the folder that startService() passes as RUNTIME_DIRECTORY, or
    // the front ends connect to a socket nobody serves.
    QString endpoint() const { return rig.path(QStringLiteral("run/control")); }
    QString overlayFile() const { return stateDirectory() + QStringLiteral("/settings.ini"); }
    // May be called again after service.stop(). Both runs get the same state folder, which is how
    // the second one finds the edits of the first.
    bool startService()
    {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("STATE_DIRECTORY"), stateDirectory());
        environment.insert(QStringLiteral("RUNTIME_DIRECTORY"), rig.path(QStringLiteral("run")));
        return start({QStringLiteral("--control"), QStringLiteral("system")}, environment);
    }
    // The board's list covers its whole life, restarts of the service included, so only the wall
    // time tells new beats from old. With sinceWallMs 1000, beats at 900, 1000 and 1300 count as
    // 2: the bound itself is included.
    static int beatsSince(const BoardProcess *board, qint64 sinceWallMs)
    {
        int count = 0;
        for (const BoardEvent &beat : board->requests(heartbeat))
            count += beat.wallMs >= sinceWallMs ? 1 : 0;
        return count;
    }
};

// The front end the tray program is, connected to the service.
struct FrontEnd {
    // The spy is attached before the connection is asked for, so the signal can't slip by. After 5
    // s without it the owner is still made, but ready stays false; a test must check ready before
    // it relies on anything else here.
    explicit FrontEnd(const QString &endpoint)
    {
        auto *client = new ControlClient();
        QSignalSpy connected(client, &ControlClient::connected);
        client->connectToOwner({endpoint});
        ready = connected.wait(5000);
        owner = std::make_unique<RemoteOwner>(client);
    }
    // Searches the last status the owner holds. An empty object means either that no check has
    // this name or that no status with "checks" has arrived yet, so a test for absence must first
    // know that the list is there.
    QJsonObject check(const QString &name) const
    {
        const QJsonArray checks = owner->status().extra.value(QStringLiteral("checks")).toArray();
        for (const QJsonValue &value : checks) {
            if (value.toObject().value(QStringLiteral("name")).toString() == name)
                return value.toObject();
        }
        return QJsonObject();
    }
    bool ready = false;
    std::unique_ptr<RemoteOwner> owner;
};
} // namespace

// Qt Test runs the slots in the order declared. Each builds its own service, rig and board under a
// name of its own, so none depends on what another left behind.
class TestMonitordCheckEdits : public QObject
{
    Q_OBJECT

private slots:
    void frontEndChangesTheServicesChecks();
    void anotherUserIsRefused();
    void commandLineChangesTheChecks();
};

// One long sequence on one service: put, trial, refusal, edit, removal, restart. The order
// matters, because the refusal count, the overlay and the set of checks carry over from step to
// step.
void TestMonitordCheckEdits::frontEndChangesTheServicesChecks()
{
    EditedService run(QStringLiteral("check-edits"));
    QVERIFY(run.isValid());
    const QByteArray config = run.portKey() + handWritten;
    QVERIFY(run.writeConfig(config));
    BoardProcess *board = run.rig.plugBoard();
    QVERIFY(board);
    QVERIFY(run.startService());
    // Seeing a beat first shows that the board was being fed; without it, the silence looked for
    // later could be that of a service that never began.
    QVERIFY(waitUntil([&] { return !board->requests(heartbeat).isEmpty(); }, startupMs));
    FrontEnd front(run.endpoint());
    QVERIFY(front.ready);
    QVERIFY(front.owner->editsChecks());
    QVERIFY(waitUntil([&] { return !front.check(QStringLiteral("root")).isEmpty(); }, 5000));
    QCOMPARE(front.check(QStringLiteral("root"))
                 .value(QStringLiteral("settings"))
                 .toObject()
                 .value(QStringLiteral("Min_free_pct"))
                 .toString(),
             QStringLiteral("0"));

    // A withholding check that fails: the board goes unfed.
    const QString alive = run.rig.path(QStringLiteral("alive"));
    // Lives through the whole test and keeps counting: empty after the good put, 1 after the bad
    // one, and still 1 once the later edits and removals are done.
    QSignalSpy refused(front.owner.get(), &BoardOwner::checkRefused);
    // The file at this path doesn't exist yet, so the check fails. With Failures=1 and
    // Interval_s=1 a single failed run settles the verdict, which keeps the wait short.
    front.owner->putCheck(QStringLiteral("signage"),
                          {{QStringLiteral("Kind"), QStringLiteral("file")},
                           {QStringLiteral("Path"), alive},
                           {QStringLiteral("Interval_s"), QStringLiteral("1")},
                           {QStringLiteral("Failures"), QStringLiteral("1")},
                           {QStringLiteral("Runs"), QStringLiteral("1")}});
    QVERIFY2(waitUntil(
                 [&] {
                     return front.check(QStringLiteral("signage")).value("verdict").toString() ==
                            QLatin1String("fail");
                 },
                 5000),
             qPrintable(run.report()));
    QVERIFY(run.waitForStatus(QStringLiteral("Heartbeats withheld: signage (file)"), 5000));
    // A beat sent just before the verdict may still be on its way. The count starts only after
    // these 600 ms, so such a beat can't spoil the zero expected over the next 1200 ms.
    QTest::qWait(2 * shortTickMs);
    qint64 since = wallClockMs();
    QTest::qWait(4 * shortTickMs);
    QCOMPARE(EditedService::beatsSince(board, since), 0);
    QVERIFY(refused.isEmpty());
    QSettings overlay(run.overlayFile(), QSettings::IniFormat);
    // The slash is QSettings' separator: this reads the key Path in the group [check.signage], the
    // same group name a hand-written configuration would use.
    QCOMPARE(overlay.value(QStringLiteral("check.signage/Path")).toString(), alive);
    // Two different lines are expected, each exactly once: this one for the definition being
    // stored, the next for the request that asked for it.
    QVERIFY(run.countJournalLines(QStringLiteral("Check signage (file) set, kept in ")) == 1);
    QVERIFY(run.countJournalLines(QStringLiteral("check-put signage (file)")) == 1);

    // A trial of it, and of a definition not stored: neither counts.
    QSignalSpy tested(front.owner.get(), &BoardOwner::checkTested);
    // An empty map asks for the stored definition to be tried; the probe below passes its own
    // instead. The signal's arguments are read by position: name, verdict, evidence.
    front.owner->testCheck(QStringLiteral("signage"), QVariantMap());
    QVERIFY(waitUntil([&] { return tested.size() == 1; }, 5000));
    QCOMPARE(tested.at(0).at(0).toString(), QStringLiteral("signage"));
    QCOMPARE(tested.at(0).at(1).toString(), QStringLiteral("fail"));
    QVERIFY2(tested.at(0).at(2).toString().contains(QLatin1String("missing")),
             qPrintable(tested.at(0).at(2).toString()));
    // The probe looks at the same path as signage, so creating the file turns the expected verdict
    // from "fail" to "pass" without touching either definition.
    QFile touched(alive);
    QVERIFY(touched.open(QIODevice::WriteOnly));
    touched.close();
    front.owner->testCheck(
        QStringLiteral("probe"),
        {{QStringLiteral("Kind"), QStringLiteral("file")}, {QStringLiteral("Path"), alive}});
    QVERIFY(waitUntil([&] { return tested.size() == 2; }, 5000));
    QCOMPARE(tested.at(1).at(1).toString(), QStringLiteral("pass"));
    QVERIFY(front.check(QStringLiteral("probe")).isEmpty());
    QVERIFY(!overlay.childGroups().contains(QStringLiteral("check.probe")));
    // With the file left in place signage would go on passing, and beats seen after its removal
    // would say nothing about the removal.
    QFile::remove(alive);

    // A refused change says why, and changes nothing.
    front.owner->putCheck(QStringLiteral("hot"),
                          {{QStringLiteral("Kind"), QStringLiteral("disk")},
                           {QStringLiteral("Action"), QStringLiteral("withhold")}});
    // Changes are answered asynchronously, so the refusal has to be waited for before the absence
    // of "hot" means anything.
    QVERIFY(waitUntil([&] { return refused.size() == 1; }, 5000));
    QVERIFY2(refused.first().first().toString().contains(QLatin1String("check hot: Action=")),
             qPrintable(refused.first().first().toString()));
    QVERIFY(front.check(QStringLiteral("hot")).isEmpty());

    // The file's check edited: a key the edit lacks is gone, though the file
    // still has it.
    front.owner->putCheck(QStringLiteral("root"),
                          {{QStringLiteral("Kind"), QStringLiteral("disk")},
                           {QStringLiteral("Path"), QStringLiteral("/")},
                           {QStringLiteral("Action"), QStringLiteral("report")}});
    QVERIFY(waitUntil(
        [&] {
            return !front.check(QStringLiteral("root"))
                        .value(QStringLiteral("settings"))
                        .toObject()
                        .contains(QStringLiteral("Min_free_pct"));
        },
        5000));

    // Removed: the board is fed again.
    front.owner->removeCheck(QStringLiteral("signage"));
    // Taken after the removal was requested, so beats from before the withholding don't count. Two
    // are asked for, so that one stray beat isn't enough.
    since = wallClockMs();
    QVERIFY2(waitUntil([&] { return EditedService::beatsSince(board, since) >= 2; }, 5000),
             qPrintable(run.report()));
    QVERIFY(front.check(QStringLiteral("signage")).isEmpty());
    // The file's own check removed is masked, and stays so after a restart.
    front.owner->removeCheck(QStringLiteral("root"));
    QVERIFY(waitUntil([&] { return front.check(QStringLiteral("root")).isEmpty(); }, 5000));
    // Still the one refusal of "hot": neither the edit of root nor the two removals was turned
    // down.
    QCOMPARE(refused.size(), 1);
    QCOMPARE(fileText(run.configFile()), config);

    run.service.stop();
    QVERIFY(run.startService());
    // The board stayed plugged in through the restart and its list still holds the first run's
    // beats; a fresh start time leaves only those of the second run.
    since = wallClockMs();
    QVERIFY(waitUntil([&] { return EditedService::beatsSince(board, since) >= 2; }, startupMs));
    FrontEnd again(run.endpoint());
    QVERIFY(again.ready);
    // Needed before the two checks below: check() also returns an empty object while no status has
    // come, and they would then pass without having looked at any list.
    QVERIFY(waitUntil(
        [&] { return again.owner->status().extra.contains(QStringLiteral("checks")); }, 5000));
    QVERIFY(again.check(QStringLiteral("root")).isEmpty());
    QVERIFY(again.check(QStringLiteral("signage")).isEmpty());
    QCOMPARE(fileText(run.configFile()), config);
}

// A user who may command the board but not change the service's
// configuration is refused every change and every trial (a command check runs as the service's
// user), with the reason, journaled; nothing changes and the board is fed.
void TestMonitordCheckEdits::anotherUserIsRefused()
{
    if (::geteuid() != 0)
        QSKIP("changing to another user needs root");
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    // The system's own, which another user may run (not one in root's home).
    const QString python =
        QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    if (setpriv.isEmpty() || python.isEmpty())
        QSKIP("setpriv or /usr/bin/python3 is missing");
    EditedService run(QStringLiteral("check-outsider"));
    QVERIFY(run.isValid());
    QVERIFY(run.writeConfig(run.portKey() + handWritten));
    BoardProcess *board = run.rig.plugBoard();
    QVERIFY(board);
    QVERIFY(run.startService());
    QVERIFY(waitUntil([&] { return !board->requests(heartbeat).isEmpty(); }, startupMs));
    // The outsider has to pass through the rig's folder to reach the socket in run/, which needs
    // the search permission that 0755 gives to others.
    QCOMPARE(::chmod(QFile::encodeName(run.rig.path(QString())).constData(), 0755), 0);

    // What the endpoint answers, line by line, to nobody in the port's group.
    const QString portGroup = ControlPeer::commandGroupFor(run.rig.link());
    // Works in lock step: it skips the service's opening line, then writes one request and reads
    // one answer before the next. The printed lines therefore stand in the order of the requests,
    // and the test can match them by index.
    const QString client = QStringLiteral("import socket, sys\n"
                                          "s = socket.socket(socket.AF_UNIX)\n"
                                          "s.connect(sys.argv[1])\n"
                                          "f = s.makefile('rwb')\n"
                                          "f.readline()\n"
                                          "for line in sys.argv[2:]:\n"
                                          "    f.write(line.encode() + b'\\n')\n"
                                          "    f.flush()\n"
                                          "    print(f.readline().decode().strip(), flush=True)\n");
    // The order is relied on below: answer 0 is for hello, 1 to 3 are for the three requests to be
    // refused, and 4 is for the status that shows what they left behind.
    const QList<QJsonObject> requests{
        {{QStringLiteral("request"), QStringLiteral("hello")}, {QStringLiteral("protocol"), 3}},
        {{QStringLiteral("request"), QStringLiteral("check-put")},
         {QStringLiteral("name"), QStringLiteral("job")},
         {QStringLiteral("settings"),
          QJsonObject{{QStringLiteral("Kind"), QStringLiteral("command")},
                      {QStringLiteral("Command"), QStringLiteral("/bin/false")}}}},
        {{QStringLiteral("request"), QStringLiteral("check-test")},
         {QStringLiteral("name"), QStringLiteral("job")},
         {QStringLiteral("definition"),
          QJsonObject{{QStringLiteral("Kind"), QStringLiteral("command")},
                      {QStringLiteral("Command"), QStringLiteral("/bin/false")}}}},
        {{QStringLiteral("request"), QStringLiteral("check-remove")},
         {QStringLiteral("name"), QStringLiteral("root")}},
        {{QStringLiteral("request"), QStringLiteral("status")}}};
    // The port's group is the only supplementary group given, so the right to command the board
    // comes from it alone and not from a group inherited from root.
    QStringList arguments{QStringLiteral("--reuid=nobody"),
                          QStringLiteral("--regid=nogroup"),
                          QStringLiteral("--groups=%1").arg(portGroup),
                          python,
                          QStringLiteral("-c"),
                          client,
                          run.endpoint()};
    for (const QJsonObject &request : requests)
        arguments << QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact));
    QProcess outsider;
    outsider.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    outsider.start(setpriv, arguments);
    QVERIFY(waitUntil([&] { return outsider.state() == QProcess::NotRunning; }, 20000));
    QCOMPARE(outsider.exitCode(), 0);
    // The last newline is trimmed first, as it would otherwise add an empty sixth entry to the
    // five answers.
    const QList<QByteArray> lines = outsider.readAllStandardOutput().trimmed().split('\n');
    // Also catches a program that never started: its state is NotRunning as well, but its empty
    // output splits into one entry instead of five.
    QCOMPARE(lines.size(), requests.size());
    // It may command the board, as the port's group may: not change the
    // configuration.
    QVERIFY2(QJsonDocument::fromJson(lines.at(0)).object().value("mayCommand").toBool(),
             lines.at(0).constData());
    for (int i = 1; i <= 3; ++i) {
        const QJsonObject answer = QJsonDocument::fromJson(lines.at(i)).object();
        QCOMPARE(answer.value("code").toString(), QStringLiteral("not-permitted"));
        QVERIFY2(answer.value("message").toString().contains(
                     QLatin1String("refused: changes to the configuration are for root")),
                 lines.at(i).constData());
    }
    const QJsonArray checks = QJsonDocument::fromJson(lines.at(4))
                                  .object()
                                  .value("status")
                                  .toObject()
                                  .value("checks")
                                  .toArray();
    QStringList names;
    for (const QJsonValue &check : checks)
        names << check.toObject().value(QStringLiteral("name")).toString();
    // One comparison covers two refusals: "job" was not added and "root" was not removed.
    QCOMPARE(names, QStringList{QStringLiteral("root")});
    QVERIFY(waitUntil(
        [&] { return run.countJournalLines(QStringLiteral("refused to uid 65534 (nobody)")) >= 3; },
        3000));
    // Either form will do: no overlay at all, or one without a check group in it.
    QVERIFY(!QFile::exists(run.overlayFile()) || !fileText(run.overlayFile()).contains("check."));
    const qint64 since = wallClockMs();
    QVERIFY(waitUntil([&] { return EditedService::beatsSince(board, since) >= 2; }, 3000));
}

// tarvelle-monitorctl's check-set, check-test and check-remove: the same
// requests, their answers printed and in the exit status.
void TestMonitordCheckEdits::commandLineChangesTheChecks()
{
    EditedService run(QStringLiteral("check-ctl"));
    QVERIFY(run.isValid());
    QVERIFY(run.writeConfig(run.portKey() + handWritten));
    BoardProcess *board = run.rig.plugBoard();
    QVERIFY(board);
    QVERIFY(run.startService());
    QVERIFY(waitUntil([&] { return !board->requests(heartbeat).isEmpty(); }, startupMs));
    struct Ran {
        // Stays -1 when the program doesn't end in time, which matches none of the codes expected
        // below (0, 1 and 2).
        int code = -1;
        QString out;
        QString err;
    };
    // Runs the program once against this service and returns its exit code and both outputs. On a
    // timeout it returns the defaults, and QProcess's destructor kills the program still running.
    const auto ctl = [&](const QStringList &arguments) {
        QProcess process;
        process.start(QStringLiteral(CTL_EXE),
                      QStringList{QStringLiteral("--endpoint"), run.endpoint()} + arguments);
        Ran ran;
        // The service's notifications are read meanwhile.
        if (!waitUntil([&] { return process.state() == QProcess::NotRunning; }, 20000))
            return ran;
        ran.code = process.exitCode();
        ran.out = QString::fromUtf8(process.readAllStandardOutput());
        ran.err = QString::fromUtf8(process.readAllStandardError());
        return ran;
    };
    const QString alive = run.rig.path(QStringLiteral("alive"));
    // The file is missing at this point, yet the exit code must be 0: it tells whether the
    // definition was accepted, not whether the check passes.
    Ran ran = ctl({QStringLiteral("check-set"), QStringLiteral("app"), QStringLiteral("Kind=file"),
                   QStringLiteral("Path=") + alive, QStringLiteral("Action=report")});
    QVERIFY2(ran.code == 0, qPrintable(ran.out + ran.err));
    ran = ctl({QStringLiteral("checks"), QStringLiteral("app")});
    QVERIFY2(ran.code == 0 && ran.out.contains(QLatin1String("app")),
             qPrintable(ran.out + ran.err));
    // Without settings the stored "app" is tried. The code follows the verdict, so a trial that
    // was carried out properly but failed still gives 1.
    ran = ctl({QStringLiteral("check-test"), QStringLiteral("app")});
    QVERIFY2(ran.code == 1 && ran.out.startsWith(QLatin1String("app: fail in ")),
             qPrintable(ran.out + ran.err));
    QVERIFY(writeFile(alive, "alive\n"));
    ran = ctl({QStringLiteral("check-test"), QStringLiteral("probe"), QStringLiteral("Kind=file"),
               QStringLiteral("Path=") + alive});
    QVERIFY2(ran.code == 0 && ran.out.startsWith(QLatin1String("probe: pass in ")),
             qPrintable(ran.out + ran.err));
    ran = ctl({QStringLiteral("check-set"), QStringLiteral("bad"), QStringLiteral("Kind=file")});
    QVERIFY2(ran.code == 1 && ran.err.contains(QLatin1String("check bad: Path= is required")),
             qPrintable(ran.out + ran.err));
    // With no settings at all the code is 2, kept apart from the 1 of a refused change or a failed
    // trial.
    ran = ctl({QStringLiteral("check-set"), QStringLiteral("bad")});
    QCOMPARE(ran.code, 2);
    ran = ctl({QStringLiteral("check-remove"), QStringLiteral("app")});
    QVERIFY2(ran.code == 0, qPrintable(ran.out + ran.err));
    // Removing is not silently repeatable: the second request for the same name fails, which also
    // shows that the first one took effect.
    ran = ctl({QStringLiteral("check-remove"), QStringLiteral("app")});
    QVERIFY2(ran.code == 1 && ran.err.contains(QLatin1String("no check is called app")),
             qPrintable(ran.out + ran.err));
    QSettings overlay(run.overlayFile(), QSettings::IniFormat);
    QVERIFY(!overlay.childGroups().contains(QStringLiteral("check.app")));
    QVERIFY(!overlay.childGroups().contains(QStringLiteral("check.bad")));
}

TARVELLE_CORE_TEST_MAIN(TestMonitordCheckEdits)
#include "tst_monitordcheckedits.moc"
