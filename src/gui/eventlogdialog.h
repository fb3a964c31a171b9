#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class EventJournal;
class JournalTimelineView;
class QPlainTextEdit;

// A read-only look at the newest lines of the event journal, newest at the
// bottom, under a timeline of the last day drawn from the same lines.
// Reloaded each time it is opened and on request, not live.
class EventLogDialog : public QDialog
{
    Q_OBJECT

public:
    // Where the lines come from: this program's journal, or the journal of
    // the program that feeds the board, as its front end keeps it.
    using Source = std::function<QStringList()>;

    explicit EventLogDialog(const EventJournal *journal, QWidget *parent = nullptr);
    // placeholder: what the view says while there is no line.
    EventLogDialog(Source source, const QString &placeholder, QWidget *parent = nullptr);

    // The parent's one log view, made on first use, reloaded and brought to
    // the front.
    static EventLogDialog *showFor(const EventJournal *journal, QWidget *parent);
    static EventLogDialog *showFor(Source source, const QString &placeholder, QWidget *parent);

    void reload();
    QPlainTextEdit *view() const { return text; }
    JournalTimelineView *timelineView() const { return timeline; }

private:
    static EventLogDialog *bringUp(EventLogDialog *dialog);

    Source source;
    JournalTimelineView *timeline;
    QPlainTextEdit *text;
};
