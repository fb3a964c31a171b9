#include "gui/checksview.h"

#include <QDateTime>
#include <QHeaderView>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

ChecksView::ChecksView(QWidget *parent)
    : QWidget(parent), testOnce(new QPushButton(tr("Test once"), this)),
      tree(new QTreeWidget(this)), note(new QLabel(this))
{
    testOnce->setObjectName(QStringLiteral("checksTestOnce"));
    testOnce->setEnabled(false);
    connect(testOnce, &QPushButton::clicked, this, [this] {
        if (QTreeWidgetItem *row = tree->currentItem())
            emit testRequested(row->text(Name));
    });
    setObjectName(QStringLiteral("checksView"));
    tree->setObjectName(QStringLiteral("checksList"));
    tree->setRootIsDecorated(false);
    tree->setAlternatingRowColors(true);
    tree->setHeaderLabels(
        {tr("Check"), tr("Kind"), tr("Action"), tr("Verdict"), tr("Since"), tr("Last seen")});
    tree->header()->setStretchLastSection(true);
    note->setObjectName(QStringLiteral("checksNote"));
    note->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tree);
    layout->addWidget(testOnce);
    layout->addWidget(note);
    connect(tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { testOnce->setEnabled(current != nullptr); });
    showChecks(QJsonArray());
}

void ChecksView::showChecks(const QJsonArray &checks)
{
    // Rows are kept and rewritten: a selection survives the updates.
    while (tree->topLevelItemCount() > checks.size())
        delete tree->takeTopLevelItem(tree->topLevelItemCount() - 1);
    for (int i = 0; i < checks.size(); ++i) {
        const QJsonObject check = checks.at(i).toObject();
        QTreeWidgetItem *row = tree->topLevelItem(i);
        if (!row)
            row = new QTreeWidgetItem(tree);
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
        font.setBold(verdict == QLatin1String("fail"));
        row->setFont(Verdict, font);
    }
    note->setText(checks.isEmpty()
                      ? tr("No checks run. Ping mode's hosts are the check \"ping\"; other "
                           "checks are set in the settings, a group [check.<name>] each.")
                      : tr("A failing check withholds heartbeats unless its action is report. "
                           "Checks are set in the settings, a group [check.<name>] each."));
}
