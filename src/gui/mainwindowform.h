#pragma once

class QAction;
class QCheckBox;
class QComboBox;
class QSpinBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class ChecksView;
class QMainWindow;
class QMenu;
class QMenuBar;
class QPushButton;
class QSlider;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QVBoxLayout;
class QWidget;

// Builds and labels the main window's widgets. It only points at them: every
// object is owned through Qt parents rooted at the window.
class MainWindowForm
{
public:
    void setupForm(QMainWindow *window);
    void retranslateForm(QMainWindow *window);

    QAction *actionAbout = nullptr;
    QAction *actionQuit = nullptr;
    QAction *actionReset = nullptr;
    QAction *actionPower = nullptr;
    QAction *actionSet_1 = nullptr;
    QAction *actionSet_0 = nullptr;
    QAction *actionReset_2 = nullptr;
    QAction *actionPower_2 = nullptr;
    QAction *actionSet_2 = nullptr;
    QAction *actionSet_3 = nullptr;
    QAction *actionReset_3 = nullptr;
    QAction *actionPower_3 = nullptr;
    QAction *actionAbout_2 = nullptr;
    QAction *actionAutostart = nullptr;
    QAction *actionPing_mode = nullptr;
    QAction *actionPause_timer = nullptr;
    QAction *actionResume_timer = nullptr;
    QAction *actionEvent_log = nullptr;
    QWidget *centralWidget = nullptr;
    QGridLayout *gridLayout = nullptr;
    QTabWidget *tabWidget = nullptr;
    QWidget *tab_1 = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QComboBox *comboBox = nullptr;
    QPushButton *pushButton = nullptr;
    QWidget *tab_2 = nullptr;
    // Every check with its verdict and evidence.
    ChecksView *checksView = nullptr;
    QVBoxLayout *verticalLayout_2 = nullptr;
    QLabel *label_3 = nullptr;
    QLineEdit *lineEdit = nullptr;
    // Whether any or every target must answer; item 0 any, item 1 all.
    QComboBox *comboBoxPingRule = nullptr;
    // Each target's outcome in the last finished check.
    QLabel *labelPingResults = nullptr;
    // What a failing check may do: the hold-off after boot (min, 0 none),
    // the reset budget (0 none) and report-only.
    QHBoxLayout *horizontalLayoutGuard = nullptr;
    QLabel *labelHoldOff = nullptr;
    QSpinBox *spinBoxHoldOff = nullptr;
    QLabel *labelResetBudget = nullptr;
    QSpinBox *spinBoxResetBudget = nullptr;
    QCheckBox *checkBoxReportOnly = nullptr;
    QLabel *label_5 = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QSlider *horizontalSlider_2 = nullptr;
    QLabel *label_6 = nullptr;
    QLabel *label_7 = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QSlider *horizontalSlider = nullptr;
    QLabel *label = nullptr;
    QLabel *label_2 = nullptr;
    QLabel *label_4 = nullptr;
    QMenuBar *menuBar = nullptr;
    QMenu *menuMenu = nullptr;
    QMenu *menuChannel_3 = nullptr;
    QMenu *menuChannel_4 = nullptr;
    QMenu *menuSelf_test = nullptr;
    QMenu *menuTimer = nullptr;
    QToolBar *mainToolBar = nullptr;
    QStatusBar *statusBar = nullptr;
};
