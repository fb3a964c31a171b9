/*
 * Sends one request through a SerialThread to a PtyBoard and checks both ends: the reply signalled
 * to the caller and the bytes the board received.
 */
#include "ptyboard.h"
#include "serial/serialthread.h"
#include "testmain.h"

class TestSerialThread : public QObject
{
    Q_OBJECT

private slots:
    void requestIsWrittenAndReplyReported();
};

void TestSerialThread::requestIsWrittenAndReplyReported()
{
    PtyBoard board;
    QVERIFY(board.isValid());
    SerialThread worker;
    // The spy listens before submit(), so a quick reply cannot be missed.
    QSignalSpy responses(&worker, &SerialThread::response);
    worker.submit(board.portName(), 50, QStringLiteral("~U"));
    QTRY_COMPARE_WITH_TIMEOUT(responses.count(), 1, 5000);
    QCOMPARE(responses.at(0).at(0).toString(), QStringLiteral("~A"));
    QCOMPARE(board.received(), QByteArrayLiteral("~U"));
    QCOMPARE(board.programOpenCount(), 1);
}

TARVELLE_TEST_MAIN(TestSerialThread)
#include "tst_serialthread.moc"
