/*
 * Checks that a BoardRequest and its wire bytes convert both ways, and that bytes outside the
 * protocol turn into no request. The tests come as pairs of slots: Qt Test runs the one ending in
 * _data first, then calls its partner once per row, which fetches the columns by name. No port or
 * worker takes part, so the results rest on the request values alone.
 */
#include "core/board/boardrequest.h"
#include "coretestmain.h"

// Lets a BoardRequest travel in a QVariant, which the request column and its QFETCH rely on.
Q_DECLARE_METATYPE(BoardRequest)

// The board's requests: their bytes, and what the worker reads from the kind.
class TestBoardRequest : public QObject
{
    Q_OBJECT

private slots:
    void eachKind_data()
    {
        // Rows stream their values in this column order and must match the column types exactly,
        // hence the explicit QByteArray; a plain literal becomes a QString.
        QTest::addColumn<BoardRequest>("request");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("channel");
        QTest::addColumn<bool>("urgent");
        QTest::addColumn<bool>("droppable");
        QTest::addColumn<QString>("description");
        QTest::newRow("heartbeat") << BoardRequest::heartbeat() << QByteArray("~U") << 0 << false
                                   << true << "~U (heartbeat)";
        // The 9 shows up in the bytes and the description, while the channel stays 0: a period's
        // number is no channel.
        QTest::newRow("period") << BoardRequest::period(9) << QByteArray("~W9") << 0 << false
                                << false << "~W9 (period of 9 min)";
        QTest::newRow("set") << BoardRequest::set(3) << QByteArray("~S3") << 3 << false << false
                             << "~S3 (channel 3 set)";
        // The one row expected to be urgent, as the heartbeat is the one expected to be droppable.
        QTest::newRow("release") << BoardRequest::release(4) << QByteArray("~R4") << 4 << true
                                 << false << "~R4 (channel 4 released)";
        QTest::newRow("self test reset") << BoardRequest::selfTestReset() << QByteArray("~T1") << 0
                                         << false << false << "~T1 (self test reset)";
        QTest::newRow("self test power") << BoardRequest::selfTestPower() << QByteArray("~T2") << 0
                                         << false << false << "~T2 (self test power)";
        QTest::newRow("pause") << BoardRequest::pause() << QByteArray("~P1") << 0 << false << false
                               << "~P1 (board timer paused)";
        QTest::newRow("resume") << BoardRequest::resume() << QByteArray("~P0") << 0 << false
                                << false << "~P0 (board timer resumed)";
        QTest::newRow("firmware") << BoardRequest::firmwareQuery() << QByteArray("~I") << 0 << false
                                  << false << "~I (firmware version asked)";
        QTest::newRow("none") << BoardRequest() << QByteArray() << 0 << false << false << "";
    }

    void eachKind()
    {
        QFETCH(BoardRequest, request);
        QFETCH(QByteArray, bytes);
        QFETCH(int, channel);
        QFETCH(bool, urgent);
        QFETCH(bool, droppable);
        QFETCH(QString, description);
        QCOMPARE(request.bytes(), bytes);
        QCOMPARE(request.channel(), channel);
        QCOMPARE(request.isUrgent(), urgent);
        QCOMPARE(request.isDroppableAtEnd(), droppable);
        QCOMPARE(request.description(), description);
        // Read back from the wire, the bytes give the same request.
        QVERIFY(BoardRequest::fromBytes(bytes) == request);
    }

    void foreignBytesAreNoRequest_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("unknown letter") << QByteArray("~Z");
        QTest::newRow("no tilde") << QByteArray("U");
        // Without the newline this is a valid heartbeat, so the whole input has to match, not just
        // its start.
        QTest::newRow("trailing byte") << QByteArray("~U\n");
        QTest::newRow("period without number") << QByteArray("~W");
        // QByteArray::toInt() would read "+5" as 5; the row holds only if the sign is refused.
        QTest::newRow("period with sign") << QByteArray("~W+5");
        QTest::newRow("channel with letters") << QByteArray("~S3x");
        QTest::newRow("empty") << QByteArray();
    }

    void foreignBytesAreNoRequest()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(BoardRequest::fromBytes(bytes).isNone());
    }
};

TARVELLE_CORE_TEST_MAIN(TestBoardRequest)
#include "tst_boardrequest.moc"
