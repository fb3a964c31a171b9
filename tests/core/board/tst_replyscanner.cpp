#include "core/board/replyscanner.h"
#include "coretestmain.h"

Q_DECLARE_METATYPE(ReplyScanner::Event::Kind)

class TestReplyScanner : public QObject
{
    Q_OBJECT

private slots:
    // Replies in sequence, each scanned in turn by one scanner.
    void scan_data()
    {
        QTest::addColumn<QStringList>("replies");
        QTest::addColumn<QString>("expected"); // A per acknowledgement, the version per form
        QTest::newRow("one acknowledgement") << QStringList{"~A"} << "A";
        QTest::newRow("two in one reply") << QStringList{"~A~A"} << "AA";
        QTest::newRow("tilde ends a reply") << QStringList{"~", "A"} << "A";
        QTest::newRow("version") << QStringList{"~ITVB-virtual-1.00"} << "TVB-virtual-1.00";
        QTest::newRow("short version form") << QStringList{"~ITVB"} << "";
        QTest::newRow("version split over replies") << QStringList{"~I", "TVB-virtual-1.00"} << "";
        QTest::newRow("noise") << QStringList{"xA~~A"} << "";
        QTest::newRow("double tilde") << QStringList{"~~", "A"} << "";
    }

    void scan()
    {
        QFETCH(QStringList, replies);
        ReplyScanner scanner;
        QString got;
        for (const QString &reply : replies) {
            for (const ReplyScanner::Event &event : scanner.scan(reply))
                got += event.kind == ReplyScanner::Event::Acknowledged ? QStringLiteral("A")
                                                                       : event.version;
        }
        QTEST(got, "expected");
    }

    // A "~" left by a port that is gone must not make the first character
    // from the next port a command.
    void resetForgetsTilde()
    {
        ReplyScanner scanner;
        scanner.scan(QStringLiteral("~"));
        scanner.reset();
        QVERIFY(scanner.scan(QStringLiteral("A")).isEmpty());
    }

    // Each scanner keeps its own state.
    void scannersAreIndependent()
    {
        ReplyScanner first;
        ReplyScanner second;
        first.scan(QStringLiteral("~"));
        QVERIFY(second.scan(QStringLiteral("A")).isEmpty());
        QCOMPARE(first.scan(QStringLiteral("A")).size(), 1);
    }
};

TARVELLE_CORE_TEST_MAIN(TestReplyScanner)
#include "tst_replyscanner.moc"
