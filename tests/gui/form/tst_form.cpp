/*
 * Checks the main window's form: which objects it makes and who owns them, its layouts, start
 * values, menus and texts, and the few reactions it wires up itself. The table-driven tests take
 * rows from the _data method of the same name and furnish a fresh window for each row, so a change
 * made by one row can't reach the next. Rows name objects as strings, and find() and findChild()
 * turn those names back into objects. This works only while names are unique in the window, which
 * objects() and noUnexpectedNamedObjects() establish. Expected texts are kept in one table,
 * checked once as they are and once through a marking translator.
 */
#include "gui/checksview.h"
#include "gui/mainwindowform.h"
#include "testmain.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTranslator>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtEndian>

#include <memory>

// Reads one of the form's member pointers, so that a table row can name the
// member it checks.
using Member = QObject *(*)(const MainWindowForm &);
// A test table stores its cells by meta-type, so the function pointer type must be declared to Qt
// before objects_data() can have a column of it. The macro has to stand at global scope, hence its
// place before the namespace.
Q_DECLARE_METATYPE(Member)

namespace
{

// A plain window furnished by the form, as MainWindow does it first thing.
struct FurnishedWindow {
    // Members are destroyed in reverse order, so the form goes before the window that owns the
    // widgets. That is harmless because the form does not delete them, as
    // deletingTheFormKeepsTheObjects() checks.
    QMainWindow window;
    MainWindowForm form;

    FurnishedWindow() { form.setupForm(&window); }

    QObject *find(const QString &name)
    {
        // findChild() looks at descendants only, so the window itself needs its own case. The name
        // is the one setupForm() gives to a window that has none.
        if (name == QLatin1String("MainWindow"))
            return &window;
        // Searches all levels and gives null for an unknown name, so callers check the result or
        // compare it with something known to be non-null.
        return window.findChild<QObject *>(name);
    }
};

// The tab widget keeps its pages in an internal stack; the page's owner is
// the tab widget itself.
QObject *owner(const QObject *object)
{
    // For tab_1 the parent is the stack, whose name starts with "qt_", so one more step up gives
    // tabWidget. Only one such level is skipped, and an object without a parent gives null.
    QObject *parent = object->parent();
    if (parent && parent->objectName().startsWith(QLatin1String("qt_")))
        parent = parent->parent();
    return parent;
}

// How a box layout's item or a menu's entry is named in the tables below.
QString itemName(QLayoutItem *item)
{
    // A nested layout is named as one item, without its contents; those have a row of their own in
    // the table. An item that is neither widget nor layout counts as a spacer.
    if (item->widget())
        return item->widget()->objectName();
    if (item->layout())
        return item->layout()->objectName();
    return QStringLiteral("<spacer>");
}

// Names a menu entry for comparison with the lists in menuEntries_data(). The sub-menu case comes
// before the plain one because the tables use the menu's name, not that of the action which opens
// it.
QString entryName(const QAction *action)
{
    if (action->isSeparator())
        return QStringLiteral("-");
    if (action->menu())
        return action->menu()->objectName();
    return action->objectName();
}

// Reads a text by object name and property name. Besides real Qt properties it knows two made-up
// ones, "itemN" and "tabTitle", for texts that no property of the object exposes. Failures come
// back as texts in angle brackets, so that a failed comparison shows what was wrong.
QString textOf(FurnishedWindow &f, const QString &object, const QByteArray &property)
{
    QObject *target = f.find(object);
    if (!target)
        return QStringLiteral("<no object %1>").arg(object);
    if (property.startsWith("item")) {
        // The digits after the four letters of "item" are the index: "item1" leaves "1" and reads
        // the second entry.
        auto *box = qobject_cast<QComboBox *>(target);
        return box ? box->itemText(property.mid(4).toInt()) : QStringLiteral("<no combo box>");
    }
    if (property == "tabTitle") {
        // A page does not know its own title, so the tab widget is asked for the page's present
        // index. A page that is not in it has index -1, which gives an empty title.
        auto *page = qobject_cast<QWidget *>(target);
        return f.form.tabWidget->tabText(f.form.tabWidget->indexOf(page));
    }
    return target->property(property.constData()).toString();
}

// Marks every text looked up the way the form must do it: context
// "MainWindow", no disambiguation, no plural count.
class MarkingTranslator : public QTranslator
{
public:
    // A null string means "not found" to Qt, which then falls back to the source text. A lookup
    // with another context, a disambiguation or a count therefore stays without the "tr:" mark,
    // and textsGoThroughTranslation() fails on it.
    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int n) const override
    {
        if (qstrcmp(context, "MainWindow") != 0 || disambiguation || n != -1)
            return QString();
        return QStringLiteral("tr:") + QString::fromUtf8(sourceText);
    }
    // A QTranslator that has loaded no file reports itself empty, and installTranslator() returns
    // false for an empty one. This override makes the installation succeed.
    bool isEmpty() const override { return false; }
};

// Counts close requests, to tell close() apart from a mere hide().
class CloseCounter : public QObject
{
public:
    int closes = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        // hide() sends no Close event, so only a real close request is counted. Returning false
        // passes the event on, so the window still closes as usual.
        if (event->type() == QEvent::Close)
            ++closes;
        return false;
    }
};

// QLabel::text() returns the markup just as it was set, so these two must match the form's source
// texts to the character, tags included.
const QString richAddressText = QStringLiteral(
    "<html><head/><body><p align=\"center\">Enter remote address here:</p></body></html>");
const QString richTimeOutText =
    QStringLiteral("<html><head/><body><p align=\"center\">Ping TimeOut</p></body></html>");

} // namespace

// Qt Test runs the private slots as tests and calls each _data slot first to fill its table. There
// are no fields and no init() or cleanup(), so a test can be run alone or in another order.
class TestForm : public QObject
{
    Q_OBJECT

private slots:
    void objects_data();
    void objects();
    void noUnexpectedNamedObjects();
    void containers();
    void boxLayoutItems_data();
    void boxLayoutItems();
    void gridPlaces();
    void layoutMetrics_data();
    void layoutMetrics();
    void properties_data();
    void properties();
    void windowNameKeptWhenAlreadySet();
    void menuEntries_data();
    void menuEntries();
    void texts_data();
    void texts();
    void textsGoThroughTranslation_data();
    void textsGoThroughTranslation();
    void tabTitlesFollowTheirPages();
    void quitClosesTheWindow();
    void slidersDriveTheirLabels_data();
    void slidersDriveTheirLabels();
    void sliderBounds_data();
    void sliderBounds();
    void sliderKeySteps_data();
    void sliderKeySteps();
    void retranslateResetsValueLabelsAndIndicator();
    void autostartCannotBeTriggered();
    void deletingTheFormKeepsTheObjects();
    void iconResources();
};

// Builds one row from a member's name, used three times: as the row's title, as the member to read
// and as the expected object name. OBJECT_ROW(actionQuit, ...) reads f.actionQuit and expects it
// to be called "actionQuit". The lambda must capture nothing, or it could not be converted to the
// plain function pointer Member.
#define OBJECT_ROW(member, className, ownerName)                                                   \
    QTest::newRow(#member) << static_cast<Member>([](const MainWindowForm &f) -> QObject * {       \
        return f.member;                                                                           \
    }) << QString::fromLatin1(#member)                                                             \
                           << QByteArray(className) << QString::fromLatin1(ownerName)

// One row for each of the form's 56 members. A new member needs a row here and a higher total in
// noUnexpectedNamedObjects().
void TestForm::objects_data()
{
    QTest::addColumn<Member>("member");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("className");
    // Owner after setupForm: the tab pages belong to the tab widget and the
    // row layouts to the layout they were added to.
    QTest::addColumn<QString>("ownerName");

    OBJECT_ROW(actionAbout, "QAction", "MainWindow");
    OBJECT_ROW(actionQuit, "QAction", "MainWindow");
    OBJECT_ROW(actionReset, "QAction", "MainWindow");
    OBJECT_ROW(actionPower, "QAction", "MainWindow");
    OBJECT_ROW(actionSet_1, "QAction", "MainWindow");
    OBJECT_ROW(actionSet_0, "QAction", "MainWindow");
    OBJECT_ROW(actionReset_2, "QAction", "MainWindow");
    OBJECT_ROW(actionPower_2, "QAction", "MainWindow");
    OBJECT_ROW(actionSet_2, "QAction", "MainWindow");
    OBJECT_ROW(actionSet_3, "QAction", "MainWindow");
    OBJECT_ROW(actionReset_3, "QAction", "MainWindow");
    OBJECT_ROW(actionPower_3, "QAction", "MainWindow");
    OBJECT_ROW(actionAbout_2, "QAction", "MainWindow");
    OBJECT_ROW(actionAutostart, "QAction", "MainWindow");
    OBJECT_ROW(actionPing_mode, "QAction", "MainWindow");
    OBJECT_ROW(actionPause_timer, "QAction", "MainWindow");
    OBJECT_ROW(actionResume_timer, "QAction", "MainWindow");
    OBJECT_ROW(actionEvent_log, "QAction", "MainWindow");
    OBJECT_ROW(centralWidget, "QWidget", "MainWindow");
    OBJECT_ROW(gridLayout, "QGridLayout", "centralWidget");
    OBJECT_ROW(tabWidget, "QTabWidget", "centralWidget");
    OBJECT_ROW(tab_1, "QWidget", "tabWidget");
    OBJECT_ROW(verticalLayout, "QVBoxLayout", "tab_1");
    OBJECT_ROW(comboBox, "QComboBox", "tab_1");
    OBJECT_ROW(pushButton, "QPushButton", "tab_1");
    OBJECT_ROW(tab_2, "QWidget", "tabWidget");
    OBJECT_ROW(verticalLayout_2, "QVBoxLayout", "tab_2");
    OBJECT_ROW(label_3, "QLabel", "tab_2");
    OBJECT_ROW(lineEdit, "QLineEdit", "tab_2");
    OBJECT_ROW(comboBoxPingRule, "QComboBox", "tab_2");
    OBJECT_ROW(labelPingResults, "QLabel", "tab_2");
    OBJECT_ROW(label_5, "QLabel", "tab_2");
    OBJECT_ROW(horizontalLayout_2, "QHBoxLayout", "verticalLayout_2");
    OBJECT_ROW(horizontalSlider_2, "QSlider", "tab_2");
    OBJECT_ROW(label_6, "QLabel", "tab_2");
    OBJECT_ROW(label_7, "QLabel", "tab_2");
    OBJECT_ROW(horizontalLayoutGuard, "QHBoxLayout", "verticalLayout_2");
    OBJECT_ROW(labelHoldOff, "QLabel", "tab_2");
    OBJECT_ROW(spinBoxHoldOff, "QSpinBox", "tab_2");
    OBJECT_ROW(labelResetBudget, "QLabel", "tab_2");
    OBJECT_ROW(spinBoxResetBudget, "QSpinBox", "tab_2");
    OBJECT_ROW(checkBoxReportOnly, "QCheckBox", "tab_2");
    // The only row with a class of the project itself. The expected name is the exact class, so
    // "QWidget" would fail here although the view is one.
    OBJECT_ROW(checksView, "ChecksView", "tabWidget");
    OBJECT_ROW(horizontalLayout, "QHBoxLayout", "gridLayout");
    OBJECT_ROW(horizontalSlider, "QSlider", "centralWidget");
    OBJECT_ROW(label, "QLabel", "centralWidget");
    OBJECT_ROW(label_2, "QLabel", "centralWidget");
    OBJECT_ROW(label_4, "QLabel", "centralWidget");
    OBJECT_ROW(menuBar, "QMenuBar", "MainWindow");
    OBJECT_ROW(menuMenu, "QMenu", "menuBar");
    OBJECT_ROW(menuChannel_3, "QMenu", "menuMenu");
    OBJECT_ROW(menuChannel_4, "QMenu", "menuMenu");
    OBJECT_ROW(menuSelf_test, "QMenu", "menuMenu");
    OBJECT_ROW(menuTimer, "QMenu", "menuMenu");
    OBJECT_ROW(mainToolBar, "QToolBar", "MainWindow");
    OBJECT_ROW(statusBar, "QStatusBar", "MainWindow");
}

// Takes one member from the form, checks its name and class, and then checks that a search by that
// name leads back to the same object under the expected owner.
void TestForm::objects()
{
    QFETCH(Member, member);
    QFETCH(QString, name);
    QFETCH(QByteArray, className);
    QFETCH(QString, ownerName);

    FurnishedWindow f;
    QObject *object = member(f.form);
    QVERIFY(object);
    QCOMPARE(object->objectName(), name);
    // className() names the object's own class and not a base, so a subclass put in its place
    // fails too.
    QCOMPARE(QByteArray(object->metaObject()->className()), className);
    // The member is the one object of that name in the window.
    const QList<QObject *> named = f.window.findChildren<QObject *>(name);
    // The other tests look objects up by name; a second object with the same name could make them
    // test the wrong one.
    QCOMPARE(named.size(), 1);
    QCOMPARE(named.first(), object);
    QObject *actualOwner = owner(object);
    // Must come before the comparison: find() gives null for a name it doesn't know, and a null
    // owner would then compare equal to it.
    QVERIFY(actualOwner);
    QCOMPARE(actualOwner, f.find(ownerName));
}

// Collects the names Qt itself gives to inner widgets, drops them from the names found in a
// furnished window and counts the rest. A helper name missing from the bare set would be counted
// as the form's own.
void TestForm::noUnexpectedNamedObjects()
{
    // Names that Qt gives its own helpers, taken from bare widgets of the
    // classes the form uses.
    QSet<QString> qtNames;
    {
        // The controls on the stack are declared after the window, so they are destroyed first and
        // leave its list of children; the window then deletes only those made with new. Just the
        // names survive this block.
        QMainWindow bareWindow;
        QTabWidget bareTabs(&bareWindow);
        QComboBox bareCombo(&bareWindow);
        QLineEdit bareEdit(&bareWindow);
        QSlider bareSlider(&bareWindow);
        QSpinBox bareSpin(&bareWindow);
        QCheckBox bareCheck(&bareWindow);
        QTreeWidget bareTree(&bareWindow);
        auto *bareMenuBar = new QMenuBar(&bareWindow);
        bareMenuBar->addMenu(new QMenu(bareMenuBar));
        bareWindow.setMenuBar(bareMenuBar);
        bareWindow.addToolBar(new QToolBar(&bareWindow));
        bareWindow.setStatusBar(new QStatusBar(&bareWindow));
        const QList<QObject *> helpers = bareWindow.findChildren<QObject *>();
        for (const QObject *helper : helpers)
            qtNames.insert(helper->objectName());
    }

    // With each of the 56 members found once by name (objects()), and the
    // Checks tab's list, its four buttons, its result and its note, this
    // leaves no room for a stray named object.
    FurnishedWindow f;
    // A list and not a set, so that a name used twice is still there twice when it is counted.
    QStringList names;
    const QList<QObject *> all = f.window.findChildren<QObject *>();
    for (const QObject *object : all) {
        const QString name = object->objectName();
        if (!name.isEmpty() && !qtNames.contains(name))
            names.append(name);
    }
    // 56 members, one list, four buttons, one result and one note make 63. The window's own name
    // is not among them, since findChildren() returns descendants only.
    QCOMPARE(names.size(), 63);
    // Returns how many entries it removed. It shortens the list, so it has to follow the check of
    // the size.
    QCOMPARE(names.removeDuplicates(), 0);
}

// Ownership alone does not show that a part is in use: a menu bar can be the window's child
// without being its menu bar. This compares what the window and the tab widget report with the
// form's members.
void TestForm::containers()
{
    FurnishedWindow f;
    const MainWindowForm &m = f.form;
    QCOMPARE(f.window.centralWidget(), m.centralWidget);
    QCOMPARE(m.centralWidget->layout(), m.gridLayout);
    QCOMPARE(m.tab_1->layout(), m.verticalLayout);
    QCOMPARE(m.tab_2->layout(), m.verticalLayout_2);
    QCOMPARE(f.window.menuBar(), m.menuBar);
    QCOMPARE(f.window.statusBar(), m.statusBar);
    QCOMPARE(f.window.toolBarArea(m.mainToolBar), Qt::TopToolBarArea);
    QCOMPARE(f.window.findChildren<QToolBar *>().size(), 1);

    // The page order matters beyond this test: tabTitlesFollowTheirPages() takes Serial, Ping,
    // Checks as its starting point.
    QCOMPARE(m.tabWidget->count(), 3);
    QCOMPARE(m.tabWidget->widget(0), m.tab_1);
    QCOMPARE(m.tabWidget->widget(1), m.tab_2);
    QCOMPARE(m.tabWidget->widget(2), static_cast<QWidget *>(m.checksView));
    QCOMPARE(m.tabWidget->currentWidget(), m.tab_1);
}

// Items are listed in the order they are laid out, and nested row layouts appear under their own
// names. A widget added to or moved within a row must be changed here as well.
void TestForm::boxLayoutItems_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QStringList>("items");

    QTest::newRow("verticalLayout") << "verticalLayout" << QStringList{"comboBox", "pushButton"};
    QTest::newRow("verticalLayout_2")
        << "verticalLayout_2"
        << QStringList{
               "label_3", "lineEdit",           "comboBoxPingRule",      "labelPingResults",
               "label_5", "horizontalLayout_2", "horizontalLayoutGuard", "checkBoxReportOnly"};
    QTest::newRow("horizontalLayout_2")
        << "horizontalLayout_2" << QStringList{"horizontalSlider_2", "label_6", "label_7"};
    QTest::newRow("horizontalLayoutGuard")
        << "horizontalLayoutGuard"
        << QStringList{"labelHoldOff", "spinBoxHoldOff", "labelResetBudget", "spinBoxResetBudget"};
    QTest::newRow("horizontalLayout")
        << "horizontalLayout" << QStringList{"horizontalSlider", "label", "label_2", "label_4"};
}

void TestForm::boxLayoutItems()
{
    QFETCH(QString, layout);
    QFETCH(QStringList, items);

    FurnishedWindow f;
    // Searching for the base class finds vertical and horizontal layouts alike, so one test serves
    // all rows.
    auto *box = f.window.findChild<QBoxLayout *>(layout);
    QVERIFY(box);
    QStringList actual;
    for (int i = 0; i < box->count(); ++i) {
        actual.append(itemName(box->itemAt(i)));
        // These two checks sit inside the loop, so a wrong stretch or alignment ends the row
        // before the names are compared.
        QCOMPARE(box->stretch(i), 0);
        QCOMPARE(box->itemAt(i)->alignment(), Qt::Alignment());
    }
    QCOMPARE(actual, items);
}

void TestForm::gridPlaces()
{
    FurnishedWindow f;
    QGridLayout *grid = f.form.gridLayout;
    // Just the tab widget and the row with the period slider; the widgets within them belong to
    // inner layouts and are not counted here.
    QCOMPARE(grid->count(), 2);

    // Starting at -1 keeps a position that was never filled in from looking like a valid cell.
    int row = -1, column = -1, rowSpan = -1, columnSpan = -1;
    grid->getItemPosition(grid->indexOf(f.form.tabWidget), &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(QList<int>({row, column, rowSpan, columnSpan}), QList<int>({0, 0, 1, 1}));
    grid->getItemPosition(grid->indexOf(f.form.horizontalLayout), &row, &column, &rowSpan,
                          &columnSpan);
    QCOMPARE(QList<int>({row, column, rowSpan, columnSpan}), QList<int>({2, 0, 1, 1}));

    // The slider row sits in grid row 2, not 1, and nothing may take the gap between it and the
    // tabs.
    QVERIFY(!grid->itemAtPosition(1, 0));
    QCOMPARE(grid->itemAtPosition(0, 0)->alignment(), Qt::Alignment());
    QCOMPARE(grid->itemAtPosition(2, 0)->alignment(), Qt::Alignment());
}

// A spacing that is not set comes from the style or, for a nested row, from the layout around it,
// so such numbers could differ between platforms.
void TestForm::layoutMetrics_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("spacing");
    // Left, top, right, bottom.
    QTest::addColumn<QList<int>>("margins");

    const QList<int> eleven{11, 11, 11, 11};
    QTest::newRow("gridLayout") << "gridLayout" << 6 << eleven;
    QTest::newRow("verticalLayout") << "verticalLayout" << 6 << eleven;
    QTest::newRow("verticalLayout_2") << "verticalLayout_2" << 6 << eleven;
    // Nested row layouts keep Qt's default margins, which are none.
    QTest::newRow("horizontalLayout_2") << "horizontalLayout_2" << 6 << QList<int>{0, 0, 0, 0};
    QTest::newRow("horizontalLayout") << "horizontalLayout" << 6 << QList<int>{0, 0, 0, 0};
}

void TestForm::layoutMetrics()
{
    QFETCH(QString, layout);
    QFETCH(int, spacing);
    QFETCH(QList<int>, margins);

    FurnishedWindow f;
    auto *l = f.window.findChild<QLayout *>(layout);
    QVERIFY(l);
    QCOMPARE(l->spacing(), spacing);
    const QMargins actual = l->contentsMargins();
    // The order must be that of the table's margins column, left, top, right, bottom. Most rows
    // have four equal numbers and would not show a mix-up.
    QCOMPARE(QList<int>({actual.left(), actual.top(), actual.right(), actual.bottom()}), margins);
}

// Start values as they stand right after setupForm(), before anything else has touched the window.
// The value column holds a QVariant so that sizes, flags, numbers and texts can share one table.
void TestForm::properties_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QByteArray>("property");
    // Enumerations are given as int.
    QTest::addColumn<QVariant>("value");

    // The title joins object and property, such as "tabWidget.currentIndex", because many objects
    // appear in several rows.
    const auto row = [](const char *object, const char *property, const QVariant &value) {
        QTest::addRow("%s.%s", object, property)
            << QString::fromLatin1(object) << QByteArray(property) << value;
    };

    // Wide enough for a usual port name and state in the status line.
    row("MainWindow", "size", QSize(480, 231));
    row("MainWindow", "minimumSize", QSize(480, 0));
    row("menuBar", "geometry", QRect(0, 0, 480, 20));
    row("tabWidget", "currentIndex", 0);

    // Visible but disabled: the entry is shown and can't be chosen. autostartCannotBeTriggered()
    // tries the same with a real click.
    row("actionAutostart", "checkable", true);
    row("actionAutostart", "checked", false);
    row("actionAutostart", "enabled", false);
    row("actionAutostart", "visible", true);
    row("actionPing_mode", "checkable", true);
    row("actionPing_mode", "checked", false);
    row("actionPing_mode", "enabled", true);
    // The other 16 of the 18 actions, two rows each: plain commands that can be used from the
    // start.
    for (const char *action :
         {"actionAbout", "actionQuit", "actionReset", "actionPower", "actionSet_1", "actionSet_0",
          "actionReset_2", "actionPower_2", "actionSet_2", "actionSet_3", "actionReset_3",
          "actionPower_3", "actionAbout_2", "actionPause_timer", "actionResume_timer",
          "actionEvent_log"}) {
        row(action, "checkable", false);
        row(action, "enabled", true);
    }

    // From 200, steps of 50 keep the keyboard on multiples of 50, with both ends of the range
    // among them. sliderKeySteps_data() counts on this start value and on both steps.
    row("horizontalSlider_2", "minimum", 50);
    row("horizontalSlider_2", "maximum", 1500);
    row("horizontalSlider_2", "singleStep", 50);
    row("horizontalSlider_2", "pageStep", 50);
    row("horizontalSlider_2", "value", 200);
    row("horizontalSlider_2", "orientation", int(Qt::Horizontal));
    row("horizontalSlider_2", "tickInterval", 0);
    row("horizontalSlider_2", "tickPosition", int(QSlider::NoTicks));

    // Only range, value and orientation are set: steps and ticks are Qt's.
    row("horizontalSlider", "minimum", 1);
    row("horizontalSlider", "maximum", 9);
    row("horizontalSlider", "value", 5);
    row("horizontalSlider", "orientation", int(Qt::Horizontal));
    row("horizontalSlider", "singleStep", 1);
    // Larger than the whole range of 1 to 9, so one page step from 5 reaches an end: 5 + 10 is
    // held at 9.
    row("horizontalSlider", "pageStep", 10);
    row("horizontalSlider", "tickInterval", 0);
    row("horizontalSlider", "tickPosition", int(QSlider::NoTicks));

    // The label starts without text or picture, so its minimum size is what reserves a visible
    // spot for it.
    row("label_4", "minimumSize", QSize(15, 15));
    // The rich texts centre themselves; no label carries an alignment.
    for (const char *label :
         {"label", "label_2", "label_3", "label_4", "label_5", "label_6", "label_7"})
        row(label, "alignment", int(Qt::AlignLeft | Qt::AlignVCenter));

    // Empty until the settings are loaded.
    row("comboBox", "count", 0);
    row("lineEdit", "text", QString());
    // Unlike the combo box on the first tab, this one gets its entries from the form itself;
    // texts_data() checks their wording.
    row("comboBoxPingRule", "count", 2);
    row("comboBoxPingRule", "currentIndex", 0);
    // Filled by each finished check, one line a target; plain text, since
    // the entries are the user's.
    row("labelPingResults", "text", QString());
    row("labelPingResults", "wordWrap", true);
    row("labelPingResults", "textFormat", int(Qt::PlainText));
}

void TestForm::properties()
{
    QFETCH(QString, object);
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);

    FurnishedWindow f;
    QObject *target = f.find(object);
    QVERIFY(target);
    const QVariant actual = target->property(property.constData());
    // An unknown property name yields an invalid variant, whose toInt() is 0. Without this check a
    // misspelt name would pass in the rows that expect 0.
    QVERIFY(actual.isValid());
    // An enumeration property comes back as a variant of its own type, which need not compare
    // equal to one holding an int. Rows with an int value are therefore compared as numbers.
    if (value.type() == QVariant::Int)
        QCOMPARE(actual.toInt(), value.toInt());
    else
        QCOMPARE(actual, value);
}

// setupForm() names a window only if it has no name yet. The first window is built by hand because
// FurnishedWindow runs setupForm() in its constructor, too early for a name to be set before it.
void TestForm::windowNameKeptWhenAlreadySet()
{
    QMainWindow window;
    window.setObjectName(QStringLiteral("someWindow"));
    MainWindowForm form;
    form.setupForm(&window);
    QCOMPARE(window.objectName(), QStringLiteral("someWindow"));

    FurnishedWindow unnamed;
    QCOMPARE(unnamed.window.objectName(), QStringLiteral("MainWindow"));
}

void TestForm::menuEntries_data()
{
    QTest::addColumn<QString>("container");
    // Object names, sub-menus by their menu's name, "-" for a separator.
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("menuBar") << "menuBar" << QStringList{"menuMenu"};
    QTest::newRow("menuMenu") << "menuMenu"
                              << QStringList{"menuSelf_test",
                                             "menuTimer",
                                             "menuChannel_3",
                                             "menuChannel_4",
                                             "-",
                                             "actionPing_mode",
                                             "actionAutostart",
                                             "-",
                                             "actionEvent_log",
                                             "actionAbout",
                                             "actionAbout_2",
                                             "actionQuit"};
    QTest::newRow("menuSelf_test")
        << "menuSelf_test" << QStringList{"actionReset_3", "actionPower_3"};
    QTest::newRow("menuTimer") << "menuTimer"
                               << QStringList{"actionPause_timer", "actionResume_timer"};
    QTest::newRow("menuChannel_3")
        << "menuChannel_3"
        << QStringList{"actionReset", "actionPower", "actionSet_1", "actionSet_0"};
    QTest::newRow("menuChannel_4")
        << "menuChannel_4"
        << QStringList{"actionReset_2", "actionPower_2", "actionSet_2", "actionSet_3"};
    // Neither bar holds an action at first; the empty lists make any action added to them show up
    // as a failure.
    QTest::newRow("mainToolBar") << "mainToolBar" << QStringList();
    QTest::newRow("statusBar") << "statusBar" << QStringList();
}

void TestForm::menuEntries()
{
    QFETCH(QString, container);
    QFETCH(QStringList, entries);

    FurnishedWindow f;
    // Null both for a name that is not found and for an object that is no widget, such as an
    // action.
    auto *widget = qobject_cast<QWidget *>(f.find(container));
    QVERIFY(widget);
    QStringList actual;
    // actions() belongs to QWidget, so the menu bar, the menus, the tool bar and the status bar
    // can all be read the same way and in display order.
    const QList<QAction *> actions = widget->actions();
    for (const QAction *action : actions)
        actual.append(entryName(action));
    QCOMPARE(actual, entries);
}

// Holds the untranslated texts. textsGoThroughTranslation_data() uses the same table, so a row
// added here is tested for translation as well.
void TestForm::texts_data()
{
    QTest::addColumn<QString>("object");
    // "tabTitle" is the title of the tab that shows the page; "itemN" a combo
    // box entry.
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QString>("text");

    const auto row = [](const char *object, const char *property, const QString &text) {
        QTest::newRow(object) << QString::fromLatin1(object) << QByteArray(property) << text;
    };

    row("MainWindow", "windowTitle", QStringLiteral("Tarvelle Monitor"));
    row("actionReset_3", "text", QStringLiteral("Reset"));
    row("actionPower_3", "text", QStringLiteral("Power"));
    row("actionPause_timer", "text", QStringLiteral("Pause"));
    row("actionResume_timer", "text", QStringLiteral("Resume"));
    row("actionReset", "text", QStringLiteral("Reset"));
    row("actionPower", "text", QStringLiteral("Power"));
    row("actionSet_1", "text", QStringLiteral("Set 1"));
    row("actionSet_0", "text", QStringLiteral("Set 0"));
    row("actionReset_2", "text", QStringLiteral("Reset"));
    row("actionPower_2", "text", QStringLiteral("Power"));
    // The number in the object name is not the one on the entry: actionSet_2 reads "Set 1" and
    // actionSet_3 reads "Set 0", the same pair that channel 3 shows.
    row("actionSet_2", "text", QStringLiteral("Set 1"));
    row("actionSet_3", "text", QStringLiteral("Set 0"));
    row("actionPing_mode", "text", QStringLiteral("Ping mode"));
    row("actionAutostart", "text", QStringLiteral("Autostart"));
    row("actionAbout", "text", QStringLiteral("Device info"));
    row("actionAbout_2", "text", QStringLiteral("About"));
    row("actionQuit", "text", QStringLiteral("Quit"));
    // The ending is the single ellipsis character, not three dots, and the comparison tells them
    // apart.
    row("actionEvent_log", "text", QStringLiteral("Event log…"));
    row("pushButton", "text", QStringLiteral("Scan"));
    row("tab_1", "tabTitle", QStringLiteral("Serial"));
    row("label_3", "text", richAddressText);
    row("label_5", "text", richTimeOutText);
    // Both entries belong to one object, so these rows are written out with titles of their own
    // instead of using the helper, which titles a row by its object.
    QTest::newRow("comboBoxPingRule any")
        << "comboBoxPingRule" << QByteArray("item0") << QStringLiteral("Any target answers");
    QTest::newRow("comboBoxPingRule all")
        << "comboBoxPingRule" << QByteArray("item1") << QStringLiteral("All targets answer");
    // The value labels hold a placeholder, not their slider's value, until
    // the first change of the slider.
    row("label_6", "text", QStringLiteral("."));
    row("label_7", "text", QStringLiteral(" ms"));
    row("tab_2", "tabTitle", QStringLiteral("Ping"));
    row("label", "text", QStringLiteral("."));
    row("label_2", "text", QStringLiteral("min."));
    row("label_4", "text", QString());
    row("menuMenu", "title", QStringLiteral("Menu"));
    row("menuChannel_3", "title", QStringLiteral("Channel 3"));
    row("menuChannel_4", "title", QStringLiteral("Channel 4"));
    row("menuSelf_test", "title", QStringLiteral("Self test"));
    row("menuTimer", "title", QStringLiteral("Timer"));
}

void TestForm::texts()
{
    QFETCH(QString, object);
    QFETCH(QByteArray, property);
    QFETCH(QString, text);

    FurnishedWindow f;
    // The first check shows that setupForm() alone puts the texts in place, without a separate
    // call of retranslateForm().
    QCOMPARE(textOf(f, object, property), text);
    // A language change applies the same texts again.
    f.form.retranslateForm(&f.window);
    QCOMPARE(textOf(f, object, property), text);
}

void TestForm::textsGoThroughTranslation_data()
{
    texts_data();
}

void TestForm::textsGoThroughTranslation()
{
    QFETCH(QString, object);
    QFETCH(QByteArray, property);
    QFETCH(QString, text);

    FurnishedWindow f;
    MarkingTranslator translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));
    // Installing a translator only announces a language change, and a plain QMainWindow does not
    // turn that into new texts, so the form is called directly.
    f.form.retranslateForm(&f.window);
    const QString actual = textOf(f, object, property);
    // QCOMPARE leaves the method when it fails, so the text is read first and the translator taken
    // out before the comparison.
    QCoreApplication::removeTranslator(&translator);

    // The indicator's empty text is set as it is, without a lookup.
    const QString expected = object == QLatin1String("label_4") ? text : "tr:" + text;
    // For the Scan button this expects "tr:Scan". A text set without a lookup, or looked up under
    // another context, arrives as plain "Scan".
    QCOMPARE(actual, expected);
}

// Titles must be set by page and not by fixed index. Moving the first page to the end turns
// Serial, Ping, Checks into Ping, Checks, Serial; setting titles by the old indexes would put
// "Serial" on the Ping page.
void TestForm::tabTitlesFollowTheirPages()
{
    FurnishedWindow f;
    QTabWidget *tabs = f.form.tabWidget;
    tabs->removeTab(0);
    // removeTab() does not delete the page, so it can be added again. The empty title ensures that
    // "Serial" can only come from retranslateForm().
    tabs->addTab(f.form.tab_1, QString());
    QCOMPARE(tabs->indexOf(f.form.tab_1), 2);

    f.form.retranslateForm(&f.window);
    QCOMPARE(tabs->tabText(0), QStringLiteral("Ping"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Checks"));
    QCOMPARE(tabs->tabText(2), QStringLiteral("Serial"));
}

void TestForm::quitClosesTheWindow()
{
    FurnishedWindow f;
    // Declared after the window, so it is destroyed first; Qt drops a destroyed event filter by
    // itself.
    CloseCounter counter;
    f.window.installEventFilter(&counter);
    f.window.show();
    QVERIFY(f.window.isVisible());

    f.form.actionQuit->trigger();
    // Exactly one request: 0 would mean the window was merely hidden, 2 that the action is
    // connected twice.
    QCOMPARE(counter.closes, 1);
    QVERIFY(!f.window.isVisible());
}

// Each value differs from the slider's start, 5 or 200. Setting a slider to the value it already
// has sends no signal, and the label would keep its placeholder.
void TestForm::slidersDriveTheirLabels_data()
{
    QTest::addColumn<QString>("slider");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("otherLabel");
    QTest::addColumn<int>("value");

    QTest::newRow("period") << "horizontalSlider"
                            << "label"
                            << "label_6" << 7;
    QTest::newRow("period at minimum") << "horizontalSlider"
                                       << "label"
                                       << "label_6" << 1;
    QTest::newRow("ping time-out") << "horizontalSlider_2"
                                   << "label_6"
                                   << "label" << 350;
    QTest::newRow("ping time-out at maximum") << "horizontalSlider_2"
                                              << "label_6"
                                              << "label" << 1500;
}

void TestForm::slidersDriveTheirLabels()
{
    QFETCH(QString, slider);
    QFETCH(QString, label);
    QFETCH(QString, otherLabel);
    QFETCH(int, value);

    FurnishedWindow f;
    auto *s = f.window.findChild<QSlider *>(slider);
    auto *l = f.window.findChild<QLabel *>(label);
    auto *other = f.window.findChild<QLabel *>(otherLabel);
    QVERIFY(s && l && other);

    s->setValue(value);
    // The label shows the bare number; the units stand in label_2 and label_7.
    QCOMPARE(l->text(), QString::number(value));
    // The other slider was not touched, so its label must still show the placeholder. A crossed
    // connection would change it.
    QCOMPARE(other->text(), QStringLiteral("."));
}

// Asks for one step beyond each end of the two ranges, 1 to 9 and 50 to 1500, where an off-by-one
// limit would show.
void TestForm::sliderBounds_data()
{
    QTest::addColumn<QString>("slider");
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("held");

    QTest::newRow("period below range") << "horizontalSlider" << 0 << 1;
    QTest::newRow("period above range") << "horizontalSlider" << 10 << 9;
    QTest::newRow("time-out below range") << "horizontalSlider_2" << 49 << 50;
    QTest::newRow("time-out above range") << "horizontalSlider_2" << 1501 << 1500;
}

void TestForm::sliderBounds()
{
    QFETCH(QString, slider);
    QFETCH(int, requested);
    QFETCH(int, held);

    FurnishedWindow f;
    auto *s = f.window.findChild<QSlider *>(slider);
    QVERIFY(s);
    // setValue() does not refuse a value out of range but moves it to the nearest end, so 1501 is
    // held as 1500.
    s->setValue(requested);
    QCOMPARE(s->value(), held);
}

// Expected values count from the start values: 200 + 50 = 250 and 200 - 50 = 150, 5 + 1 = 6 and 5
// - 1 = 4. For the time-out, arrow and page keys give the same result because both steps are 50.
void TestForm::sliderKeySteps_data()
{
    QTest::addColumn<QString>("slider");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");

    QTest::newRow("time-out arrow up") << "horizontalSlider_2" << int(Qt::Key_Right) << 250;
    QTest::newRow("time-out arrow down") << "horizontalSlider_2" << int(Qt::Key_Left) << 150;
    QTest::newRow("time-out page up") << "horizontalSlider_2" << int(Qt::Key_PageUp) << 250;
    QTest::newRow("time-out page down") << "horizontalSlider_2" << int(Qt::Key_PageDown) << 150;
    QTest::newRow("period arrow up") << "horizontalSlider" << int(Qt::Key_Right) << 6;
    QTest::newRow("period arrow down") << "horizontalSlider" << int(Qt::Key_Left) << 4;
}

void TestForm::sliderKeySteps()
{
    QFETCH(QString, slider);
    QFETCH(int, key);
    QFETCH(int, expected);

    FurnishedWindow f;
    auto *s = f.window.findChild<QSlider *>(slider);
    QVERIFY(s);
    // The key goes straight to the slider, so the window need not be shown or have the focus.
    QTest::keyClick(s, Qt::Key(key));
    QCOMPARE(s->value(), expected);
}

// A language change puts the placeholders back and clears the indicator, while the sliders stay
// where they are. Whatever those labels showed has to be set again afterwards.
void TestForm::retranslateResetsValueLabelsAndIndicator()
{
    FurnishedWindow f;
    f.form.horizontalSlider->setValue(7);
    f.form.horizontalSlider_2->setValue(350);
    QPixmap picture(10, 10);
    picture.fill(Qt::green);
    f.form.label_4->setPixmap(picture);
    // Confirms that number and picture are really there first; otherwise the checks after
    // retranslateForm() could pass with nothing having been reset.
    QCOMPARE(f.form.label->text(), QStringLiteral("7"));
    QVERIFY(!f.form.label_4->pixmap(Qt::ReturnByValue).isNull());

    f.form.retranslateForm(&f.window);
    QCOMPARE(f.form.label->text(), QStringLiteral("."));
    QCOMPARE(f.form.label_6->text(), QStringLiteral("."));
    // A QLabel holds either a text or a picture, so setting even an empty text removes the
    // picture.
    QVERIFY(f.form.label_4->pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(f.form.label_4->text(), QString());
    // The sliders keep their values; only the labels are reset.
    QCOMPARE(f.form.horizontalSlider->value(), 7);
    QCOMPARE(f.form.horizontalSlider_2->value(), 350);
}

void TestForm::autostartCannotBeTriggered()
{
    // The user reaches the action only through the menu, which ignores a
    // disabled entry; the same click on an enabled entry goes through.
    FurnishedWindow f;
    QMenu *menu = f.form.menuMenu;
    // Opens the menu only if it is closed, since choosing an enabled entry closes it and clicking
    // a disabled one need not. A failing QVERIFY returns from this lambda, not from the test
    // method.
    const auto clickEntry = [menu](QAction *action) {
        if (!menu->isVisible())
            menu->popup(QPoint(0, 0));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                          menu->actionGeometry(action).center());
    };

    QSignalSpy autostart(f.form.actionAutostart, &QAction::triggered);
    clickEntry(f.form.actionAutostart);
    QCOMPARE(autostart.count(), 0);
    // The action is checkable, so a click that got through would also have ticked it.
    QVERIFY(!f.form.actionAutostart->isChecked());
    QVERIFY(f.form.actionAutostart->isVisible());

    QSignalSpy pingMode(f.form.actionPing_mode, &QAction::triggered);
    clickEntry(f.form.actionPing_mode);
    QCOMPARE(pingMode.count(), 1);
    // It started unticked, so one click that arrives leaves it ticked. This shows that the clicks
    // do land on the entries they aim at.
    QVERIFY(f.form.actionPing_mode->isChecked());
}

void TestForm::deletingTheFormKeepsTheObjects()
{
    QMainWindow window;
    // Kept on the heap so that it can be deleted while the window lives on.
    auto form = std::make_unique<MainWindowForm>();
    form->setupForm(&window);
    // A QPointer turns null when its object is deleted; a plain pointer would keep its old value
    // and could not show the loss.
    const QPointer<QAction> quit = form->actionQuit;
    const QPointer<QWidget> central = form->centralWidget;
    const QPointer<QMenu> menu = form->menuMenu;
    const QPointer<QLabel> indicator = form->label_4;

    form.reset();
    QVERIFY(quit && central && menu && indicator);
    QCOMPARE(window.centralWidget(), central.data());
}

void TestForm::iconResources()
{
    // A missing resource or one that is not a PNG gives a null image, which the next check reports
    // before size and alpha are looked at.
    const QImage png(QStringLiteral(":/icons/icon.png"), "PNG");
    QVERIFY(!png.isNull());
    QCOMPARE(png.size(), QSize(32, 32));
    QVERIFY(png.hasAlphaChannel());

    // One 32 x 32 image of 32 bits per pixel (ICONDIR and its one entry).
    QFile ico(QStringLiteral(":/icons/icon.ico"));
    QVERIFY(ico.open(QIODevice::ReadOnly));
    const QByteArray bytes = ico.readAll();
    // The directory takes 6 bytes and its one entry 16, so image data can start at byte 22 at the
    // earliest. The check also keeps the reads below inside the array.
    QVERIFY(bytes.size() > 22);
    // The ICO format stores its numbers with the low byte first; the conversion gives the same
    // result on any host.
    const auto u16 = [&bytes](int at) {
        return qFromLittleEndian<quint16>(bytes.constData() + at);
    };
    QCOMPARE(u16(0), quint16(0)); // reserved
    QCOMPARE(u16(2), quint16(1)); // icon, not cursor
    QCOMPARE(u16(4), quint16(1)); // one image
    // Width and height, one byte each, open the entry that follows the 6-byte directory, hence
    // offsets 6 and 7.
    QCOMPARE(quint8(bytes.at(6)), quint8(32));
    QCOMPARE(quint8(bytes.at(7)), quint8(32));
    // Offset 12 is the directory's 6 bytes plus the 6 that come before this number in the entry:
    // four single bytes and the 2-byte count of planes.
    QCOMPARE(u16(12), quint16(32)); // bits per pixel
}

// The test class is declared in a .cpp file, so its generated meta-object code has to be included
// below, after the class; without it the slots could not be found or linked.
TARVELLE_TEST_MAIN(TestForm)
#include "tst_form.moc"
