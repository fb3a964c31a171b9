#pragma once

#include <QDialog>
#include <QMap>
#include <QStringList>
#include <QVariantMap>

class Platform;
class QComboBox;
class QDialogButtonBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// A check's settings group in a form: its name, its kind, the keys every
// kind has and the kind's own keys (those its class reads, so the form never
// offers a key the check would call a spelling mistake). What the fields
// hold is judged as you type by the code that judges the stored settings
// (CheckConfig), its problems naming the check and the key; OK is taken only
// while there are none. A kind that only reports cannot be set to withhold.
class CheckDialog : public QDialog
{
    Q_OBJECT

public:
    // platform: what says which kinds this system runs; it outlives the dialog.
    explicit CheckDialog(const Platform *platform, QWidget *parent = nullptr);

    // A new check: names already taken are refused.
    void setTakenNames(const QStringList &names);
    // An existing check: its name stays, its keys fill the fields.
    void edit(const QString &name, const QVariantMap &keys);

    QString name() const;
    // The keys the fields hold; an empty field is a key left out.
    QVariantMap keys() const;
    // What is wrong with them, each naming the check and the key; empty:
    // the check is usable.
    QStringList problems() const;

    QLineEdit *nameField() const { return nameEdit; }
    QComboBox *kindField() const { return kindBox; }
    QComboBox *actionField() const { return actionBox; }
    // The field of a key ("Interval_s", "Url"...), or nullptr when the
    // chosen kind has none of that name.
    QLineEdit *field(const QString &key) const;
    QPushButton *okButton() const;
    QPushButton *testButton() const { return testOnce; }
    // Where a trial's outcome is shown.
    void showResult(const QString &text);

    void accept() override;

signals:
    // "Test once" of what the fields hold, before it is stored.
    void testRequested(const QString &name, const QVariantMap &keys);

private:
    void kindChosen();
    void judge();
    QLineEdit *addField(QFormLayout *layout, const QString &key);

    const Platform *system;
    QStringList taken;
    bool editing = false;
    QLineEdit *nameEdit;
    QComboBox *kindBox;
    QComboBox *actionBox;
    QFormLayout *kindLayout;
    QMap<QString, QLineEdit *> commonFields;
    QMap<QString, QLineEdit *> kindFields;
    // What was typed for each key, kept while another kind is chosen.
    QVariantMap typed;
    QLabel *problemText;
    QLabel *resultText;
    QPushButton *testOnce;
    QDialogButtonBox *buttons;
};
