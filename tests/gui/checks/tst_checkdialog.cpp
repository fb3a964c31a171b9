/*
 * Drives the check dialog without a window around it, by filling in its fields and reading back
 * problems(), keys() and the state of its buttons. A table of name, kind and field texts covers
 * the judging of single checks. The other tests cover switching kinds, kinds that only report,
 * editing a stored check, names already taken and kinds the platform lacks. The kind has to be
 * chosen before a field is looked up, because field() answers for the current kind and gives null
 * for a key that kind does not have.
 */
#include "gui/checkdialog.h"
#include "testmain.h"
#include "testplatform.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

// The form of a check: what its fields hold is judged by the settings' own
// rules, each problem naming the check and the key, OK only for a usable
// check, and a kind that only reports cannot withhold.
class TestCheckDialog : public QObject
{
    Q_OBJECT

    TestPlatform platform;

private slots:
    void initTestCase();
    void judgesWhatTheFieldsHold_data();
    void judgesWhatTheFieldsHold();
    void offersEachKindItsOwnKeys();
    void reportOnlyKindsCannotWithhold();
    void editingKeepsTheKeysAndTheName();
    void aNewCheckTakesNoNameInUse();
    void kindsThisSystemCannotRunAreNotOffered();
};

void TestCheckDialog::initTestCase()
{
    // No kind is reported as unavailable, so the tests can pick any of them whatever the machine
    // running them supports. The last test uses a platform of its own instead.
    platform.unavailableKinds = [] { return QStringList(); };
}

// Each row: the name, the kind, the fields (key=value, ';' between them), and
// a part of the one problem expected (empty: usable).
void TestCheckDialog::judgesWhatTheFieldsHold_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QString>("problem");
    // The expected text is matched as a beginning, so a row may stop wherever the rest of the
    // message does not matter.
    QTest::newRow("http usable") << "web"
                                 << "http"
                                 << "Url=http://127.0.0.1:8080/health;Status=200-299"
                                 << "";
    // The empty field list leaves the form as it opens, which shows that a required key is missed
    // without anything being typed.
    QTest::newRow("http without its URL") << "web"
                                          << "http"
                                          << ""
                                          << "check web: Url= is required";
    QTest::newRow("not an http URL") << "web"
                                     << "http"
                                     << "Url=ftp://127.0.0.1/"
                                     << "check web: Url= \"ftp://127.0.0.1/\" is not an http";
    // Both numbers are fine alone. The range is refused because it runs backwards, from 399 down
    // to 200.
    QTest::newRow("status range") << "web"
                                  << "http"
                                  << "Url=http://127.0.0.1/;Status=399-200"
                                  << "check web: Status= \"399-200\"";
    QTest::newRow("file age not a number") << "app"
                                           << "file"
                                           << "Path=/run/app;Max_age_s=soon"
                                           << "check app: Max_age_s= \"soon\" is not a whole";
    // Zero is the first value below the allowed range of 1 to 86400.
    QTest::newRow("interval out of range") << "app"
                                           << "file"
                                           << "Path=/run/app;Interval_s=0"
                                           << "check app: Interval_s= \"0\" is not a whole number "
                                              "from 1 to 86400";
    // Runs is not typed here, so the 4 in the message is the value in force when the key is left
    // out. Five failures can never occur within four runs.
    QTest::newRow("more failures than runs") << "app"
                                             << "file"
                                             << "Path=/run/app;Failures=5"
                                             << "check app: Failures= 5 is more than Runs=4";
    QTest::newRow("time limit") << "q"
                                << "command"
                                << "Command=/bin/true;Time_limit_s=3601"
                                << "check q: Time_limit_s=";
    // The commas belong to the value and reach the field untouched, since the test splits its rows
    // at semicolons.
    QTest::newRow("command with its arguments")
        << "q"
        << "command"
        << "Command=/usr/local/bin/check-queue, --max-age, 600"
        << "";
    QTest::newRow("load never below one per core") << "load"
                                                   << "load"
                                                   << "Max_per_core=0.5"
                                                   << "check load: Max_per_core=";
    QTest::newRow("process usable") << "kiosk"
                                    << "process"
                                    << "Executable=chromium"
                                    << "";
    QTest::newRow("disk reports") << "root"
                                  << "disk"
                                  << "Path=/;Min_free_pct=5"
                                  << "";
    // The name is at fault here, while the kind and its field are usable, so the one problem has
    // to be about the name.
    QTest::newRow("name with a space") << "my web"
                                       << "dns"
                                       << "Name=localhost"
                                       << "check my web: the name \"my web\" is not";
    // This name is refused for a check of any other kind too: dns is used here, and the message
    // says the name belongs to the Ping_mode keys.
    QTest::newRow("ping mode's name") << "ping"
                                      << "dns"
                                      << "Name=localhost"
                                      << "check ping: the name ping is the Ping_mode keys' check";
}

void TestCheckDialog::judgesWhatTheFieldsHold()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, fields);
    QFETCH(QString, problem);
    CheckDialog dialog(&platform);
    dialog.nameField()->setText(name);
    dialog.kindField()->setCurrentText(kind);
    // A combo box that is not editable ignores setCurrentText() for a text it does not list.
    // Without this check the row would go on to test the wrong kind.
    QCOMPARE(dialog.kindField()->currentText(), kind);
    // Skipping empty parts matters for the row without fields: splitting an empty string would
    // otherwise give one empty pair and a lookup for a key with no name.
    for (const QString &pair : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        QLineEdit *field = dialog.field(pair.section(QLatin1Char('='), 0, 0));
        QVERIFY2(field, qPrintable(pair));
        // Takes everything after the first '=', so a value that contains '=' itself arrives whole.
        field->setText(pair.section(QLatin1Char('='), 1));
    }
    const QStringList problems = dialog.problems();
    // The spy has to exist before accept() is called, or the signal would go unrecorded.
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    // Called directly and not through the OK button, so the dialog itself must refuse an unusable
    // check even when the disabled button is bypassed.
    dialog.accept();
    if (problem.isEmpty()) {
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        QVERIFY(dialog.okButton()->isEnabled());
        QCOMPARE(accepted.size(), 1);
        QCOMPARE(dialog.keys().value(QStringLiteral("Kind")).toString(), kind);
    } else {
        // Exactly one, so a single mistake must not set off further messages about other keys.
        QCOMPARE(problems.size(), 1);
        QVERIFY2(problems.first().startsWith(problem), qPrintable(problems.first()));
        QVERIFY(!dialog.okButton()->isEnabled());
        // An unusable check cannot be tried out either.
        QVERIFY(!dialog.testButton()->isEnabled());
        QCOMPARE(accepted.size(), 0);
    }
}

// The fields are the keys the kind's class reads: none it would call a
// spelling mistake, and switching kinds keeps what was typed for each.
void TestCheckDialog::offersEachKindItsOwnKeys()
{
    // Goes from http to temperature and back, looking at which fields exist at each stop and at
    // what becomes of the typed URL.
    CheckDialog dialog(&platform);
    dialog.nameField()->setText(QStringLiteral("web"));
    dialog.kindField()->setCurrentText(QStringLiteral("http"));
    for (const char *key : {"Url", "Status", "Contains", "Ca_file", "Insecure", "Interval_s",
                            "Failures", "Runs", "Time_limit_s"})
        QVERIFY2(dialog.field(QLatin1String(key)), key);
    // A key of another kind gives null, not a hidden field.
    QVERIFY(!dialog.field(QStringLiteral("Path")));
    dialog.field(QStringLiteral("Url"))->setText(QStringLiteral("http://127.0.0.1/"));
    dialog.kindField()->setCurrentText(QStringLiteral("temperature"));
    QVERIFY(dialog.field(QStringLiteral("Sensor")) && dialog.field(QStringLiteral("Max_celsius")));
    QVERIFY(!dialog.field(QStringLiteral("Url")));
    // The URL is remembered by the form but must not leak into the keys of a temperature check,
    // where it does not belong.
    QVERIFY(!dialog.keys().contains(QStringLiteral("Url")));
    dialog.kindField()->setCurrentText(QStringLiteral("http"));
    QCOMPARE(dialog.field(QStringLiteral("Url"))->text(), QStringLiteral("http://127.0.0.1/"));
    // The name and the remembered URL are enough for a usable http check, so the other http fields
    // may stay as the form set them.
    QVERIFY(dialog.problems().isEmpty());
}

void TestCheckDialog::reportOnlyKindsCannotWithhold()
{
    CheckDialog dialog(&platform);
    dialog.nameField()->setText(QStringLiteral("hot"));
    // The starting point: before a kind is picked, the action is to withhold. The stored word is
    // read from the item's data, not from its visible text.
    QCOMPARE(dialog.actionField()->currentData().toString(), QStringLiteral("withhold"));
    for (const char *kind : {"disk", "temperature"}) {
        dialog.kindField()->setCurrentText(QLatin1String(kind));
        // The field is locked and its value is forced too. Locking alone would leave the earlier
        // "withhold" in keys().
        QVERIFY(!dialog.actionField()->isEnabled());
        QCOMPARE(dialog.keys().value(QStringLiteral("Action")).toString(),
                 QStringLiteral("report"));
    }
    dialog.kindField()->setCurrentText(QStringLiteral("memory"));
    // Going back to a kind that can withhold must unlock the choice again.
    QVERIFY(dialog.actionField()->isEnabled());
    // A stored one that asks to withhold is shown as the settings judge it.
    dialog.edit(QStringLiteral("hot"), {{QStringLiteral("Kind"), QStringLiteral("disk")},
                                        {QStringLiteral("Action"), QStringLiteral("withhold")}});
    // The stored "withhold" turns into "report" without being listed as a problem, so such a check
    // can still be opened and saved.
    QCOMPARE(dialog.keys().value(QStringLiteral("Action")).toString(), QStringLiteral("report"));
    QVERIFY(dialog.problems().isEmpty());
}

void TestCheckDialog::editingKeepsTheKeysAndTheName()
{
    // Holds some of the keys a file check can have. Failures and Interval_s are left out on
    // purpose of the comparison below: keys() must return this exact map, so a default filled in
    // for an absent key would show up as a difference.
    const QVariantMap stored{{QStringLiteral("Kind"), QStringLiteral("file")},
                             {QStringLiteral("Action"), QStringLiteral("report")},
                             {QStringLiteral("Path"), QStringLiteral("/run/signage/alive")},
                             {QStringLiteral("Max_age_s"), QStringLiteral("120")},
                             {QStringLiteral("Runs"), QStringLiteral("6")}};
    CheckDialog dialog(&platform);
    // The name being edited is itself in the list of taken names, as it would be with a real
    // store. It must not count as a clash with itself, which the empty problem list below
    // confirms.
    dialog.setTakenNames({QStringLiteral("signage")});
    dialog.edit(QStringLiteral("signage"), stored);
    // The name identifies the stored check, so editing may change its keys but not what it is
    // called.
    QVERIFY(dialog.nameField()->isReadOnly());
    QCOMPARE(dialog.keys(), stored);
    QVERIFY(dialog.problems().isEmpty());
    // A key emptied is a key left out.
    dialog.field(QStringLiteral("Max_age_s"))->clear();
    QVERIFY(!dialog.keys().contains(QStringLiteral("Max_age_s")));
}

void TestCheckDialog::aNewCheckTakesNoNameInUse()
{
    CheckDialog dialog(&platform);
    dialog.setTakenNames({QStringLiteral("ping"), QStringLiteral("web")});
    dialog.nameField()->setText(QStringLiteral("web"));
    // Memory is picked because it needs no field filled in, which leaves the name as the one thing
    // that can be wrong.
    dialog.kindField()->setCurrentText(QStringLiteral("memory"));
    QVERIFY(!dialog.problems().isEmpty());
    QVERIFY2(dialog.problems().first().contains(QLatin1String("check web: a check of that name")),
             qPrintable(dialog.problems().first()));
    QVERIFY(!dialog.okButton()->isEnabled());
    // A free name clears the problem at once, without the dialog being reopened. It also shows
    // that a check may be called after its kind.
    dialog.nameField()->setText(QStringLiteral("memory"));
    QVERIFY(dialog.okButton()->isEnabled());
}

void TestCheckDialog::kindsThisSystemCannotRunAreNotOffered()
{
    // Declared before the dialog, which receives its address, so that it is destroyed after the
    // dialog.
    TestPlatform limited;
    limited.unavailableKinds = [] { return QStringList{QStringLiteral("unit")}; };
    CheckDialog dialog(&limited);
    QCOMPARE(dialog.kindField()->findText(QStringLiteral("unit")), -1);
    // Guards the check above, since an empty list of kinds would pass that one as well.
    QVERIFY(dialog.kindField()->findText(QStringLiteral("http")) >= 0);
}

TARVELLE_TEST_MAIN(TestCheckDialog)
#include "tst_checkdialog.moc"
