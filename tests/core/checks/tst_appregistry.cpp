// The applications' registry on its own: who may touch an entry, the
// deadlines a kick, an extension and a failure move, what a miss says, a
// declared application's grace, and the declarations' text.

#include "core/checks/appregistry.h"
#include "coretestmain.h"

#include <QSignalSpy>
#include <QtTest>

namespace
{
// Callers given no connection share connection 1, so repeated calls in a test look like one client
// staying connected. The two names serve different ends: refusals quote userText ("uid 1000"),
// while a declaration's user is matched against userName ("user1000").
AppRegistry::Caller user(const QString &uid, bool administrator = false, quintptr connection = 1)
{
    AppRegistry::Caller caller;
    caller.user = uid;
    caller.userText = QStringLiteral("uid %1").arg(uid);
    caller.userName = QStringLiteral("user%1").arg(uid);
    caller.administrator = administrator;
    caller.connection = connection;
    return caller;
}

// Stands still at 03:14, so texts that name a time can be compared whole. It doesn't hold up the
// deadlines: the tests that set it still see a 5 s deadline missed in real time.
QDateTime fixedClock()
{
    return QDateTime(QDate(2027, 1, 4), QTime(3, 14));
}
} // namespace

// The tests that need a registry each build a new one, so no entry, deadline or journal line
// passes from one slot to the next and a slot can run alone.
class AppRegistryTest : public QObject
{
    Q_OBJECT

private slots:
    void onlyItsUserOrAnAdministratorTouchesIt_data();
    void onlyItsUserOrAnAdministratorTouchesIt();
    void missNamesTheDeadlineAndTheLastNote();
    void failAndComeBack();
    void afterARecoveryStepOnlyWhatFollowsCounts_data();
    void afterARecoveryStepOnlyWhatFollowsCounts();
    void lostConnectionKeepsTheDeadline();
    void declaredApplicationMissedAtGraceEnd();
    void limits();
    void declarations_data();
    void declarations();
};

void AppRegistryTest::onlyItsUserOrAnAdministratorTouchesIt_data()
{
    QTest::addColumn<QString>("uid");
    QTest::addColumn<bool>("administrator");
    QTest::addColumn<bool>("permitted");
    QTest::newRow("its user") << QStringLiteral("1000") << false << true;
    QTest::newRow("another user") << QStringLiteral("1001") << false << false;
    QTest::newRow("an administrator") << QStringLiteral("0") << true << true;
}

// Puts one caller through all five calls that change an entry and expects the same answer from
// each. The order matters for the permitted rows: unregisterApp comes last because it takes away
// the entry the other calls need.
void AppRegistryTest::onlyItsUserOrAnAdministratorTouchesIt()
{
    QFETCH(QString, uid);
    QFETCH(bool, administrator);
    QFETCH(bool, permitted);
    const AppRegistry::Outcome expected =
        permitted ? AppRegistry::Outcome::Done : AppRegistry::Outcome::NotPermitted;
    AppRegistry apps;
    QString message;
    QCOMPARE(apps.registerApp(user(QStringLiteral("1000")), QStringLiteral("player"), 60,
                              AppRegistry::Action::Withhold, &message),
             AppRegistry::Outcome::Done);
    // Connection 2 is not the one that registered the entry. The row "its user" is still
    // permitted, so ownership goes by user and not by connection.
    const AppRegistry::Caller caller = user(uid, administrator, 2);
    QCOMPARE(apps.kick(caller, QStringLiteral("player"), QStringLiteral("forged"), &message),
             expected);
    QCOMPARE(apps.extend(caller, QStringLiteral("player"), 600, &message), expected);
    // Registering a name already taken counts as a change to its entry. The 5 s and Report asked
    // for here differ from the first 60 s and Withhold, so a refusal that had let them through
    // would show in timeoutS below.
    QCOMPARE(apps.registerApp(caller, QStringLiteral("player"), 5, AppRegistry::Action::Report,
                              &message),
             expected);
    QCOMPARE(apps.fail(caller, QStringLiteral("player"), QString(), &message), expected);
    QCOMPARE(apps.unregisterApp(caller, QStringLiteral("player"), &message), expected);
    // message is shared by all the calls, so at this point it holds the text of the last one, the
    // refused unregisterApp.
    if (!permitted) {
        // Nothing changed: its own user's entry, without the note.
        QCOMPARE(apps.apps().size(), 1);
        QCOMPARE(apps.apps().first().state, AppRegistry::State::Up);
        QCOMPARE(apps.apps().first().note, QString());
        QCOMPARE(apps.apps().first().timeoutS, 60);
        QVERIFY(message.contains(QStringLiteral("belongs to uid 1000")));
    }
}

void AppRegistryTest::missNamesTheDeadlineAndTheLastNote()
{
    AppRegistry apps;
    apps.setClock(fixedClock);
    // A spy records only what is emitted after it is made, so it is connected before the first
    // registration.
    QSignalSpy journal(&apps, &AppRegistry::journalEvent);
    QString message;
    apps.registerApp(user(QStringLiteral("1000")), QStringLiteral("signage-player"), 5,
                     AppRegistry::Action::Withhold, &message);
    apps.kick(user(QStringLiteral("1000")), QStringLiteral("signage-player"),
              QStringLiteral("rendered item 42"), &message);
    QVERIFY(apps.withholdingWhy().isEmpty());
    // The macro runs the event loop while it waits, which lets the deadline be noticed. 8000 ms is
    // the 5 s deadline counted from the kick plus 3 s to spare for a busy machine.
    QTRY_COMPARE_WITH_TIMEOUT(apps.apps().first().state, AppRegistry::State::Missed, 8000);
    // Each part of the text has its source above: 5 s from the registration, 03:14 from the fixed
    // clock and the note from the last kick before the miss.
    QCOMPARE(apps.withholdingWhy(),
             QStringLiteral("signage-player missed its 5 s deadline at 03:14; last note 'rendered "
                            "item 42'"));
    // QCOMPARE wants the same type on both sides, hence the quint64.
    QCOMPARE(apps.apps().first().misses, quint64(1));
    QVERIFY(journal.last().first().toString().contains(QStringLiteral("action withhold")));
    // A kick brings it back, and says so.
    apps.kick(user(QStringLiteral("1000")), QStringLiteral("signage-player"), QString(), &message);
    QCOMPARE(apps.apps().first().state, AppRegistry::State::Up);
    QVERIFY(apps.withholdingWhy().isEmpty());
    QCOMPARE(journal.last().first().toString(),
             QStringLiteral("Application signage-player kicked again"));
}

// A recovery step: a withholding application that missed or failed is
// pending, neither failing nor passing, until its next kick passes it or a
// deadline missed again fails it. One that only reports is left as it was.
void AppRegistryTest::afterARecoveryStepOnlyWhatFollowsCounts_data()
{
    QTest::addColumn<QString>("before"); // missed, failed
    QTest::addColumn<QString>("after");  // kick, miss, fail
    QTest::newRow("missed, then kicked") << "missed"
                                         << "kick";
    QTest::newRow("missed, then missed again") << "missed"
                                               << "miss";
    QTest::newRow("said broken, then kicked") << "failed"
                                              << "kick";
    QTest::newRow("said broken, then broken again") << "failed"
                                                    << "fail";
}

// Two applications with the same 5 s deadline go through the same trouble, one withholding and one
// only reporting. The recovery step must move the first to Pending and leave the second alone;
// then one event, or none, settles the first.
void AppRegistryTest::afterARecoveryStepOnlyWhatFollowsCounts()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    AppRegistry apps;
    apps.setClock(fixedClock);
    QString message;
    const AppRegistry::Caller owner = user(QStringLiteral("1000"));
    apps.registerApp(owner, QStringLiteral("player"), 5, AppRegistry::Action::Withhold, &message);
    apps.registerApp(owner, QStringLiteral("miner"), 5, AppRegistry::Action::Report, &message);
    // Looks an entry up by name, so the order of apps() doesn't matter here. A name not found
    // gives Waiting, a state no comparison of the player expects, so a lost player entry fails the
    // test.
    const auto state = [&apps](const QString &name) {
        for (const AppRegistry::AppWatch &app : apps.apps()) {
            if (app.name == name)
                return app.state;
        }
        return AppRegistry::State::Waiting;
    };
    // A miss has to be waited for, but a failure is said by the application and holds at once, so
    // those rows don't spend the 5 s.
    if (before == QLatin1String("missed")) {
        QTRY_COMPARE_WITH_TIMEOUT(state(QStringLiteral("player")), AppRegistry::State::Missed,
                                  8000);
    } else {
        apps.fail(owner, QStringLiteral("player"), QStringLiteral("no frames"), &message);
        apps.fail(owner, QStringLiteral("miner"), QStringLiteral("no hashes"), &message);
    }
    // Without a reason to withhold at this point, the empty reason after the recovery step would
    // prove nothing.
    QVERIFY(!apps.withholdingWhy().isEmpty());
    // Read and not assumed: in the "missed" rows the wait ends as soon as the player is Missed,
    // when the miner's own deadline may not have been handled yet. The test doesn't wait again
    // before comparing, so the value stays comparable.
    const AppRegistry::State reportOnly = state(QStringLiteral("miner"));

    apps.restartWindow();
    QCOMPARE(state(QStringLiteral("player")), AppRegistry::State::Pending);
    QCOMPARE(state(QStringLiteral("miner")), reportOnly);
    QVERIFY(apps.withholdingWhy().isEmpty());
    QCOMPARE(apps.withholdingPending(), QStringList{QStringLiteral("player")});
    // Counts on the player being first in the array. It was registered first; in order of name the
    // miner would come before it.
    QVERIFY(apps.toJson()
                .first()
                .toObject()
                .value(QStringLiteral("text"))
                .toString()
                .startsWith(QStringLiteral("pending after a recovery step, deadline in ")));

    if (after == QLatin1String("kick")) {
        apps.kick(owner, QStringLiteral("player"), QString(), &message);
        QCOMPARE(state(QStringLiteral("player")), AppRegistry::State::Up);
        QVERIFY(apps.withholdingWhy().isEmpty());
    } else {
        // For "miss" nothing is called at all: the recovery step itself must have started a new
        // deadline, or the wait below would run out.
        if (after == QLatin1String("fail"))
            apps.fail(owner, QStringLiteral("player"), QStringLiteral("no frames"), &message);
        // True at once after fail; after a silent application it takes up to the full 5 s of the
        // new deadline.
        QTRY_VERIFY_WITH_TIMEOUT(!apps.withholdingWhy().isEmpty(), 8000);
        QCOMPARE(state(QStringLiteral("player")), after == QLatin1String("fail")
                                                      ? AppRegistry::State::Failed
                                                      : AppRegistry::State::Missed);
    }
    // Both ways out end the pending state: a pass and a new failure alike take the player off the
    // list.
    QVERIFY(apps.withholdingPending().isEmpty());
}

// The 600 s deadline is far longer than the test, so Failed can come only from the call to fail
// and not from a miss.
void AppRegistryTest::failAndComeBack()
{
    AppRegistry apps;
    apps.setClock(fixedClock);
    QString message;
    apps.registerApp(user(QStringLiteral("1000")), QStringLiteral("miner"), 600,
                     AppRegistry::Action::Report, &message);
    apps.fail(user(QStringLiteral("1000")), QStringLiteral("miner"), QStringLiteral("hash rate 0"),
              &message);
    QCOMPARE(apps.apps().first().state, AppRegistry::State::Failed);
    // Action report: seen, never withheld.
    QVERIFY(apps.withholdingWhy().isEmpty());
    // The only application here reports, so there is nothing for the heartbeat to be judged by. A
    // single withholding one makes this true, as the declared kiosk shows below.
    QVERIFY(!apps.judgesHeartbeat());
    QCOMPARE(apps.stateText(apps.apps().first()),
             QStringLiteral("miner failed at 03:14: hash rate 0"));
    // An extension brings a failed application back to Up just as a kick does, without a note or a
    // new registration.
    apps.extend(user(QStringLiteral("1000")), QStringLiteral("miner"), 30, &message);
    QCOMPARE(apps.apps().first().state, AppRegistry::State::Up);
}

// Connection 7 both registers and kicks, then closes. The loss changes the text and not the state:
// the 60 s deadline runs on, and only missing that would count against the application.
void AppRegistryTest::lostConnectionKeepsTheDeadline()
{
    AppRegistry apps;
    QString message;
    apps.registerApp(user(QStringLiteral("1000"), false, 7), QStringLiteral("player"), 60,
                     AppRegistry::Action::Withhold, &message);
    apps.kick(user(QStringLiteral("1000"), false, 7), QStringLiteral("player"), QString(),
              &message);
    apps.connectionClosed(7);
    const AppRegistry::AppWatch player = apps.apps().first();
    QCOMPARE(player.state, AppRegistry::State::Up);
    QVERIFY2(apps.stateText(player).startsWith(QStringLiteral("connection lost, deadline in ")),
             qPrintable(apps.stateText(player)));
    // A command line that asks once and leaves loses nothing.
    apps.kick(user(QStringLiteral("1000"), false, 8), QStringLiteral("player"), QString(),
              &message);
    // The kick through connection 8 has already replaced "connection lost" with "up", and closing
    // 8 must not bring the loss back.
    apps.connectionClosed(8);
    QVERIFY(apps.stateText(apps.apps().first()).startsWith(QStringLiteral("up, deadline in")));
}

void AppRegistryTest::declaredApplicationMissedAtGraceEnd()
{
    AppRegistry apps;
    // In order: name, timeout in seconds, action, user and grace in seconds. The user is given by
    // name, so "user1000" matches the userName of user("1000") and not its uid.
    apps.setDeclarations({{QStringLiteral("kiosk"), 60, AppRegistry::Action::Withhold,
                           QStringLiteral("user1000"), 1}});
    QCOMPARE(apps.apps().first().state, AppRegistry::State::Waiting);
    // A withholding declaration counts from the start, before the application has ever registered.
    QVERIFY(apps.judgesHeartbeat());
    QString message;
    // Only its declared user registers it.
    QCOMPARE(apps.registerApp(user(QStringLiteral("1001")), QStringLiteral("kiosk"), 60,
                              AppRegistry::Action::Report, &message),
             AppRegistry::Outcome::NotPermitted);
    // The refused registration above must not have ended the 1 s grace; had it been taken as the
    // kiosk's arrival, the state would not become Missed within these 5 s.
    QTRY_COMPARE_WITH_TIMEOUT(apps.apps().first().state, AppRegistry::State::Missed, 5000);
    QVERIFY(apps.withholdingWhy().startsWith(
        QStringLiteral("kiosk did not register within its 1 s grace")));
    // Registered with other words, the declaration's hold.
    QCOMPARE(apps.registerApp(user(QStringLiteral("1000")), QStringLiteral("kiosk"), 5,
                              AppRegistry::Action::Report, &message),
             AppRegistry::Outcome::Done);
    QVERIFY(apps.withholdingWhy().isEmpty());
    // The registration asked for Report and 5 s but succeeded with the declared Withhold and 60 s,
    // so an application can't loosen or tighten what was declared for it.
    QCOMPARE(apps.apps().first().action, AppRegistry::Action::Withhold);
    QCOMPARE(apps.apps().first().timeoutS, 60);
}

void AppRegistryTest::limits()
{
    AppRegistry apps;
    QString message;
    for (int i = 0; i < AppRegistry::maxApps; ++i)
        QCOMPARE(apps.registerApp(user(QStringLiteral("1000")), QStringLiteral("app%1").arg(i), 60,
                                  AppRegistry::Action::Report, &message),
                 AppRegistry::Outcome::Done);
    // The table is full, so one more name is refused even for a user who owns every entry in it.
    QCOMPARE(apps.registerApp(user(QStringLiteral("1000")), QStringLiteral("one-more"), 60,
                              AppRegistry::Action::Report, &message),
             AppRegistry::Outcome::Refused);
    // A note that is too long is cut and not refused: of the 5000 characters, maxNoteChars remain
    // and the kick still counts.
    QCOMPARE(apps.kick(user(QStringLiteral("1000")), QStringLiteral("app0"), QString(5000, 'n'),
                       &message),
             AppRegistry::Outcome::Done);
    QCOMPARE(apps.apps().first().note.size(), AppRegistry::maxNoteChars);
    // An unknown name answers Refused, not NotPermitted, and a kick doesn't register it.
    QCOMPARE(apps.kick(user(QStringLiteral("1000")), QStringLiteral("nobody-registered"), QString(),
                       &message),
             AppRegistry::Outcome::Refused);
}

// An entry reads name:timeout:user:action:grace, with commas between entries. Fields may be left
// off at the end or left empty in between.
void AppRegistryTest::declarations_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("problems");
    QTest::newRow("full") << QStringLiteral("signage-player:60:kiosk:withhold:300")
                          << QStringList{QStringLiteral("signage-player")} << 0;
    // "a" gives no timeout and is still accepted, and the space after the comma is not part of the
    // second name.
    QTest::newRow("defaults, two")
        << QStringLiteral("a, b:30") << QStringList{QStringLiteral("a"), QStringLiteral("b")} << 0;
    QTest::newRow("empty") << QString() << QStringList() << 0;
    QTest::newRow("bad name") << QStringLiteral("a/b:60") << QStringList() << 1;
    // A wrong entry is dropped alone: "a" goes because 4 s is too short, "b" stays, and one
    // problem is told.
    QTest::newRow("timeout out of range")
        << QStringLiteral("a:4, b:60") << QStringList{QStringLiteral("b")} << 1;
    QTest::newRow("other action") << QStringLiteral("a:60::reset") << QStringList() << 1;
    // The first of two equal names is kept and the second is the problem.
    QTest::newRow("twice") << QStringLiteral("a, a") << QStringList{QStringLiteral("a")} << 1;
}

void AppRegistryTest::declarations()
{
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    QFETCH(int, problems);
    QStringList found;
    // 120 is the grace for entries that don't give their own: "a:30" would get 120, while the
    // fifth field of the "full" row gives 300.
    const QVector<AppRegistry::Declaration> declared =
        AppRegistry::parseDeclarations(text, 120, &found);
    QStringList parsed;
    for (const AppRegistry::Declaration &app : declared)
        parsed << app.name;
    QCOMPARE(parsed, names);
    QCOMPARE(found.size(), problems);
    if (text.startsWith(QLatin1String("signage-player"))) {
        QCOMPARE(declared.first().timeoutS, 60);
        QCOMPARE(declared.first().user, QStringLiteral("kiosk"));
        QCOMPARE(declared.first().action, AppRegistry::Action::Withhold);
        QCOMPARE(declared.first().graceS, 300);
    } else if (!declared.isEmpty()) {
        QCOMPARE(declared.first().graceS, 120);
    }
}

// The class has Q_OBJECT inside a .cpp, so moc's output is included below, after the class is
// complete. Without it the meta-object, by which the test slots are found, would be undefined at
// link time.
TARVELLE_CORE_TEST_MAIN(AppRegistryTest)
#include "tst_appregistry.moc"
