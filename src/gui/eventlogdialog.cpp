/*
 * Shows journal lines twice: as a timeline and, below it, as read-only text. reload() calls the
 * source function afresh and fills both views; the constructor, the Reload button and showFor()
 * all lead to it. showFor() keeps to one dialog per parent by searching the parent's direct
 * children before making a new one.
 */
#include "gui/eventlogdialog.h"

#include "core/journal/eventjournal.h"
#include "gui/journaltimelineview.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

// The lambda keeps the journal pointer and uses it at each reload, so the journal must outlive the
// dialog.
EventLogDialog::EventLogDialog(const EventJournal *journal, QWidget *parent)
    : EventLogDialog([journal] { return journal->lastLines(); },
                     tr("No events recorded yet in %1").arg(journal->filePath()), parent)
{
}

EventLogDialog::EventLogDialog(Source source, const QString &placeholder, QWidget *parent)
    : QDialog(parent), source(std::move(source)), timeline(new JournalTimelineView(this)),
      text(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("eventLogDialog"));
    setWindowTitle(tr("Event log"));
    text->setObjectName(QStringLiteral("eventLogText"));
    text->setReadOnly(true);
    // A long line (every target that failed, a long port name) wraps rather
    // than run out of sight past the right edge; a long word breaks anywhere.
    text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    text->setPlaceholderText(placeholder);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton *reloadButton = buttons->addButton(tr("Reload"), QDialogButtonBox::ActionRole);
    connect(reloadButton, &QPushButton::clicked, this, &EventLogDialog::reload);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(timeline);
    layout->addWidget(text);
    layout->addWidget(buttons);
    resize(640, 400);
    // In this body the name source means the parameter, already moved from; reload() reads the
    // member.
    reload();
}

EventLogDialog *EventLogDialog::showFor(const EventJournal *journal, QWidget *parent)
{
    // A closed dialog is only hidden and is found again here. It keeps the source it was made
    // with; journal matters just for a new one. The parent must not be null.
    auto *dialog = parent->findChild<EventLogDialog *>(QString(), Qt::FindDirectChildrenOnly);
    if (dialog)
        dialog->reload();
    else
        dialog = new EventLogDialog(journal, parent);
    return bringUp(dialog);
}

EventLogDialog *EventLogDialog::showFor(Source source, const QString &placeholder, QWidget *parent)
{
    auto *dialog = parent->findChild<EventLogDialog *>(QString(), Qt::FindDirectChildrenOnly);
    if (dialog)
        dialog->reload();
    else
        dialog = new EventLogDialog(std::move(source), placeholder, parent);
    return bringUp(dialog);
}

EventLogDialog *EventLogDialog::bringUp(EventLogDialog *dialog)
{
    // show() alone does not bring an already visible window to the front.
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

void EventLogDialog::reload()
{
    // The records after each line are for programs.
    QStringList lines = source();
    // The timeline gets the lines first, while they still carry their records; the loop below
    // rewrites the same list in place.
    timeline->setLines(lines);
    for (QString &line : lines)
        line = EventJournal::humanText(line);
    text->setPlainText(lines.join(QLatin1Char('\n')));
    // The newest events are what one opens the log for.
    text->verticalScrollBar()->setValue(text->verticalScrollBar()->maximum());
}
