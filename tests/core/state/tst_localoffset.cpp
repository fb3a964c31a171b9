#include "core/state/localoffset.h"
#include "coretestmain.h"

#include <ctime>

// The kept offset gives the C library's local time for every instant, also
// across a zone's transitions, in whatever order the instants come. The
// zone is the test's own (TZ), never the machine's.
class TestLocalOffset : public QObject
{
    Q_OBJECT

    QByteArray zoneBefore;
    bool hadZone = false;

private slots:
    void initTestCase()
    {
        hadZone = qEnvironmentVariableIsSet("TZ");
        zoneBefore = qgetenv("TZ");
    }
    void cleanupTestCase()
    {
        if (hadZone)
            qputenv("TZ", zoneBefore);
        else
            qunsetenv("TZ");
        tzset();
    }

    void sameAsTheLibraryAcrossTransitions_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("transition"); // in UTC
        const auto utc = [](int y, int m, int d, int h, int min) {
            return QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC);
        };
        QTest::newRow("Berlin, into summer time")
            << QByteArray("Europe/Berlin") << utc(2024, 3, 31, 1, 0);
        QTest::newRow("Berlin, out of summer time")
            << QByteArray("Europe/Berlin") << utc(2024, 10, 27, 1, 0);
        // Half an hour ahead in its summer.
        QTest::newRow("Lord Howe, into summer time")
            << QByteArray("Australia/Lord_Howe") << utc(2024, 10, 5, 15, 30);
        QTest::newRow("New York, out of summer time")
            << QByteArray("America/New_York") << utc(2024, 11, 3, 6, 0);
        QTest::newRow("UTC") << QByteArray("UTC") << utc(2024, 3, 31, 1, 0);
    }
    void sameAsTheLibraryAcrossTransitions()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, transition);
        qputenv("TZ", zone);
        tzset();
        QList<QDateTime> instants;
        for (const qint64 ms : {-86400000LL, -3600000LL, -1000LL, -1LL, 0LL, 1LL, 1000LL, 1800000LL,
                                3600000LL, 86400000LL})
            instants << transition.addMSecs(ms);
        // Forwards, backwards, and back and forth over the transition.
        QList<QDateTime> order = instants;
        for (auto it = instants.crbegin(); it != instants.crend(); ++it)
            order << *it;
        for (int i = 0; i < 4; ++i)
            order << transition.addMSecs(-1) << transition;
        order << transition.addYears(-30) << transition.addYears(2) << transition;

        LocalOffset offset;
        const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");
        for (const QDateTime &at : order) {
            const QString expected = at.toLocalTime().toString(format);
            QCOMPARE(offset.toLocal(at).toString(format), expected);
            // A time given in local time is the same instant.
            QCOMPARE(offset.toLocal(at.toLocalTime()).toString(format), expected);
        }
    }
};

TARVELLE_CORE_TEST_MAIN(TestLocalOffset)
#include "tst_localoffset.moc"
