// A journal written by a program in German is read by one in English as if
// it had written it: readers go by the records, which no language changes.

#include "core/board/boardrequest.h"
#include "core/journal/eventjournal.h"
#include "core/journal/journaltimeline.h"
#include "core/locale/translations.h"
#include "core/state/linkstate.h"
#include "coretestmain.h"
#include "testplatform.h"

#include <QTemporaryDir>
#include <QTranslator>

namespace
{
QDateTime at(int hour, int minute)
{
    return QDateTime(QDate(2026, 12, 16), QTime(hour, minute), Qt::OffsetFromUTC, 3600);
}

// One run: started, answering, a pulse under way when it ended, a sleep,
// withheld heartbeats; no orderly stop.
void writeRun(const QString &folder)
{
    EventJournal journal(folder);
    QDateTime now = at(8, 0);
    journal.setClock([&now] { return now; });
    TestPlatform platform;
    LinkState link(platform);
    journal.started(QStringLiteral("1.0.0"), QStringLiteral("/dev/ttyACM0"));
    link.portSelected(QStringLiteral("/dev/ttyACM0"));
    now = at(8, 1);
    link.replyReceived(QStringLiteral("/dev/ttyACM0"));
    journal.linkStateChanged(link);
    now = at(9, 0);
    journal.append(
        QCoreApplication::translate("Monitor", "Computer going to sleep: board timer paused"),
        QStringLiteral("sleep"));
    now = at(10, 0);
    journal.append(QCoreApplication::translate("Monitor", "Computer woke up: board timer resumed"),
                   QStringLiteral("wake"));
    now = at(10, 30);
    link.heartbeatWithheld(QStringLiteral("no answer from 192.0.2.1"));
    journal.linkStateChanged(link);
    now = at(11, 0);
    journal.pulseStarted(BoardRequest::set(4), 500);
}

struct Reading {
    QString previousRun;
    QString pulses;
    QString bands;
};

Reading read(const QString &folder)
{
    EventJournal journal(folder);
    journal.setClock([] { return at(12, 0); });
    Reading reading;
    reading.previousRun = journal.previousRunEnding();
    for (const EventJournal::LeftSetPulse &pulse : journal.pulsesLeftSet())
        reading.pulses += QStringLiteral("%1:%2 ").arg(pulse.channel).arg(pulse.widthMs);
    const JournalTimeline timeline(journal.lastLines(), at(12, 0));
    for (const JournalTimeline::Span &span : timeline.spans())
        reading.bands += QStringLiteral("%1-%2 %3; ")
                             .arg(span.from.toString(QStringLiteral("HH:mm")),
                                  span.to.toString(QStringLiteral("HH:mm")),
                                  JournalTimeline::bandName(span.band));
    return reading;
}
} // namespace

class TestJournalLanguage : public QObject
{
    Q_OBJECT

private slots:
    void germanRecordsReadInEnglish();
};

void TestJournalLanguage::germanRecordsReadInEnglish()
{
    QTemporaryDir english;
    QTemporaryDir german;
    writeRun(english.path());

    QTranslator *translator = Translations::load(QLocale(QLocale::German), this);
    QVERIFY(translator);
    QVERIFY(QCoreApplication::installTranslator(translator));
    writeRun(german.path());
    QCoreApplication::removeTranslator(translator);

    // The German program wrote German text.
    const QStringList lines = EventJournal(german.path()).lastLines();
    QVERIFY2(lines.first().contains(QStringLiteral("Tarvelle Monitor 1.0.0 gestartet")),
             qPrintable(lines.first()));
    QVERIFY2(lines.at(1).contains(QStringLiteral("Board antwortet an /dev/ttyACM0")),
             qPrintable(lines.at(1)));

    // The English one reads it as its own.
    const Reading fromEnglish = read(english.path());
    const Reading fromGerman = read(german.path());
    QCOMPARE(fromGerman.pulses, QStringLiteral("4:500 "));
    QCOMPARE(fromGerman.pulses, fromEnglish.pulses);
    QCOMPARE(fromGerman.bands, fromEnglish.bands);
    QVERIFY2(fromGerman.bands.contains(QStringLiteral("09:00-10:00 Asleep")),
             qPrintable(fromGerman.bands));
    QVERIFY2(fromGerman.previousRun.startsWith(
                 QStringLiteral("The previous run ended unexpectedly after 11:00")),
             qPrintable(fromGerman.previousRun));
    // What the run was doing is the record's state, told in English; its
    // particulars are the German program's own words.
    QVERIFY2(fromGerman.previousRun.contains(QStringLiteral("heartbeats were being withheld")),
             qPrintable(fromGerman.previousRun));
}

TARVELLE_CORE_TEST_MAIN(TestJournalLanguage)
#include "tst_journallanguage.moc"
