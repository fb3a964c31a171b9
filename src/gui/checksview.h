#pragma once

#include "gui/checkdialog.h"

#include <QJsonArray>
#include <QPointer>
#include <QWidget>

class BoardOwner;
class Platform;
class QLabel;
class QPushButton;
class QTreeWidget;

// The Checks tab: every check the owner runs (its status's "checks"), one
// row each with its kind, action, verdict and since when, and what it saw
// last; a failing one stands out. Add, Edit and Remove change the owner's
// checks where it keeps its settings (this program's store, or the
// service's configuration through the control endpoint), "Test once" runs
// one a single time without counting toward its verdict. The same for an
// owner in this program and for one behind the control endpoint; ping mode's
// check is the Ping tab's.
class ChecksView : public QWidget
{
    Q_OBJECT

public:
    enum Column { Name, Kind, Action, Verdict, Since, Evidence };

    explicit ChecksView(QWidget *parent = nullptr);

    // The owner whose checks are shown and changed; platform: what says
    // which kinds run here. Both outlive the view.
    void setOwner(BoardOwner *owner, const Platform *platform);

    void showChecks(const QJsonArray &checks);
    QTreeWidget *list() const { return tree; }
    QPushButton *addButton() const { return add; }
    QPushButton *editButton() const { return change; }
    QPushButton *removeButton() const { return remove; }
    QPushButton *testButton() const { return testOnce; }
    // The last trial's outcome, or why a change was refused.
    QLabel *resultLabel() const { return result; }
    // The form of Add or Edit while it is open.
    CheckDialog *dialog() const { return form; }

private:
    void openDialog(const QString &name);
    void updateButtons();
    QString selectedName() const;
    void tested(const QString &name, const QString &outcome, const QString &evidence,
                qint64 durationMs);
    void refused(const QString &message);

    BoardOwner *owner = nullptr;
    const Platform *system = nullptr;
    QJsonArray shown;
    QPushButton *add;
    QPushButton *change;
    QPushButton *remove;
    QPushButton *testOnce;
    QTreeWidget *tree;
    QLabel *result;
    QLabel *note;
    QPointer<CheckDialog> form;
};
