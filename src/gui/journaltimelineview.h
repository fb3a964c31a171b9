#pragma once

#include "core/journal/journaltimeline.h"

#include <QWidget>

#include <functional>
#include <memory>

// The last day of a journal as a bar: one colour for each band of
// protection, marks above it for heartbeats withheld, restarts and resets,
// hours beneath. Pointing at it shows the text of what is there.
class JournalTimelineView : public QWidget
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    explicit JournalTimelineView(QWidget *parent = nullptr);
    ~JournalTimelineView() override;

    // The journal's lines, oldest first, seen up to the clock's now.
    void setLines(const QStringList &lines);
    const JournalTimeline *timeline() const { return current.get(); }
    // Tests: a fixed now.
    void setClock(Clock clock);

    // The bar's own area, and the moment under a point of it.
    QRect barRect() const;
    QDateTime timeAt(int x) const;
    // What pointing at x shows.
    QString toolTipAt(int x) const;

    static QColor colourOf(JournalTimeline::Band band);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int xOf(const QDateTime &at) const;

    Clock clock;
    std::unique_ptr<JournalTimeline> current;
};
