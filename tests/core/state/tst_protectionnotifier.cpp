#include "core/state/linkstate.h"
#include "core/state/protectionnotifier.h"
#include "coretestmain.h"
#include "testplatform.h"

#include <QSignalSpy>

namespace
{
// Short enough to keep the tests quick; long enough that a burst of calls on
// a busy machine still falls inside one window.
constexpr int windowMs = 300;
// Time for a window to pass, and for any notification it might still send.
constexpr int afterWindowMs = 3 * windowMs;

const QString port = QStringLiteral("ttyACM0");

// A link state with a notifier on it whose notifications are counted.
struct Fixture {
    Fixture() : notifier(&state), notes(&notifier, &ProtectionNotifier::notify)
    {
        notifier.setQuietWindowMs(windowMs);
        state.portSelected(port);
        state.replyReceived(state.port());
    }
    void lose() { state.openFailed(port, QStringLiteral("No such file or directory")); }
    void regain() { state.replyReceived(state.port()); }
    QString title(int i) const { return notes.at(i).at(0).toString(); }

    TestPlatform platform;
    LinkState state{platform};
    ProtectionNotifier notifier;
    QSignalSpy notes;
};
} // namespace

class TestProtectionNotifier : public QObject
{
    Q_OBJECT

private slots:
    void lossAndReturnAreToldOnce();
    void flappingIsToldOncePerWindow();
    void userChoicesAreNotLosses();
    void quietWhileTheWindowShowsTheState();
};

void TestProtectionNotifier::lossAndReturnAreToldOnce()
{
    Fixture f;
    QCOMPARE(f.notes.count(), 0); // a first answer is not a return

    f.lose();
    f.lose();
    QCOMPARE(f.notes.count(), 1);
    QCOMPARE(f.title(0), QStringLiteral("Protection lost"));
    QCOMPARE(f.notes.at(0).at(1).toString(), f.state.text());
    QCOMPARE(f.notes.at(0).at(2).value<LinkState::Level>(), LinkState::Level::Unprotected);

    QTest::qWait(afterWindowMs);
    f.regain();
    QCOMPARE(f.notes.count(), 2);
    QCOMPARE(f.title(1), QStringLiteral("Protection restored"));

    // A different loss later is news again; a single missed reply is not.
    QTest::qWait(afterWindowMs);
    f.state.noReply(f.state.port());
    QTest::qWait(afterWindowMs);
    QCOMPARE(f.notes.count(), 2);
    f.state.noReply(f.state.port());
    QCOMPARE(f.notes.count(), 3);
    QCOMPARE(f.notes.at(2).at(1).toString(), f.state.text());
    QVERIFY(f.state.text().contains(QLatin1String("not answering")));
}

void TestProtectionNotifier::flappingIsToldOncePerWindow()
{
    // Ending lost: told at once, and what the user heard stays true.
    {
        Fixture f;
        for (int i = 0; i < 5; ++i) {
            f.lose();
            f.regain();
        }
        f.lose();
        QTest::qWait(afterWindowMs);
        QCOMPARE(f.notes.count(), 1);
        QCOMPARE(f.title(0), QStringLiteral("Protection lost"));
    }
    // Ending fed: the loss, then at the window's end the return.
    {
        Fixture f;
        for (int i = 0; i < 5; ++i) {
            f.lose();
            f.regain();
        }
        QCOMPARE(f.notes.count(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(f.notes.count(), 2, 10 * windowMs);
        QCOMPARE(f.title(1), QStringLiteral("Protection restored"));
        QTest::qWait(afterWindowMs);
        QCOMPARE(f.notes.count(), 2);
    }
}

void TestProtectionNotifier::userChoicesAreNotLosses()
{
    Fixture f;
    f.state.timerPaused();
    f.state.timerResumed();
    f.state.portSelected(QStringLiteral("ttyUSB1"));
    f.state.noPortChosen();
    QCOMPARE(f.notes.count(), 0);

    // Withheld heartbeats are a loss, announced even from a state the user chose.
    f.state.portSelected(port);
    f.state.heartbeatWithheld(QStringLiteral("no answer from 192.0.2.1"));
    QCOMPARE(f.notes.count(), 1);
}

void TestProtectionNotifier::quietWhileTheWindowShowsTheState()
{
    Fixture f;
    f.notifier.setSuppressed(true);
    f.lose();
    QTest::qWait(afterWindowMs);
    QCOMPARE(f.notes.count(), 0);

    // The user saw the loss, so its end is news once the window is away.
    f.notifier.setSuppressed(false);
    QTest::qWait(afterWindowMs);
    QCOMPARE(f.notes.count(), 0);
    f.regain();
    QCOMPARE(f.notes.count(), 1);
    QCOMPARE(f.title(0), QStringLiteral("Protection restored"));
}

TARVELLE_CORE_TEST_MAIN(TestProtectionNotifier)
#include "tst_protectionnotifier.moc"
