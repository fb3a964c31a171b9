/*
 * Lists an owner's checks in a table and turns the buttons into requests to that owner.
 * showChecks() stores the latest array in shown and rewrites the rows; openDialog() later takes
 * the used names or a check's settings from shown, not from the table. Answers come back as the
 * checkTested and checkRefused signals, whose text goes to the result label and to the form if
 * there is one. Until setOwner() is called the four buttons stay disabled.
 */
#include "gui/checksview.h"

#include "core/checks/checkconfig.h"
#include "core/owner/boardowner.h"
#include "gui/checkdialog.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

ChecksView::ChecksView(QWidget *parent)
    : QWidget(parent), add(new QPushButton(tr("Add…"), this)),
      change(new QPushButton(tr("Edit…"), this)), remove(new QPushButton(tr("Remove"), this)),
      testOnce(new QPushButton(tr("Test once"), this)), tree(new QTreeWidget(this)),
      result(new QLabel(this)), note(new QLabel(this))
{
    setObjectName(QStringLiteral("checksView"));
    add->setObjectName(QStringLiteral("checksAdd"));
    change->setObjectName(QStringLiteral("checksEdit"));
    remove->setObjectName(QStringLiteral("checksRemove"));
    testOnce->setObjectName(QStringLiteral("checksTestOnce"));
    tree->setObjectName(QStringLiteral("checksList"));
    result->setObjectName(QStringLiteral("checksResult"));
    result->setWordWrap(true);
    result->setTextFormat(Qt::PlainText);
    tree->setRootIsDecorated(false);
    tree->setAlternatingRowColors(true);
    tree->setHeaderLabels(
        {tr("Check"), tr("Kind"), tr("Action"), tr("Verdict"), tr("Since"), tr("Last seen")});
    tree->header()->setStretchLastSection(true);
    note->setObjectName(QStringLiteral("checksNote"));
    note->setWordWrap(true);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {add, change, remove, testOnce})
        buttons->addWidget(button);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tree);
    layout->addLayout(buttons);
    layout->addWidget(result);
    layout->addWidget(note);
    connect(tree, &QTreeWidget::currentItemChanged, this, &ChecksView::updateButtons);
    connect(add, &QPushButton::clicked, this, [this] { openDialog(QString()); });
    connect(change, &QPushButton::clicked, this, [this] { openDialog(selectedName()); });
    connect(remove, &QPushButton::clicked, this, [this] {
        const QString name = selectedName();
        if (owner && !name.isEmpty()) {
            // Written before the call, so that an answer signalled during it is not overwritten;
            // testing and storing keep the same order.
            result->setText(tr("Removing %1…").arg(name));
            owner->removeCheck(name);
        }
    });
    connect(testOnce, &QPushButton::clicked, this, [this] {
        const QString name = selectedName();
        if (owner && !name.isEmpty()) {
            result->setText(tr("Testing %1…").arg(name));
            // A row's test passes the name and an empty map; a test from the form passes the keys
            // typed there.
            owner->testCheck(name, QVariantMap());
        }
    });
    showChecks(QJsonArray());
}

void ChecksView::setOwner(BoardOwner *boardOwner, const Platform *platform)
{
    // Must not be null, as its signals and status are used at once. Set before showChecks(), which
    // ends in updateButtons() and asks the owner there what it allows.
    owner = boardOwner;
    system = platform;
    // The list follows the owner's status through the window, which holds
    // it back while hidden: the whole status is made for it.
    connect(owner, &BoardOwner::checkTested, this, &ChecksView::tested);
    connect(owner, &BoardOwner::checkRefused, this, &ChecksView::refused);
    showChecks(owner->status().extra.value(QStringLiteral("checks")).toArray());
}

QString ChecksView::selectedName() const
{
    // An empty name means no row is current. openDialog() reads an empty name as Add, so Edit has
    // to stay disabled without a selection.
    const QTreeWidgetItem *row = tree->currentItem();
    return row ? row->text(Name) : QString();
}

// Ping mode's check is edited in the Ping tab and runs at every heartbeat.
void ChecksView::updateButtons()
{
    const bool edits = owner && owner->editsChecks();
    const QString name = selectedName();
    const bool configured = !name.isEmpty() && name != QLatin1String(CheckConfig::pingName);
    add->setEnabled(edits);
    change->setEnabled(edits && configured);
    remove->setEnabled(edits && configured);
    // Testing needs less than editing: with an owner that feeds the board but does not edit
    // checks, a selected row other than ping enables Test once while the other three buttons stay
    // disabled.
    testOnce->setEnabled(configured && (edits || (owner && owner->feedsTheBoard())));
}

void ChecksView::openDialog(const QString &name)
{
    if (!owner)
        return;
    // One form at a time: an earlier one is dropped. form is a QPointer, so it turns null once its
    // dialog is deleted, and deleting null does nothing.
    delete form;
    form = new CheckDialog(system, this);
    if (name.isEmpty()) {
        QStringList names;
        for (const QJsonValue &check : qAsConst(shown))
            names << check.toObject().value(QStringLiteral("name")).toString();
        form->setTakenNames(names);
    } else {
        for (const QJsonValue &value : qAsConst(shown)) {
            const QJsonObject check = value.toObject();
            if (check.value(QStringLiteral("name")).toString() == name)
                form->edit(name, check.value(QStringLiteral("settings")).toObject().toVariantMap());
        }
    }
    connect(form, &CheckDialog::testRequested, this,
            [this](const QString &checkName, const QVariantMap &keys) {
                form->showResult(tr("Testing %1…").arg(checkName));
                owner->testCheck(checkName, keys);
            });
    CheckDialog *opened = form;
    connect(form, &QDialog::accepted, this, [this, opened] {
        result->setText(tr("Storing %1…").arg(opened->name()));
        owner->putCheck(opened->name(), opened->keys());
        // deleteLater() waits for the event loop, so the dialog is still alive for the reads above
        // and while accept() returns through it.
        opened->deleteLater();
    });
    connect(form, &QDialog::rejected, form, &QObject::deleteLater);
    // Never exec(): the window, and the owner in this program, go on.
    form->open();
}

void ChecksView::tested(const QString &name, const QString &outcome, const QString &evidence,
                        qint64 durationMs)
{
    // For name disk, outcome fail, 12 ms and evidence full this reads "disk: fail in 12 ms: full
    // (a test: its verdict is unchanged)". The evidence goes in last, so a %1 inside it is left as
    // it is.
    const QString text = tr("%1: %2 in %3 ms: %4 (a test: its verdict is unchanged)")
                             .arg(name, outcome)
                             .arg(durationMs)
                             .arg(evidence);
    result->setText(text);
    if (form)
        form->showResult(text);
}

void ChecksView::refused(const QString &message)
{
    const QString text = tr("Refused: %1").arg(message);
    result->setText(text);
    if (form)
        form->showResult(text);
}

void ChecksView::showChecks(const QJsonArray &checks)
{
    shown = checks;
    // Rows are kept and rewritten: a selection survives the updates.
    while (tree->topLevelItemCount() > checks.size())
        delete tree->takeTopLevelItem(tree->topLevelItemCount() - 1);
    // Row i shows check i. With three rows and two checks, the last row has been deleted above and
    // the other two are rewritten.
    for (int i = 0; i < checks.size(); ++i) {
        const QJsonObject check = checks.at(i).toObject();
        QTreeWidgetItem *row = tree->topLevelItem(i);
        if (!row)
            row = new QTreeWidgetItem(tree);
        // A missing or unreadable time gives an invalid value and an empty cell. Otherwise the
        // local time is shown: 12:00:00.000Z reads 14:00:00 where clocks are two hours ahead of
        // UTC.
        const QDateTime since = QDateTime::fromString(
            check.value(QStringLiteral("since")).toString(), Qt::ISODateWithMs);
        const QString verdict = check.value(QStringLiteral("verdict")).toString();
        row->setText(Name, check.value(QStringLiteral("name")).toString());
        row->setText(Kind, check.value(QStringLiteral("kind")).toString());
        row->setText(Action, check.value(QStringLiteral("action")).toString());
        row->setText(Verdict, verdict);
        row->setText(Since, since.isValid() ? since.toLocalTime().toString(
                                                  QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                            : QString());
        const QString evidence = check.value(QStringLiteral("evidence")).toString();
        row->setText(Evidence, evidence);
        row->setToolTip(Evidence, evidence);
        QFont font = row->font(Verdict);
        // Set both ways because rows are reused: a check that leaves fail must lose the bold type.
        font.setBold(verdict == QLatin1String("fail"));
        row->setFont(Verdict, font);
    }
    note->setText(checks.isEmpty()
                      ? tr("No checks run. Ping mode's hosts are the check \"ping\" (the Ping "
                           "tab); Add makes another.")
                      : tr("A failing check withholds heartbeats unless its action is report. "
                           "Test once runs a check one time; its verdict is unchanged."));
    // Rewriting a row's text does not emit currentItemChanged, though the selected row may now
    // name another check, so the buttons are updated here.
    updateButtons();
}
