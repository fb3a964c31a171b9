// The benchmark's references must do on the wire what their rows say, or
// every ratio to them is a ratio to nothing: the period and heartbeat
// answered, an unanswered request closing the line and the next tick
// opening it again, no heartbeat while the check fails. Each is run against
// the virtual board on a pseudo-terminal and judged by the board's log.
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

class TestReferences : public QObject
{
    Q_OBJECT

private slots:
    void feedsTheBoard_data();
    void feedsTheBoard();
};

void TestReferences::feedsTheBoard_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("state");
    const QStringList programs{QStringLiteral(BENCH_LIMIT), QStringLiteral(BENCH_QT_LOOP),
                               QStringLiteral(BENCH_QT_FLOOR)};
    for (const QString &program : programs) {
        for (const char *state : {"answering", "silent", "withheld"}) {
            const QString name = QFileInfo(program).fileName() + QLatin1Char(' ') + state;
            QTest::newRow(qPrintable(name)) << program << QString::fromLatin1(state);
        }
    }
}

// A port of 127.0.0.1 that refuses: bound for a moment, then let go.
static int refusingPort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost))
        return 0;
    return server.serverPort();
}

void TestReferences::feedsTheBoard()
{
    QFETCH(QString, program);
    QFETCH(QString, state);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString link = dir.filePath(QStringLiteral("board"));

    QProcess board;
    QStringList boardArguments{QStringLiteral("--link"), link};
    if (state == QLatin1String("silent"))
        boardArguments << QStringLiteral("--silent");
    board.start(QStringLiteral(VBOARD_EXE), boardArguments);
    QVERIFY(board.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(link).isSymLink(), 10000);

    QStringList arguments{QStringLiteral("--port"), link};
    if (state == QLatin1String("withheld")) {
        const int port = refusingPort();
        QVERIFY(port > 0);
        arguments << QStringLiteral("--tcp") << QStringLiteral("127.0.0.1:%1").arg(port);
    }
    QProcess reference;
    reference.setProcessChannelMode(QProcess::ForwardedChannels);
    reference.start(program, arguments);
    QVERIFY(reference.waitForStarted());

    QByteArray log;
    const auto boardLog = [&]() -> const QByteArray & {
        log += board.readAllStandardOutput();
        return log;
    };
    // The period goes out at the start in every state, answered or not.
    QTRY_VERIFY_WITH_TIMEOUT(boardLog().contains("RX req=\"~W5\""), 15000);
    if (state == QLatin1String("answering")) {
        QTRY_VERIFY_WITH_TIMEOUT(boardLog().count("RX req=\"~U\"") >= 2 &&
                                     log.count("TX bytes=7e41 reply=\"~A\"") >= 3,
                                 20000);
        // The answers were read: a reply waited for in vain closes the line
        // within 50 ms. Two ticks, so that one answer read late on a loaded
        // machine does not fail the test.
        QTest::qWait(500);
        QVERIFY2(boardLog().count("PORT state=closed") < log.count("RX req=\"~U\""),
                 log.constData());
    } else if (state == QLatin1String("silent")) {
        // The first tick's heartbeat goes unanswered and closes the line;
        // the next tick opens it again for its own.
        QTRY_VERIFY_WITH_TIMEOUT(boardLog().count("RX req=\"~U\"") >= 2, 20000);
        const int closed = log.indexOf("PORT state=closed");
        QVERIFY(closed > 0);
        QVERIFY(log.indexOf("PORT state=open", closed) > closed);
        QVERIFY(!log.contains("TX bytes"));
    } else {
        // The first tick comes at once: its check fails and nothing follows.
        QTest::qWait(1500);
        QVERIFY2(!boardLog().contains("RX req=\"~U\""), log.constData());
    }
    QVERIFY2(reference.state() == QProcess::Running, "the reference ended");

    reference.kill();
    reference.waitForFinished();
    board.terminate();
    QVERIFY(board.waitForFinished(10000));
}

QTEST_GUILESS_MAIN(TestReferences)
#include "tst_references.moc"
