#pragma once

#include <QLabel>
#include <QString>

// One line of status text for the status bar: asks for room for the whole
// text, and where the bar cannot give it, shows as much as fits with an
// ellipsis and offers the whole text as its tool tip. While hidden (the
// window kept in the tray), a new text is only kept: it is fitted when the
// line shows, so that a text that changes every heartbeat costs nothing there.
class StatusLine : public QLabel
{
    Q_OBJECT

public:
    explicit StatusLine(QWidget *parent = nullptr);

    void setFullText(const QString &text);
    // Shown in the tool tip only, below the text where that is cut: e.g.
    // the last failed request behind a state.
    void setDetail(const QString &text);
    QString fullText() const { return full; }
    bool isElided() const { return text() != full; }

    QSize sizeHint() const override;
    // Small, so that a long text never widens the window.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void elide();
    int horizontalPadding() const;

    QString full;
    QString detail;
    bool stale = false; // full changed while hidden: not yet fitted
};
