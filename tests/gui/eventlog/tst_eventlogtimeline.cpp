#include "gui/eventlogdialog.h"
#include "gui/journaltimelineview.h"
#include "testmain.h"

#include <QFile>
#include <QPlainTextEdit>

using Band = JournalTimeline::Band;
using MarkKind = JournalTimeline::MarkKind;

namespace
{
QDateTime at(const char *time)
{
    return QDateTime::fromString(QString::fromLatin1(time), Qt::ISODate);
}

// The fixture's day ends here.
const char *const now = "2026-12-16T12:00:00+01:00";

QStringList dayLines()
{
    QFile file(QStringLiteral(DAY_LOG));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QStringList();
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

struct Expected {
    const char *from;
    const char *to;
    Band band;
};

// Each run of one colour along the bar's middle, shorter runs (a mark's
// line, a span of seconds) left out and the runs they split joined again.
QVector<Band> drawnBands(const QImage &image, const QRect &bar)
{
    const Band bands[] = {Band::Protected, Band::Warning, Band::Unprotected,
                          Band::Asleep,    Band::Stopped, Band::Unknown};
    QVector<QPair<Band, int>> runs;
    const int y = bar.center().y();
    for (int x = bar.left() + 1; x < bar.right(); ++x) {
        const QRgb pixel = image.pixel(x, y);
        for (Band band : bands) {
            if (JournalTimelineView::colourOf(band).rgb() != pixel)
                continue;
            if (!runs.isEmpty() && runs.last().first == band)
                ++runs.last().second;
            else
                runs.append({band, 1});
        }
    }
    QVector<Band> shown;
    for (const auto &run : runs) {
        if (run.second >= 3 && (shown.isEmpty() || shown.last() != run.first))
            shown << run.first;
    }
    return shown;
}
} // namespace

class TestEventLogTimeline : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void spansFromRecords();
    void drawnAsComputed();
    void pointingShowsTheText_data();
    void pointingShowsTheText();
    void linesStayHumanText();

private:
    QWidget *parent = nullptr;
    EventLogDialog *dialog = nullptr;
};

void TestEventLogTimeline::init()
{
    parent = new QWidget;
    dialog = new EventLogDialog([] { return dayLines(); }, QString(), parent);
    dialog->timelineView()->setClock([] { return at(now); });
    dialog->reload();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
}

void TestEventLogTimeline::cleanup()
{
    delete parent;
}

void TestEventLogTimeline::spansFromRecords()
{
    const JournalTimeline *timeline = dialog->timelineView()->timeline();
    // The run began before the window: its state at the window's start is
    // the first span's. A sleep hides the timer's pause for it and gives way
    // to what was before; a stop leaves a gap until the next start.
    const Expected expected[] = {
        {"2026-12-15T12:00:00+01:00", "2026-12-15T18:00:00+01:00", Band::Protected},
        {"2026-12-15T18:00:00+01:00", "2026-12-15T18:30:00+01:00", Band::Warning},
        {"2026-12-15T18:30:00+01:00", "2026-12-15T23:00:00+01:00", Band::Protected},
        {"2026-12-15T23:00:00+01:00", "2026-12-16T06:00:00+01:00", Band::Asleep},
        {"2026-12-16T06:00:00+01:00", "2026-12-16T06:00:05+01:00", Band::Protected},
        {"2026-12-16T06:00:05+01:00", "2026-12-16T06:10:00+01:00", Band::Warning},
        {"2026-12-16T06:10:00+01:00", "2026-12-16T07:00:00+01:00", Band::Unprotected},
        {"2026-12-16T07:00:00+01:00", "2026-12-16T08:00:00+01:00", Band::Stopped},
        {"2026-12-16T08:00:00+01:00", "2026-12-16T08:00:03+01:00", Band::Warning},
        {"2026-12-16T08:00:03+01:00", now, Band::Protected},
    };
    const QVector<JournalTimeline::Span> spans = timeline->spans();
    QCOMPARE(spans.size(), int(std::size(expected)));
    for (int i = 0; i < spans.size(); ++i) {
        QCOMPARE(spans[i].from, at(expected[i].from));
        QCOMPARE(spans[i].to, at(expected[i].to));
        QCOMPARE(spans[i].band, expected[i].band);
    }
    QCOMPARE(spans[1].text, QStringLiteral("Heartbeats withheld: no answer from 192.0.2.1"));

    // The first start lies before the window; the reset is placed when it
    // happened, not when it was found.
    const QVector<JournalTimeline::Mark> marks = timeline->marks();
    QCOMPARE(marks.size(), 3);
    QCOMPARE(marks[0].kind, MarkKind::Withheld);
    QCOMPARE(marks[0].at, at("2026-12-15T18:00:00+01:00"));
    QCOMPARE(marks[1].kind, MarkKind::Restart);
    QCOMPARE(marks[1].at, at("2026-12-16T08:00:00+01:00"));
    QCOMPARE(marks[2].kind, MarkKind::Reset);
    QCOMPARE(marks[2].at, at("2026-12-16T07:30:00+01:00"));
}

void TestEventLogTimeline::drawnAsComputed()
{
    // At the window's default size, every span wider than a few pixels is
    // drawn in its band's colour, in order.
    JournalTimelineView *view = dialog->timelineView();
    QVERIFY(view->isVisible());
    QVERIFY(view->barRect().width() >= 400);
    const QImage image = view->grab().toImage();
    const QVector<Band> expected{Band::Protected, Band::Warning,  Band::Protected,
                                 Band::Asleep,    Band::Warning,  Band::Unprotected,
                                 Band::Stopped,   Band::Protected};
    QCOMPARE(drawnBands(image, view->barRect()), expected);
    // The text view keeps the room it had.
    QVERIFY(dialog->view()->height() > 3 * view->height());
}

void TestEventLogTimeline::pointingShowsTheText_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("shows");
    QTest::newRow("withheld") << "2026-12-15T18:15:00+01:00"
                              << "18:00 to 18:30: Warning\nHeartbeats withheld: no answer from "
                                 "192.0.2.1";
    QTest::newRow("asleep") << "2026-12-16T03:00:00+01:00"
                            << "23:00 to 06:00: Asleep\nComputer going to sleep: board timer "
                               "paused";
    QTest::newRow("reset") << "2026-12-16T07:30:00+01:00"
                           << "07:00 to 08:00: Not running\nStopped in order\n07:30 The board "
                              "reset this computer at about 07:30";
}

void TestEventLogTimeline::pointingShowsTheText()
{
    QFETCH(QString, time);
    QFETCH(QString, shows);
    JournalTimelineView *view = dialog->timelineView();
    const QDateTime moment = QDateTime::fromString(time, Qt::ISODate);
    // The pixel whose moment lies nearest.
    int x = view->barRect().left();
    while (x < view->barRect().right() && view->timeAt(x + 1) <= moment)
        ++x;
    QCOMPARE(view->toolTipAt(x), shows);
}

void TestEventLogTimeline::linesStayHumanText()
{
    const QString text = dialog->view()->toPlainText();
    QVERIFY(text.contains(QStringLiteral("2026-12-16T07:00:00+01:00 Stopped in order\n")));
    QVERIFY(!text.contains(QStringLiteral("\"kind\"")));
    QCOMPARE(text.count(QLatin1Char('\n')) + 1, dayLines().size());
}

TARVELLE_TEST_MAIN(TestEventLogTimeline)
#include "tst_eventlogtimeline.moc"
