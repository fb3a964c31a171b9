/*
 * Paints a stretch of time as a coloured bar with marks above it and hours beneath, and answers
 * tooltips about the point under the mouse. setLines() builds a new JournalTimeline from the lines
 * and the clock's present time, then asks for a repaint. Painting turns times into pixels with
 * xOf(), the tooltip turns pixels into times with timeAt(), and both rest on barRect(), so they
 * agree on where the bar lies.
 */
#include "gui/journaltimelineview.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace
{
// Room above the bar for the marks, beneath it for the hours.
constexpr int markHeight = 8;
constexpr int barHeight = 18;
constexpr int margin = 4;
// A mark counts as pointed at within this many pixels.
constexpr int markReach = 3;

QColor markColour(JournalTimeline::MarkKind kind)
{
    switch (kind) {
    case JournalTimeline::MarkKind::Withheld:
        return QColor(0xe6, 0x7e, 0x22);
    case JournalTimeline::MarkKind::Restart:
        return QColor(0x2c, 0x3e, 0x50);
    case JournalTimeline::MarkKind::Reset:
        break;
    }
    return QColor(0xc0, 0x39, 0x2b);
}
} // namespace

// An empty timeline is made at once, so that painting and tooltips have one to read before the
// first setLines().
JournalTimelineView::JournalTimelineView(QWidget *parent)
    : QWidget(parent), clock([] { return QDateTime::currentDateTime(); }),
      current(std::make_unique<JournalTimeline>(QStringList(), QDateTime::currentDateTime()))
{
    setObjectName(QStringLiteral("journalTimeline"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMouseTracking(true);
}

JournalTimelineView::~JournalTimelineView() = default;

void JournalTimelineView::setClock(Clock replacement)
{
    clock = std::move(replacement);
}

void JournalTimelineView::setLines(const QStringList &lines)
{
    current = std::make_unique<JournalTimeline>(lines, clock());
    update();
}

QColor JournalTimelineView::colourOf(JournalTimeline::Band band)
{
    switch (band) {
    case JournalTimeline::Band::Protected:
        return QColor(0x27, 0xae, 0x60);
    case JournalTimeline::Band::Warning:
        return QColor(0xf1, 0xc4, 0x0f);
    case JournalTimeline::Band::Unprotected:
        return QColor(0xc0, 0x39, 0x2b);
    case JournalTimeline::Band::Asleep:
        return QColor(0x5d, 0x6d, 0x7e);
    case JournalTimeline::Band::Stopped:
        return QColor(0xa0, 0xa0, 0xa0);
    case JournalTimeline::Band::Unknown:
        break;
    }
    return QColor(0xe8, 0xe8, 0xe8);
}

QSize JournalTimelineView::sizeHint() const
{
    return QSize(480, minimumSizeHint().height());
}

QSize JournalTimelineView::minimumSizeHint() const
{
    return QSize(120, margin + markHeight + barHeight + fontMetrics().height() + margin);
}

QRect JournalTimelineView::barRect() const
{
    // The width never falls below 1, since timeAt() and toolTipAt() divide by it. A widget 488
    // pixels wide has a bar of 480 from x = 4.
    return QRect(margin, margin + markHeight, qMax(1, width() - 2 * margin), barHeight);
}

int JournalTimelineView::xOf(const QDateTime &at) const
{
    const QRect bar = barRect();
    // At least 1 ms, so that a timeline of no length does not divide by zero. Over 24 hours on a
    // 480 pixel bar from x = 4, six hours after the start gives 4 + 21600000 * 480 / 86400000 =
    // 124.
    const qint64 whole = qMax<qint64>(1, current->start().msecsTo(current->end()));
    return bar.left() + int(current->start().msecsTo(at) * bar.width() / whole);
}

QDateTime JournalTimelineView::timeAt(int x) const
{
    const QRect bar = barRect();
    const qint64 whole = current->start().msecsTo(current->end());
    // Points beside the bar count as its nearest end. In the example of xOf(), x = 124 gives
    // offset 120 and so six hours after the start.
    const int offset = qBound(0, x - bar.left(), bar.width() - 1);
    return current->start().addMSecs(whole * offset / bar.width());
}

QString JournalTimelineView::toolTipAt(int x) const
{
    const qint64 whole = current->start().secsTo(current->end());
    // The pixel reach turned into seconds: over 24 hours on 480 pixels, 86400 * 3 / 480 = 540.
    const qint64 reach = whole * markReach / barRect().width();
    return current->textAt(timeAt(x), reach);
}

bool JournalTimelineView::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QString text = toolTipAt(help->pos().x());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    return QWidget::event(event);
}

void JournalTimelineView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect bar = barRect();
    for (const JournalTimeline::Span &span : current->spans()) {
        const int left = xOf(span.from);
        // A span too short for a pixel is still drawn one pixel wide.
        const int right = qMax(left + 1, xOf(span.to));
        painter.fillRect(QRect(left, bar.top(), right - left, bar.height()), colourOf(span.band));
    }
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(bar.adjusted(0, 0, -1, -1));

    for (const JournalTimeline::Mark &mark : current->marks()) {
        const int x = xOf(mark.at);
        painter.setPen(QPen(markColour(mark.kind), 2));
        painter.drawLine(x, margin, x, bar.bottom());
        painter.setBrush(markColour(mark.kind));
        // A triangle pointing down at the bar: for x = 124 its corners are (121, 4), (127, 4) and
        // (124, 10).
        const QPoint tip[] = {
            {x - markReach, margin}, {x + markReach, margin}, {x, margin + markHeight - 2}};
        painter.drawPolygon(tip, 3);
    }

    // The hours every six, in local time, named where they fit.
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics metrics = fontMetrics();
    QDateTime hour = current->start().toLocalTime();
    // Rounded down to the full hour, say 14:25 to 14:00; the loop then skips it as lying before
    // the start.
    hour.setTime(QTime(hour.time().hour(), 0));
    for (; hour <= current->end(); hour = hour.addSecs(3600)) {
        if (hour < current->start() || hour.time().hour() % 6 != 0)
            continue;
        const int x = xOf(hour);
        painter.drawLine(x, bar.bottom(), x, bar.bottom() + 3);
        const QString label = hour.toString(QStringLiteral("HH:mm"));
        // Centred on the tick but kept inside the widget: a label 30 pixels wide at x = 4 starts
        // at 0 rather than -11.
        const int labelX = qBound(0, x - metrics.horizontalAdvance(label) / 2,
                                  width() - metrics.horizontalAdvance(label));
        painter.drawText(labelX, bar.bottom() + 3 + metrics.ascent(), label);
    }
}
