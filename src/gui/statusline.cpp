#include "gui/statusline.h"

#include <QFontMetrics>
#include <QResizeEvent>
#include <QShowEvent>

namespace
{
// Enough to read the start of a state ("Board an…") in the narrowest bar.
constexpr int minimumCharacters = 10;
} // namespace

StatusLine::StatusLine(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

void StatusLine::setFullText(const QString &text)
{
    fromSourceOwed = false;
    if (text == full)
        return;
    full = text;
    if (!isVisible()) {
        // Once, so that the layout asks for the new size when it shows.
        if (!stale)
            updateGeometry();
        stale = true;
        return;
    }
    elide();
    updateGeometry();
}

void StatusLine::setTextSource(std::function<QString()> textSource)
{
    source = std::move(textSource);
    sourceChanged();
}

void StatusLine::sourceChanged()
{
    if (!source)
        return;
    if (isVisible()) {
        setFullText(source());
        return;
    }
    // As setFullText() does while hidden: once, so that the layout asks for
    // the new size when the line shows.
    if (!fromSourceOwed && !stale)
        updateGeometry();
    fromSourceOwed = true;
}

void StatusLine::takeFromSource() const
{
    if (!fromSourceOwed)
        return;
    fromSourceOwed = false;
    const QString text = source();
    if (text == full)
        return;
    full = text;
    stale = true;
}

QString StatusLine::fullText() const
{
    takeFromSource();
    return full;
}

int StatusLine::horizontalPadding() const
{
    const QMargins margins = contentsMargins();
    return margins.left() + margins.right() + 2 * margin() + qMax(indent(), 0);
}

QSize StatusLine::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    return QSize(metrics.horizontalAdvance(fullText()) + horizontalPadding(),
                 QLabel::minimumSizeHint().height());
}

QSize StatusLine::minimumSizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    return QSize(metrics.averageCharWidth() * minimumCharacters + horizontalPadding(),
                 QLabel::minimumSizeHint().height());
}

void StatusLine::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    elide();
}

void StatusLine::showEvent(QShowEvent *event)
{
    QLabel::showEvent(event);
    takeFromSource();
    if (!stale)
        return;
    elide();
    updateGeometry();
}

void StatusLine::elide()
{
    takeFromSource();
    stale = false;
    const int room = contentsRect().width() - 2 * margin() - qMax(indent(), 0);
    const QFontMetrics metrics = fontMetrics();
    // Measured as sizeHint() measures: elidedText() works in fractions of a
    // pixel and would cut a text that was given exactly its rounded width.
    const QString shown = metrics.horizontalAdvance(full) <= room
                              ? full
                              : metrics.elidedText(full, Qt::ElideRight, qMax(room, 0));
    setText(shown);
    // The tip repeats nothing the line already shows.
    QString tip = shown == full ? QString() : full;
    if (!detail.isEmpty())
        tip = tip.isEmpty() ? detail : tip + QLatin1Char('\n') + detail;
    setToolTip(tip);
}

void StatusLine::setDetail(const QString &text)
{
    if (detail == text)
        return;
    detail = text;
    if (isVisible())
        elide();
    else
        stale = true;
}
