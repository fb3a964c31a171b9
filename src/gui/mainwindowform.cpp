/*
 * Builds the main window's widget tree in code and gives it its texts. setupForm creates actions,
 * tab pages, slider rows and menus, keeps pointers to them in the form's fields, then calls
 * retranslateForm, which dereferences those pointers and so can run only after they are set.
 * Objects start without visible text; retranslateForm supplies it through the "MainWindow"
 * translation context. Two slider-to-label connections and the Quit entry are the only behaviour
 * wired here; whoever holds the form connects the rest through its fields.
 */
#include "gui/mainwindowform.h"

#include "gui/checksview.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace
{

// Makes a T under the given parent and names it, so that findChild and style sheets can reach it
// by that name. A layout built with a widget as its parent also becomes that widget's own layout.
// Parent is deduced from the argument, which a bare nullptr does not allow; callers wanting no
// parent pass a nullptr cast to QWidget *.
template <typename T, typename Parent> T *create(Parent *parent, const char *name)
{
    T *object = new T(parent);
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

QAction *createAction(QMainWindow *window, const char *name)
{
    return create<QAction>(window, name);
}

// For the layout that fills a tab page. The rows nested inside a page take the same spacing of 6
// but not the margins, which would indent them a second time.
void setBoxLayoutMetrics(QBoxLayout *layout)
{
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);
}

} // namespace

// Runs once per form: a second call would build another set of widgets and overwrite the pointers
// to the first. Widgets come first, then menus, then texts, then connections, since each stage
// uses what the earlier ones stored.
void MainWindowForm::setupForm(QMainWindow *window)
{
    // A name the caller has already given the window is kept.
    if (window->objectName().isEmpty())
        window->setObjectName(QStringLiteral("MainWindow"));
    // Room for a usual port name and state in the status line.
    window->setMinimumWidth(480);
    window->resize(480, 231);

    actionAbout = createAction(window, "actionAbout");
    actionQuit = createAction(window, "actionQuit");
    actionReset = createAction(window, "actionReset");
    actionPower = createAction(window, "actionPower");
    actionSet_1 = createAction(window, "actionSet_1");
    actionSet_0 = createAction(window, "actionSet_0");
    actionReset_2 = createAction(window, "actionReset_2");
    actionPower_2 = createAction(window, "actionPower_2");
    actionSet_2 = createAction(window, "actionSet_2");
    actionSet_3 = createAction(window, "actionSet_3");
    actionReset_3 = createAction(window, "actionReset_3");
    actionPower_3 = createAction(window, "actionPower_3");
    actionAbout_2 = createAction(window, "actionAbout_2");
    // Starts visible but greyed out, and nothing in this form enables it; that is left to the code
    // that uses the form.
    actionAutostart = createAction(window, "actionAutostart");
    actionAutostart->setCheckable(true);
    actionAutostart->setEnabled(false);
    actionAutostart->setVisible(true);
    actionPing_mode = createAction(window, "actionPing_mode");
    actionPing_mode->setCheckable(true);
    actionPause_timer = createAction(window, "actionPause_timer");
    actionResume_timer = createAction(window, "actionResume_timer");
    actionEvent_log = createAction(window, "actionEvent_log");

    centralWidget = create<QWidget>(window, "centralWidget");
    gridLayout = create<QGridLayout>(centralWidget, "gridLayout");
    gridLayout->setSpacing(6);
    gridLayout->setContentsMargins(11, 11, 11, 11);
    tabWidget = create<QTabWidget>(centralWidget, "tabWidget");

    // The page has no parent yet: addTab below hands it to the tab widget, which then owns it.
    tab_1 = create<QWidget>(static_cast<QWidget *>(nullptr), "tab_1");
    verticalLayout = create<QVBoxLayout>(tab_1, "verticalLayout");
    setBoxLayoutMetrics(verticalLayout);
    comboBox = create<QComboBox>(tab_1, "comboBox");
    verticalLayout->addWidget(comboBox);
    pushButton = create<QPushButton>(tab_1, "pushButton");
    verticalLayout->addWidget(pushButton);
    // The title is empty here; retranslateForm fills it in, finding the tab by its page.
    tabWidget->addTab(tab_1, QString());

    tab_2 = create<QWidget>(static_cast<QWidget *>(nullptr), "tab_2");
    verticalLayout_2 = create<QVBoxLayout>(tab_2, "verticalLayout_2");
    setBoxLayoutMetrics(verticalLayout_2);
    label_3 = create<QLabel>(tab_2, "label_3");
    verticalLayout_2->addWidget(label_3);
    lineEdit = create<QLineEdit>(tab_2, "lineEdit");
    verticalLayout_2->addWidget(lineEdit);
    comboBoxPingRule = create<QComboBox>(tab_2, "comboBoxPingRule");
    // Two blank entries reserve indexes 0 and 1. retranslateForm only sets the text of existing
    // items, so without these rows the list would stay empty.
    comboBoxPingRule->addItem(QString());
    comboBoxPingRule->addItem(QString());
    verticalLayout_2->addWidget(comboBoxPingRule);
    labelPingResults = create<QLabel>(tab_2, "labelPingResults");
    // Long results wrap instead of widening the window, and plain text shows them literally even
    // if they contain something that looks like markup.
    labelPingResults->setWordWrap(true);
    labelPingResults->setTextFormat(Qt::PlainText);
    labelPingResults->setTextInteractionFlags(Qt::TextSelectableByMouse);
    verticalLayout_2->addWidget(labelPingResults);
    label_5 = create<QLabel>(tab_2, "label_5");
    verticalLayout_2->addWidget(label_5);
    // Made without a parent because tab_2 already has verticalLayout_2 as its layout and a widget
    // takes only one. addLayout below nests this row and takes ownership of it.
    horizontalLayout_2 = create<QHBoxLayout>(static_cast<QWidget *>(nullptr), "horizontalLayout_2");
    horizontalLayout_2->setSpacing(6);
    horizontalSlider_2 = create<QSlider>(tab_2, "horizontalSlider_2");
    // The ping timeout in milliseconds. Keys and page clicks move it by 50, for example from 200
    // to 250, but the steps do not bind dragging or setValue, so a value such as 237 is possible
    // and readers must not assume multiples of 50.
    horizontalSlider_2->setMinimum(50);
    horizontalSlider_2->setMaximum(1500);
    horizontalSlider_2->setSingleStep(50);
    horizontalSlider_2->setPageStep(50);
    horizontalSlider_2->setValue(200);
    horizontalSlider_2->setOrientation(Qt::Horizontal);
    horizontalSlider_2->setTickInterval(0);
    horizontalLayout_2->addWidget(horizontalSlider_2);
    label_6 = create<QLabel>(tab_2, "label_6");
    horizontalLayout_2->addWidget(label_6);
    label_7 = create<QLabel>(tab_2, "label_7");
    horizontalLayout_2->addWidget(label_7);
    verticalLayout_2->addLayout(horizontalLayout_2);
    horizontalLayoutGuard =
        create<QHBoxLayout>(static_cast<QWidget *>(nullptr), "horizontalLayoutGuard");
    horizontalLayoutGuard->setSpacing(6);
    labelHoldOff = create<QLabel>(tab_2, "labelHoldOff");
    horizontalLayoutGuard->addWidget(labelHoldOff);
    spinBoxHoldOff = create<QSpinBox>(tab_2, "spinBoxHoldOff");
    // Minutes, up to 1440 / 60 = 24 hours. The minimum has to stay 0, because the special text
    // "none" is shown at the minimum, whatever number that is.
    spinBoxHoldOff->setRange(0, 1440);
    horizontalLayoutGuard->addWidget(spinBoxHoldOff);
    labelResetBudget = create<QLabel>(tab_2, "labelResetBudget");
    horizontalLayoutGuard->addWidget(labelResetBudget);
    spinBoxResetBudget = create<QSpinBox>(tab_2, "spinBoxResetBudget");
    // Here too 0 is the minimum so that it reads "none"; the largest budget is 100 resets.
    spinBoxResetBudget->setRange(0, 100);
    horizontalLayoutGuard->addWidget(spinBoxResetBudget);
    verticalLayout_2->addLayout(horizontalLayoutGuard);
    checkBoxReportOnly = create<QCheckBox>(tab_2, "checkBoxReportOnly");
    verticalLayout_2->addWidget(checkBoxReportOnly);
    tabWidget->addTab(tab_2, QString());
    // Created directly, so it gets no object name here; addTab makes the tab widget its owner.
    checksView = new ChecksView;
    tabWidget->addTab(checksView, QString());

    gridLayout->addWidget(tabWidget, 0, 0, 1, 1);

    horizontalLayout = create<QHBoxLayout>(static_cast<QWidget *>(nullptr), "horizontalLayout");
    horizontalLayout->setSpacing(6);
    horizontalSlider = create<QSlider>(centralWidget, "horizontalSlider");
    // A number from 1 to 9, starting at 5, with label_2 naming the unit as minutes. The value is
    // set before the connection to label exists, so this first 5 is not written there.
    horizontalSlider->setMinimum(1);
    horizontalSlider->setMaximum(9);
    horizontalSlider->setValue(5);
    horizontalSlider->setOrientation(Qt::Horizontal);
    horizontalLayout->addWidget(horizontalSlider);
    label = create<QLabel>(centralWidget, "label");
    horizontalLayout->addWidget(label);
    label_2 = create<QLabel>(centralWidget, "label_2");
    horizontalLayout->addWidget(label_2);
    label_4 = create<QLabel>(centralWidget, "label_4");
    // The label has no text, so without a minimum size it would shrink to nothing while it holds
    // no picture.
    label_4->setMinimumSize(QSize(15, 15));
    horizontalLayout->addWidget(label_4);
    // The tabs are in row 0 and this row goes into row 2; the form puts nothing in row 1.
    gridLayout->addLayout(horizontalLayout, 2, 0, 1, 1);

    window->setCentralWidget(centralWidget);

    menuBar = create<QMenuBar>(window, "menuBar");
    menuBar->setGeometry(QRect(0, 0, 480, 20));
    // Being a child of another menu only settles ownership. A submenu appears once its menuAction
    // is added to the menu above it, which happens further down.
    menuMenu = create<QMenu>(menuBar, "menuMenu");
    menuChannel_3 = create<QMenu>(menuMenu, "menuChannel_3");
    menuChannel_4 = create<QMenu>(menuMenu, "menuChannel_4");
    menuSelf_test = create<QMenu>(menuMenu, "menuSelf_test");
    menuTimer = create<QMenu>(menuMenu, "menuTimer");
    window->setMenuBar(menuBar);

    mainToolBar = create<QToolBar>(window, "mainToolBar");
    window->addToolBar(Qt::TopToolBarArea, mainToolBar);
    statusBar = create<QStatusBar>(window, "statusBar");
    window->setStatusBar(statusBar);

    // Entries appear in the order in which they are added, so moving these calls rearranges the
    // menu.
    menuBar->addAction(menuMenu->menuAction());
    menuMenu->addAction(menuSelf_test->menuAction());
    menuMenu->addAction(menuTimer->menuAction());
    menuMenu->addAction(menuChannel_3->menuAction());
    menuMenu->addAction(menuChannel_4->menuAction());
    menuMenu->addSeparator();
    menuMenu->addAction(actionPing_mode);
    menuMenu->addAction(actionAutostart);
    menuMenu->addSeparator();
    menuMenu->addAction(actionEvent_log);
    menuMenu->addAction(actionAbout);
    menuMenu->addAction(actionAbout_2);
    menuMenu->addAction(actionQuit);
    menuChannel_3->addAction(actionReset);
    menuChannel_3->addAction(actionPower);
    menuChannel_3->addAction(actionSet_1);
    menuChannel_3->addAction(actionSet_0);
    // The number in an action's name is not its channel. Channel 4 uses Reset_2, Power_2, Set_2
    // (labelled "Set 1") and Set_3 (labelled "Set 0"), while Reset_3 and Power_3 belong to the
    // self test.
    menuChannel_4->addAction(actionReset_2);
    menuChannel_4->addAction(actionPower_2);
    menuChannel_4->addAction(actionSet_2);
    menuChannel_4->addAction(actionSet_3);
    menuSelf_test->addAction(actionReset_3);
    menuSelf_test->addAction(actionPower_3);
    menuTimer->addAction(actionPause_timer);
    menuTimer->addAction(actionResume_timer);

    retranslateForm(window);

    // Quit only asks the window to close, so the window's closeEvent still decides whether that
    // ends the program.
    QObject::connect(actionQuit, &QAction::triggered, window, &QWidget::close);
    // setNum also has a double version, so qOverload picks the int one that matches valueChanged.
    // The signal comes only when the value really changes; until then the label keeps the text
    // from retranslateForm.
    QObject::connect(horizontalSlider, &QSlider::valueChanged, label,
                     qOverload<int>(&QLabel::setNum));
    QObject::connect(horizontalSlider_2, &QSlider::valueChanged, label_6,
                     qOverload<int>(&QLabel::setNum));

    tabWidget->setCurrentIndex(0);
}

// Creates nothing and touches no connections, so new widgets with a text need a line here as well
// as in setupForm.
void MainWindowForm::retranslateForm(QMainWindow *window)
{
    window->setWindowTitle(QCoreApplication::translate("MainWindow", "Tarvelle Monitor"));
    actionAbout->setText(QCoreApplication::translate("MainWindow", "Device info"));
    actionQuit->setText(QCoreApplication::translate("MainWindow", "Quit"));
    actionReset->setText(QCoreApplication::translate("MainWindow", "Reset"));
    actionPower->setText(QCoreApplication::translate("MainWindow", "Power"));
    actionSet_1->setText(QCoreApplication::translate("MainWindow", "Set 1"));
    actionSet_0->setText(QCoreApplication::translate("MainWindow", "Set 0"));
    actionReset_2->setText(QCoreApplication::translate("MainWindow", "Reset"));
    actionPower_2->setText(QCoreApplication::translate("MainWindow", "Power"));
    actionSet_2->setText(QCoreApplication::translate("MainWindow", "Set 1"));
    actionSet_3->setText(QCoreApplication::translate("MainWindow", "Set 0"));
    actionReset_3->setText(QCoreApplication::translate("MainWindow", "Reset"));
    actionPower_3->setText(QCoreApplication::translate("MainWindow", "Power"));
    actionAbout_2->setText(QCoreApplication::translate("MainWindow", "About"));
    actionAutostart->setText(QCoreApplication::translate("MainWindow", "Autostart"));
    actionPing_mode->setText(QCoreApplication::translate("MainWindow", "Ping mode"));
    actionPause_timer->setText(QCoreApplication::translate("MainWindow", "Pause"));
    actionResume_timer->setText(QCoreApplication::translate("MainWindow", "Resume"));
    actionEvent_log->setText(QCoreApplication::translate("MainWindow", "Event log…"));
    pushButton->setText(QCoreApplication::translate("MainWindow", "Scan"));
    // Looking the index up by page keeps the titles right if the order of the tabs changes.
    tabWidget->setTabText(tabWidget->indexOf(tab_1),
                          QCoreApplication::translate("MainWindow", "Serial"));
    // QLabel recognises the markup as rich text, which centres the line.
    label_3->setText(QCoreApplication::translate(
        "MainWindow", "<html><head/><body><p align=\"center\">Enter remote address "
                      "here:</p></body></html>"));
    comboBoxPingRule->setItemText(0,
                                  QCoreApplication::translate("MainWindow", "Any target answers"));
    comboBoxPingRule->setItemText(1,
                                  QCoreApplication::translate("MainWindow", "All targets answer"));
    label_5->setText(QCoreApplication::translate(
        "MainWindow", "<html><head/><body><p align=\"center\">Ping TimeOut</p></body></html>"));
    // A placeholder that the slider's number replaces.
    label_6->setText(QCoreApplication::translate("MainWindow", "."));
    label_7->setText(QCoreApplication::translate("MainWindow", " ms"));
    labelHoldOff->setText(QCoreApplication::translate("MainWindow", "Hold-off after boot"));
    spinBoxHoldOff->setSuffix(QCoreApplication::translate("MainWindow", " min"));
    // At 0 this text replaces the whole display, suffix included: 0 shows "none", while 30 shows
    // "30 min".
    spinBoxHoldOff->setSpecialValueText(QCoreApplication::translate("MainWindow", "none"));
    labelResetBudget->setText(QCoreApplication::translate("MainWindow", "Reset budget"));
    spinBoxResetBudget->setSpecialValueText(QCoreApplication::translate("MainWindow", "none"));
    spinBoxResetBudget->setSuffix(QCoreApplication::translate("MainWindow", " resets"));
    checkBoxReportOnly->setText(
        QCoreApplication::translate("MainWindow", "Report only: never withhold heartbeats"));
    tabWidget->setTabText(tabWidget->indexOf(tab_2),
                          QCoreApplication::translate("MainWindow", "Ping"));
    tabWidget->setTabText(tabWidget->indexOf(checksView),
                          QCoreApplication::translate("MainWindow", "Checks"));
    label->setText(QCoreApplication::translate("MainWindow", "."));
    label_2->setText(QCoreApplication::translate("MainWindow", "min."));
    // clear(), not setText(""): an equal text would leave the picture in place.
    label_4->clear();
    menuMenu->setTitle(QCoreApplication::translate("MainWindow", "Menu"));
    menuChannel_3->setTitle(QCoreApplication::translate("MainWindow", "Channel 3"));
    menuChannel_4->setTitle(QCoreApplication::translate("MainWindow", "Channel 4"));
    menuSelf_test->setTitle(QCoreApplication::translate("MainWindow", "Self test"));
    menuTimer->setTitle(QCoreApplication::translate("MainWindow", "Timer"));
}
