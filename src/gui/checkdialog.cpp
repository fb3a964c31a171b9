/*
 * Builds the form for one check, reads it back as a key map and decides whether it may be
 * accepted. A change to the name, the action or a key field leads to judge(), which shows what
 * problems() finds and enables OK and Test once only when it finds nothing. Choosing a kind runs
 * kindChosen(), which rebuilds the kind's own fields from typed, the memory of what each key held.
 * keys() reads the widgets themselves, not typed.
 */
#include "gui/checkdialog.h"

#include "core/checks/checkconfig.h"
#include "core/platform/platform.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
// These two keys are set through combo boxes, so the loops that make or fill text fields skip them
// and keys() adds them from the boxes.
const QString kindKey = QStringLiteral("Kind");
const QString actionKey = QStringLiteral("Action");
} // namespace

CheckDialog::CheckDialog(const Platform *platform, QWidget *parent)
    : QDialog(parent), system(platform), nameEdit(new QLineEdit(this)),
      kindBox(new QComboBox(this)), actionBox(new QComboBox(this)), kindLayout(new QFormLayout),
      problemText(new QLabel(this)), resultText(new QLabel(this)),
      testOnce(new QPushButton(tr("Test once"), this)),
      buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setObjectName(QStringLiteral("checkDialog"));
    setWindowTitle(tr("Check"));
    nameEdit->setObjectName(QStringLiteral("checkName"));
    kindBox->setObjectName(QStringLiteral("checkKind"));
    actionBox->setObjectName(QStringLiteral("checkAction"));
    problemText->setObjectName(QStringLiteral("checkProblems"));
    resultText->setObjectName(QStringLiteral("checkResult"));
    testOnce->setObjectName(QStringLiteral("checkTestOnce"));
    problemText->setWordWrap(true);
    resultText->setWordWrap(true);
    problemText->setTextFormat(Qt::PlainText);
    resultText->setTextFormat(Qt::PlainText);

    const QStringList unavailable = system ? system->unavailableCheckKinds() : QStringList();
    const QStringList kinds = CheckConfig::kinds();
    for (const QString &kind : kinds) {
        if (!unavailable.contains(kind))
            kindBox->addItem(kind);
    }
    // The visible text is translated; the word for the settings is the item's data, which
    // findData() and currentData() work with.
    actionBox->addItem(tr("withhold heartbeats"), QStringLiteral("withhold"));
    actionBox->addItem(tr("report only"), QStringLiteral("report"));

    auto *common = new QFormLayout;
    common->addRow(tr("Name"), nameEdit);
    common->addRow(tr("Kind"), kindBox);
    common->addRow(tr("Action"), actionBox);
    for (const QString &key : CheckConfig::commonKeys()) {
        if (key != kindKey && key != actionKey)
            commonFields.insert(key, addField(common, key));
    }
    // A placeholder is not text: an untouched field still reads as empty and keys() leaves its key
    // out. These keys must be among commonKeys(), since value() gives a null pointer for a missing
    // one.
    commonFields.value(QStringLiteral("Interval_s"))->setPlaceholderText(QStringLiteral("30"));
    commonFields.value(QStringLiteral("Failures"))->setPlaceholderText(QStringLiteral("3"));
    commonFields.value(QStringLiteral("Runs"))->setPlaceholderText(QStringLiteral("4"));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(common);
    layout->addLayout(kindLayout);
    layout->addWidget(problemText);
    layout->addWidget(testOnce);
    layout->addWidget(resultText);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &CheckDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CheckDialog::reject);
    // Connected after the box is filled: adding the first kind changes the current text and would
    // otherwise run kindChosen() too early. That kind's fields therefore need the direct call
    // below.
    connect(kindBox, &QComboBox::currentTextChanged, this, &CheckDialog::kindChosen);
    connect(actionBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &CheckDialog::judge);
    connect(nameEdit, &QLineEdit::textChanged, this, &CheckDialog::judge);
    connect(testOnce, &QPushButton::clicked, this, [this] {
        if (problems().isEmpty())
            emit testRequested(name(), keys());
    });
    kindChosen();
}

QLineEdit *CheckDialog::addField(QFormLayout *layout, const QString &key)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("checkKey_") + key);
    // The key as the settings spell it: what docs/checks.md explains.
    layout->addRow(key, edit);
    connect(edit, &QLineEdit::textChanged, this, [this, key](const QString &text) {
        typed.insert(key, text);
        judge();
    });
    return edit;
}

void CheckDialog::kindChosen()
{
    // removeRow() deletes the label and the line edit too, so the pointers in kindFields dangle
    // until clear(); nothing may read them in between.
    while (kindLayout->rowCount() > 0)
        kindLayout->removeRow(0);
    kindFields.clear();
    const QString kind = kindBox->currentText();
    const QStringList own = CheckConfig::keysOf(kind);
    for (const QString &key : own) {
        QLineEdit *edit = addField(kindLayout, key);
        // Without the blocker each setText() would run judge() on a form whose fields are only
        // partly in place.
        const QSignalBlocker quiet(edit);
        // Text typed under another kind comes back here: fill Url, switch to a kind without it and
        // return, and it is restored.
        edit->setText(typed.value(key).toString());
        kindFields.insert(key, edit);
    }
    const bool reportOnly = CheckConfig::isReportOnly(kind);
    // Going back to a kind that may withhold enables the box again but leaves report selected.
    if (reportOnly)
        actionBox->setCurrentIndex(actionBox->findData(QStringLiteral("report")));
    actionBox->setEnabled(!reportOnly);
    QLineEdit *limit = commonFields.value(QStringLiteral("Time_limit_s"));
    limit->setPlaceholderText(kind == QLatin1String("command") ? QStringLiteral("60")
                                                               : QStringLiteral("10"));
    judge();
}

void CheckDialog::setTakenNames(const QStringList &names)
{
    taken = names;
    judge();
}

void CheckDialog::edit(const QString &checkName, const QVariantMap &given)
{
    // Set before the name, because setText() already leads to problems(), which refuses a taken
    // name for a new check.
    editing = true;
    nameEdit->setText(checkName);
    nameEdit->setReadOnly(true);
    typed.clear();
    for (auto it = given.cbegin(); it != given.cend(); ++it) {
        if (it.key() != kindKey && it.key() != actionKey)
            typed.insert(it.key(), it.value().toString());
    }
    for (auto it = commonFields.cbegin(); it != commonFields.cend(); ++it) {
        const QSignalBlocker quiet(it.value());
        it.value()->setText(typed.value(it.key()).toString());
    }
    const int kind = kindBox->findText(given.value(kindKey).toString().trimmed().toLower());
    // setCurrentIndex() signals only a real change. When the box already shows the kind, or does
    // not have it, kindChosen() has to be called directly to refill the fields from typed.
    if (kind >= 0 && kind != kindBox->currentIndex())
        kindBox->setCurrentIndex(kind); // kindChosen() fills the kind's fields
    else
        kindChosen();
    // Comes after the kind, since kindChosen() may have fixed the action at report and disabled
    // the box; a stored withhold is then ignored.
    const int action = actionBox->findData(given.value(actionKey).toString().trimmed().toLower());
    if (action >= 0 && actionBox->isEnabled())
        actionBox->setCurrentIndex(action);
    judge();
}

QString CheckDialog::name() const
{
    return nameEdit->text().trimmed();
}

// The pointer to a kind's own field holds only until the next kindChosen(), which deletes it.
QLineEdit *CheckDialog::field(const QString &key) const
{
    if (QLineEdit *edit = commonFields.value(key))
        return edit;
    return kindFields.value(key);
}

QPushButton *CheckDialog::okButton() const
{
    return buttons->button(QDialogButtonBox::Ok);
}

QVariantMap CheckDialog::keys() const
{
    QVariantMap keys{{kindKey, kindBox->currentText()},
                     {actionKey, actionBox->currentData().toString()}};
    for (const QMap<QString, QLineEdit *> *fields : {&commonFields, &kindFields}) {
        for (auto it = fields->cbegin(); it != fields->cend(); ++it) {
            // Trimmed before the test: " 30 " becomes "30", and a field of spaces counts as empty.
            const QString text = it.value()->text().trimmed();
            if (!text.isEmpty())
                keys.insert(it.key(), text);
        }
    }
    return keys;
}

QStringList CheckDialog::problems() const
{
    QStringList found;
    if (!editing && taken.contains(name()))
        found << tr("check %1: a check of that name exists; edit it instead").arg(name());
    CheckConfig::Spec spec;
    // The parsed spec is thrown away; what counts here is the list of problems parse() adds to
    // found.
    CheckConfig::parse(name(), keys(), system, &spec, &found);
    return found;
}

void CheckDialog::judge()
{
    const QStringList found = problems();
    problemText->setText(found.join(QLatin1Char('\n')));
    problemText->setVisible(!found.isEmpty());
    okButton()->setEnabled(found.isEmpty());
    testOnce->setEnabled(found.isEmpty());
}

void CheckDialog::showResult(const QString &text)
{
    resultText->setText(text);
}

void CheckDialog::accept()
{
    if (!problems().isEmpty())
        return;
    QDialog::accept();
}
