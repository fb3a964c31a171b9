#pragma once

#include <QJsonArray>
#include <QWidget>

class QLabel;
class QPushButton;
class QTreeWidget;

// The Checks tab: every check the owner runs (its status's "checks"), one
// row each with its kind, action, verdict and since when, and what it saw
// last; a failing one stands out. The same for an owner in this program and
// for one behind the control endpoint. Checks are set in the settings
// (docs/checks.md).
class ChecksView : public QWidget
{
    Q_OBJECT

public:
    enum Column { Name, Kind, Action, Verdict, Since, Evidence };

    explicit ChecksView(QWidget *parent = nullptr);

    void showChecks(const QJsonArray &checks);
    QTreeWidget *list() const { return tree; }
    QPushButton *testButton() const { return testOnce; }

signals:
    // "Test once" on the selected check.
    void testRequested(const QString &name);

private:
    QPushButton *testOnce;
    QTreeWidget *tree;
    QLabel *note;
};
