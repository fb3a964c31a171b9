#pragma once

#include <QLabel>
#include <QString>

#include <functional>

// One line of status text for the status bar: asks for room for the whole
// text, and where the bar cannot give it, shows as much as fits with an
// ellipsis and offers the whole text as its tool tip. While hidden (the
// window kept in the tray), a new text is only kept: it is fitted when the
// line shows, so that a text that changes every heartbeat costs nothing there.
// A line with a source of its text does not even make the text while hidden:
// it asks the source when it shows, or when fullText() is asked.
class StatusLine : public QLabel
{
    Q_OBJECT

public:
    explicit StatusLine(QWidget *parent = nullptr);

    void setFullText(const QString &text);
    // Where the text comes from; sourceChanged() says that it changed.
    void setTextSource(std::function<QString()> source);
    void sourceChanged();
    // Shown in the tool tip only, below the text where that is cut: e.g.
    // the last failed request behind a state.
    void setDetail(const QString &text);
    QString fullText() const;
    bool isElided() const { return text() != fullText(); }

    QSize sizeHint() const override;
    // Small, so that a long text never widens the window.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void elide();
    int horizontalPadding() const;

    // The source's text, made when it is needed.
    void takeFromSource() const;

    mutable QString full;
    QString detail;
    std::function<QString()> source;
    mutable bool fromSourceOwed = false; // the source changed since full was made
    mutable bool stale = false;          // full changed while hidden: not yet fitted
};
