#pragma once

#include <QDialog>

class EventJournal;
class QPlainTextEdit;

// A read-only look at the newest lines of the event journal, newest at the
// bottom. Reloaded each time it is opened and on request, not live.
class EventLogDialog : public QDialog
{
    Q_OBJECT

public:
    explicit EventLogDialog(const EventJournal *journal, QWidget *parent = nullptr);

    // The parent's one log view, made on first use, reloaded and brought to
    // the front.
    static EventLogDialog *showFor(const EventJournal *journal, QWidget *parent);

    void reload();
    QPlainTextEdit *view() const { return text; }

private:
    const EventJournal *journal;
    QPlainTextEdit *text;
};
