#include "core/board/boardlink.h"
#include "coretestmain.h"
#include "ptyboard.h"
#include "testplatform.h"

#include <QThread>

namespace
{
// Long enough for the board, which answers from the test's event loop, to
// reply even when the machine is busy.
constexpr int relaxedWaitMs = 500;

using Step = SerialThread::Report::Step;

// The worker's reports as the link uses them: "written 1", "answered 1 ~A",
// "unanswered 2", "open failed 3".
QStringList describe(const QVector<SerialThread::Report> &reports)
{
    QStringList lines;
    for (const SerialThread::Report &r : reports) {
        switch (r.step) {
        case Step::Written:
            lines << QStringLiteral("written %1").arg(r.ticket);
            break;
        case Step::Answered:
            lines << QStringLiteral("answered %1 %2").arg(r.ticket).arg(r.reply);
            break;
        case Step::Unanswered:
            lines << QStringLiteral("unanswered %1").arg(r.ticket);
            break;
        case Step::OpenFailed:
            lines << QStringLiteral("open failed %1").arg(r.ticket);
            break;
        }
    }
    return lines;
}

// As the link hands the worker the heartbeat's requests.
SerialThread::Handling linkHandling(SerialThread::Routine routine = SerialThread::Routine::None)
{
    SerialThread::Handling handling;
    handling.endsAtWholeAnswer = true;
    handling.closesWhenUnanswered = true;
    handling.writeWithOutcome = true;
    handling.routine = routine;
    return handling;
}

// Counts the worker's rings on the test's thread.
struct Rings : QObject {
    explicit Rings(SerialThread &worker)
    {
        connect(
            &worker, &SerialThread::reportsWaiting, this, [this] { ++count; },
            Qt::QueuedConnection);
    }
    int count = 0;
};
} // namespace

// The worker as the link drives it: replies ended by the protocol, routine
// outcomes that wake nobody, a heartbeat behind its period, and the close
// after an unanswered request.
class TestBoardLink : public QObject
{
    Q_OBJECT

private slots:
    void wholeAnswerEndsTheReply_data();
    void wholeAnswerEndsTheReply();
    void repeatedRoutineOutcomeRingsNobody();
    void followUpGoesOutOnlyOnceWritten();
    void newsBeforeAFollowUpRingsWithIt();
    void unansweredRequestClosesThePortOnceNothingWaits_data();
    void unansweredRequestClosesThePortOnceNothingWaits();
    void keptAnswerKeepsItsAge();

private:
    TestPlatform platform;
};

void TestBoardLink::wholeAnswerEndsTheReply_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArrayList>("pieces");
    QTest::addColumn<QString>("reply");
    // The pieces come 3 ms apart: inside the quiet gap, which would join them.
    QTest::newRow("acknowledged") << QByteArray("~U") << QByteArrayList{"~A", "~B"}
                                  << QStringLiteral("~A");
    QTest::newRow("firmware version")
        << QByteArray("~I") << QByteArrayList{"~ITVB-virtual-1.00", "x"}
        << QStringLiteral("~ITVB-virtual-1.00");
    // Not yet whole: the quiet gap still decides.
    QTest::newRow("acknowledgement in halves")
        << QByteArray("~U") << QByteArrayList{"~", "A"} << QStringLiteral("~A");
    QTest::newRow("noise before") << QByteArray("~U") << QByteArrayList{"?", "~A"}
                                  << QStringLiteral("?~A");
    QTest::newRow("version cut short")
        << QByteArray("~I") << QByteArrayList{"~ITVB", "-1"} << QStringLiteral("~ITVB-1");
}

void TestBoardLink::wholeAnswerEndsTheReply()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArrayList, pieces);
    QFETCH(QString, reply);
    PtyBoard board;
    QVERIFY(board.isValid());
    board.setReply([](const QByteArray &) { return QByteArray(); });
    connect(&board, &PtyBoard::requestReceived, &board, [&board, pieces] {
        for (int i = 0; i < pieces.size(); ++i) {
            if (i > 0)
                QThread::msleep(3);
            board.send(pieces.at(i));
        }
    });
    SerialThread worker(platform);
    Rings rings(worker);

    worker.submit(board.portName(), relaxedWaitMs, BoardRequest::fromBytes(request),
                  linkHandling());
    QTRY_VERIFY_WITH_TIMEOUT(rings.count > 0, 5000);
    // What came after the whole answer is stale input, never a reply.
    QTest::qWait(100);
    const QVector<SerialThread::Report> reports = worker.takeReports();
    QCOMPARE(describe(reports),
             QStringList({QStringLiteral("written 1"), QStringLiteral("answered 1 ") + reply}));
}

void TestBoardLink::repeatedRoutineOutcomeRingsNobody()
{
    PtyBoard board;
    QVERIFY(board.isValid());
    SerialThread worker(platform);
    Rings rings(worker);
    using Routine = SerialThread::Routine;
    const auto heartbeat = [&](Routine routine, const QString &port) {
        worker.submit(port, relaxedWaitMs, BoardRequest::heartbeat(), linkHandling(routine));
    };
    // Nothing to wait for but time: an outcome that does not ring.
    const auto quietly = [&](int requests) {
        QTRY_COMPARE_WITH_TIMEOUT(board.requests().size(), requests, 5000);
        QTest::qWait(100);
    };

    // The first answer is news, and so is the first after another outcome.
    heartbeat(Routine::Acknowledged, board.portName());
    QTRY_COMPARE_WITH_TIMEOUT(rings.count, 1, 5000);
    heartbeat(Routine::Acknowledged, board.portName());
    heartbeat(Routine::Acknowledged, board.portName());
    quietly(3);
    QCOMPARE(rings.count, 1);
    // Kept in order, the unrung with the rung.
    QCOMPARE(describe(worker.takeReports()),
             QStringList({"written 1", "answered 1 ~A", "written 2", "answered 2 ~A", "written 3",
                          "answered 3 ~A"}));

    // Rung once until taken: each ring below is taken at once.
    // Not routine: rings although it repeats.
    heartbeat(Routine::None, board.portName());
    QTRY_COMPARE_WITH_TIMEOUT(rings.count, 2, 5000);
    worker.takeReports();
    // Another answer than the routine one rings.
    board.setReply([](const QByteArray &) { return QByteArray("~A~A"); });
    heartbeat(Routine::Acknowledged, board.portName());
    QTRY_COMPARE_WITH_TIMEOUT(rings.count, 3, 5000);
    worker.takeReports();
    // So does silence, routine or not.
    board.setReply([](const QByteArray &) { return QByteArray(); });
    heartbeat(Routine::Acknowledged, board.portName());
    QTRY_COMPARE_WITH_TIMEOUT(rings.count, 4, 5000);
    worker.takeReports();

    // A port that does not open, again for the same reason: news once.
    const QString missing = QStringLiteral("/nonexistent/tarvelle-tty");
    heartbeat(Routine::OpenFails, missing);
    QTRY_COMPARE_WITH_TIMEOUT(rings.count, 5, 5000);
    heartbeat(Routine::OpenFails, missing);
    QTest::qWait(200);
    QCOMPARE(rings.count, 5);
    QCOMPARE(describe(worker.takeReports()), QStringList({"open failed 7", "open failed 8"}));
    // The board back: news.
    board.setReply([](const QByteArray &) { return QByteArray("~A"); });
    heartbeat(Routine::OpenFails, board.portName());
    QTRY_COMPARE_WITH_TIMEOUT(rings.count, 6, 5000);
}

// A heartbeat owed behind a period goes out right after it, and only if
// the period's bytes went out: a port that does not open takes both.
void TestBoardLink::followUpGoesOutOnlyOnceWritten()
{
    PtyBoard board;
    QVERIFY(board.isValid());
    SerialThread worker(platform);
    Rings rings(worker);
    SerialThread::Handling handling = linkHandling();
    handling.followUp = BoardRequest::heartbeat();

    QCOMPARE(worker.submit(board.portName(), relaxedWaitMs, BoardRequest::period(5), handling),
             quint64(1));
    // The follow-up's ticket is kept for it.
    QCOMPARE(worker.submit(board.portName(), relaxedWaitMs, BoardRequest::firmwareQuery(),
                           linkHandling()),
             quint64(3));
    QTRY_COMPARE_WITH_TIMEOUT(board.requestBytes().size(), 3, 5000);
    QCOMPARE(board.requestBytes(), QByteArrayList({"~W5", "~U", "~I"}));
    QStringList reports;
    QTRY_VERIFY_WITH_TIMEOUT((reports << describe(worker.takeReports())).contains("answered 3 ~A"),
                             5000);
    QCOMPARE(reports, QStringList({"written 1", "answered 1 ~A", "written 2", "answered 2 ~A",
                                   "written 3", "answered 3 ~A"}));

    board.clear();
    worker.submit(QStringLiteral("/nonexistent/tarvelle-tty"), relaxedWaitMs,
                  BoardRequest::period(5), handling);
    QTRY_VERIFY_WITH_TIMEOUT(rings.count >= 2, 5000);
    QTest::qWait(200);
    QCOMPARE(describe(worker.takeReports()), QStringList{"open failed 4"});
    QVERIFY(board.requestBytes().isEmpty());
}

// The period's answer after silence is news even when the heartbeat behind
// it only repeats it.
void TestBoardLink::newsBeforeAFollowUpRingsWithIt()
{
    PtyBoard board;
    QVERIFY(board.isValid());
    board.setReply([](const QByteArray &) { return QByteArray(); });
    SerialThread worker(platform);
    Rings rings(worker);
    worker.submit(board.portName(), 100, BoardRequest::heartbeat(), linkHandling());
    QTRY_COMPARE_WITH_TIMEOUT(rings.count, 1, 5000);
    worker.takeReports();

    board.setReply([](const QByteArray &) { return QByteArray("~A"); });
    SerialThread::Handling handling = linkHandling(SerialThread::Routine::Acknowledged);
    handling.followUp = BoardRequest::heartbeat();
    worker.submit(board.portName(), relaxedWaitMs, BoardRequest::period(5), handling);
    QTRY_COMPARE_WITH_TIMEOUT(rings.count, 2, 5000);
    QTest::qWait(100);
    QCOMPARE(describe(worker.takeReports()),
             QStringList({"written 2", "answered 2 ~A", "written 3", "answered 3 ~A"}));
}

void TestBoardLink::unansweredRequestClosesThePortOnceNothingWaits_data()
{
    QTest::addColumn<bool>("closes");
    QTest::newRow("the link's") << true;
    QTest::newRow("without it") << false;
}

// What was queued behind the unanswered request goes out on the port still
// open; then the port is closed, so that the next request opens it afresh.
void TestBoardLink::unansweredRequestClosesThePortOnceNothingWaits()
{
    QFETCH(bool, closes);
    PtyBoard board;
    QVERIFY(board.isValid());
    board.setReply([](const QByteArray &) { return QByteArray(); });
    SerialThread worker(platform);
    Rings rings(worker);
    SerialThread::Handling handling = linkHandling();
    handling.closesWhenUnanswered = closes;
    handling.followUp = BoardRequest::heartbeat();
    QSignalSpy opened(&board, &PtyBoard::requestReceived);

    worker.submit(board.portName(), 100, BoardRequest::period(5), handling);
    QVERIFY(opened.wait(5000));
    // Open while the heartbeat behind the period waits for its answer.
    QCOMPARE(board.programOpenCount(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(board.requestBytes(), QByteArrayList({"~W5", "~U"}), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(describe(worker.takeReports()).size(), 0, 5000);
    QTest::qWait(300);
    QCOMPARE(board.programOpenCount(), closes ? 0 : 1);
}

// An answer kept for the next look keeps the time it came, not the time it
// was taken.
void TestBoardLink::keptAnswerKeepsItsAge()
{
    PtyBoard board;
    QVERIFY(board.isValid());
    BoardLink link(platform);
    link.setPort(board.portName());
    link.setSteadyOutcome([] { return SerialThread::Routine::Acknowledged; });
    QList<qint64> ages;
    connect(&link, &BoardLink::replyReceived, this,
            [&ages](const QString &, const QString &, qint64 ageMs) { ages << ageMs; });
    QSignalSpy written(&link, &BoardLink::written);

    link.sendRoutine(BoardRequest::heartbeat());
    QTRY_COMPARE_WITH_TIMEOUT(ages.size(), 1, 5000);
    link.sendRoutine(BoardRequest::heartbeat());
    QTRY_COMPARE_WITH_TIMEOUT(board.requests().size(), 2, 5000);
    QTest::qWait(400);
    QCOMPARE(ages.size(), 1);
    link.collect();
    QCOMPARE(ages.size(), 2);
    QVERIFY2(ages.at(1) >= 300 && ages.at(1) < 5000, qPrintable(QString::number(ages.at(1))));
    QCOMPARE(written.size(), 2);
    QVERIFY(written.at(1).at(1).toLongLong() >= 300);
}

TARVELLE_CORE_TEST_MAIN(TestBoardLink)
#include "tst_boardlink.moc"
