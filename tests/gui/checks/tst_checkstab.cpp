/*
 * Runs a whole window against a simulated board and watches the Checks tab, the settings store and
 * the heartbeats together. Each test first fills the store and syncs it, then builds the window,
 * which takes its port and checks from there. One test follows a failing file check through a
 * manual run, and the other adds a withholding check in the tab and removes it again. Results
 * arrive through the event loop, so the tests poll with a time limit of ten seconds instead of
 * expecting them at once.
 */
#include "gui/checkdialog.h"
#include "gui/checksview.h"
#include "gui/mainwindowform.h"
#include "mainwindowaccess.h"
#include "ptyboard.h"
#include "testmain.h"
#include "testwindow.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTreeWidget>

#include <memory>

// The Checks tab of a window that feeds the board itself: every check of
// the settings with its verdict and evidence, the rows following the checks'
// runs, a test run that counts toward no verdict, and checks added and
// removed in the tab that reach the store and the board.
class TestChecksTab : public QObject
{
    Q_OBJECT

    TestPlatform platform;

private slots:
    void listsEveryCheckWithItsVerdict();
    void addedInTheTabWithholdsUntilRemoved();
};

void TestChecksTab::listsEveryCheckWithItsVerdict()
{
    PtyBoard board;
    QVERIFY(board.isValid());
    QTemporaryDir dir;
    // Just a path so far. The file is not created yet, so the first run of the check finds it
    // missing.
    const QString alive = dir.filePath(QStringLiteral("alive"));
    {
        QSettings store(QStringLiteral("Brumholt"), QStringLiteral("Tarvelle Monitor"));
        // Both tests use the same store, so what an earlier one left behind has to go first.
        store.clear();
        store.setValue(QStringLiteral("Port"), board.portName());
        store.setValue(QStringLiteral("check.app/Kind"), QStringLiteral("file"));
        store.setValue(QStringLiteral("check.app/Path"), alive);
        // Run at the start, then only when asked.
        store.setValue(QStringLiteral("check.app/Interval_s"), 86400);
        // One failure within one run is enough for a verdict, so the single run at the start
        // already decides it.
        store.setValue(QStringLiteral("check.app/Failures"), 1);
        store.setValue(QStringLiteral("check.app/Runs"), 1);
        store.setValue(QStringLiteral("check.root/Kind"), QStringLiteral("disk"));
        store.setValue(QStringLiteral("check.root/Min_free_pct"), 0);
        store.sync();
    }
    // Built after the block above has closed, when the settings are already written out.
    MainWindow window(TestWindow::options(platform, TestWindow::shortTickMs));
    QTreeWidget *list = MainWindowAccess::form(window).checksView->list();
    QTabWidget *tabs = MainWindowAccess::form(window).tabWidget;
    QCOMPARE(tabs->tabText(tabs->indexOf(MainWindowAccess::form(window).checksView)),
             QStringLiteral("Checks"));

    // Looks the row up afresh at each call, so no item pointer has to outlive a wait during which
    // the list may change. Null means there is no such row yet, which lets the polling below start
    // before the list is filled.
    const auto row = [list](const QString &name) -> QTreeWidgetItem * {
        const QList<QTreeWidgetItem *> found = list->findItems(name, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    };
    // The null checks come first, and && stops at the first false, so text() is not called on a
    // missing row.
    QTRY_VERIFY_WITH_TIMEOUT(row(QStringLiteral("app")) && row(QStringLiteral("root")) &&
                                 row(QStringLiteral("app"))->text(ChecksView::Verdict) ==
                                     QLatin1String("fail"),
                             10000);
    QTreeWidgetItem *app = row(QStringLiteral("app"));
    QCOMPARE(app->text(ChecksView::Kind), QStringLiteral("file"));
    // No action was stored for this check, so the tab shows the one that applies by default. The
    // disk check below has none stored either and shows "report".
    QCOMPARE(app->text(ChecksView::Action), QStringLiteral("withhold"));
    QVERIFY2(app->text(ChecksView::Evidence).contains(QLatin1String("is missing")),
             qPrintable(app->text(ChecksView::Evidence)));
    QVERIFY(!app->text(ChecksView::Since).isEmpty());
    QCOMPARE(row(QStringLiteral("root"))->text(ChecksView::Action), QStringLiteral("report"));

    // The program touches its file; "Test once" runs the check one time and
    // shows what it saw, while the verdict stays the intervals' own.
    QFile touched(alive);
    // Opening for writing creates the file, and an empty one is enough for the check to pass.
    QVERIFY(touched.open(QIODevice::WriteOnly));
    touched.close();
    ChecksView *view = MainWindowAccess::form(window).checksView;
    QPushButton *test = view->testButton();
    // Without a selected row there is nothing to test, so the button waits for the selection made
    // next.
    QVERIFY(!test->isEnabled());
    list->setCurrentItem(row(QStringLiteral("app")));
    QVERIFY(test->isEnabled());
    test->click();
    QTRY_VERIFY_WITH_TIMEOUT(view->resultLabel()->text().startsWith(QLatin1String("app: pass")),
                             10000);
    QVERIFY2(view->resultLabel()->text().contains(QLatin1String("modified")),
             qPrintable(view->resultLabel()->text()));
    // The next regular run is a day away, at 86400 seconds, so a verdict that changed here could
    // come only from the manual run.
    QCOMPARE(row(QStringLiteral("app"))->text(ChecksView::Verdict), QStringLiteral("fail"));
    QVERIFY2(row(QStringLiteral("app"))
                 ->text(ChecksView::Evidence)
                 .contains(QLatin1String("is missing")),
             qPrintable(row(QStringLiteral("app"))->text(ChecksView::Evidence)));
}

namespace
{
// Counts the requests that equal "~U" as a whole. The cast is there because the size type of a
// list is wider than int in Qt 6.
int heartbeats(const PtyBoard &board)
{
    const QList<QByteArray> requests = board.requestBytes();
    return int(requests.count(QByteArrayLiteral("~U")));
}
} // namespace

// A check added in the tab is stored with everything else the store held,
// and runs at once: a withholding one that fails stops the heartbeats at the
// board; removed, the board is fed again and the store forgets it alone.
void TestChecksTab::addedInTheTabWithholdsUntilRemoved()
{
    PtyBoard board;
    QVERIFY(board.isValid());
    QTemporaryDir dir;
    {
        QSettings store(QStringLiteral("Brumholt"), QStringLiteral("Tarvelle Monitor"));
        store.clear();
        store.setValue(QStringLiteral("Port"), board.portName());
        // An arbitrary setting that has nothing to do with the checks. It is read back after
        // adding and again after removing, to show that both leave it alone.
        store.setValue(QStringLiteral("Time"), 7);
        store.setValue(QStringLiteral("Hold_off_min"), 0);
        store.setValue(QStringLiteral("check.root/Kind"), QStringLiteral("disk"));
        store.setValue(QStringLiteral("check.root/Min_free_pct"), 0);
        store.sync();
    }
    MainWindow window(TestWindow::options(platform, TestWindow::shortTickMs));
    ChecksView *view = MainWindowAccess::form(window).checksView;
    // Makes sure the board is being fed to begin with. Otherwise the zero counted later would
    // prove nothing.
    QTRY_VERIFY_WITH_TIMEOUT(heartbeats(board) >= 3, 10000);
    QVERIFY(view->addButton()->isEnabled());

    // The click returns while the dialog is still open, which is what lets the test fill it in
    // from here. A dialog run in a blocking loop would hold the test at this line.
    view->addButton()->click();
    CheckDialog *dialog = view->dialog();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    dialog->nameField()->setText(QStringLiteral("signage"));
    // Set before the fields, because Path exists for the kind chosen here and not for all of them.
    dialog->kindField()->setCurrentText(QStringLiteral("file"));
    // This file is never created, so the check fails for as long as it exists.
    dialog->field(QStringLiteral("Path"))->setText(dir.filePath(QStringLiteral("alive")));
    // As one failure in one run decides, the verdict comes with the first run and not after
    // several intervals.
    dialog->field(QStringLiteral("Failures"))->setText(QStringLiteral("1"));
    dialog->field(QStringLiteral("Runs"))->setText(QStringLiteral("1"));
    QVERIFY(dialog->okButton()->isEnabled());
    dialog->okButton()->click();

    {
        // Read straight after the click with no waiting, so the check must be stored by the time
        // the OK click returns.
        QSettings store(QStringLiteral("Brumholt"), QStringLiteral("Tarvelle Monitor"));
        QCOMPARE(store.value(QStringLiteral("check.signage/Kind")).toString(),
                 QStringLiteral("file"));
        QCOMPARE(store.value(QStringLiteral("check.signage/Path")).toString(),
                 dir.filePath(QStringLiteral("alive")));
        // The action was not touched in the dialog, yet it is written out explicitly.
        QCOMPARE(store.value(QStringLiteral("check.signage/Action")).toString(),
                 QStringLiteral("withhold"));
        QCOMPARE(store.value(QStringLiteral("Port")).toString(), board.portName());
        QCOMPARE(store.value(QStringLiteral("Time")).toInt(), 7);
        QCOMPARE(store.value(QStringLiteral("check.root/Kind")).toString(), QStringLiteral("disk"));
    }
    QTreeWidget *list = view->list();
    const auto row = [list](const QString &name) -> QTreeWidgetItem * {
        const QList<QTreeWidgetItem *> found = list->findItems(name, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    };
    QTRY_VERIFY_WITH_TIMEOUT(row(QStringLiteral("signage")) &&
                                 row(QStringLiteral("signage"))->text(ChecksView::Verdict) ==
                                     QLatin1String("fail"),
                             10000);
    // A tick or two may have been under way as the verdict came.
    QTest::qWait(500);
    // Forgets the heartbeats sent before the verdict and during the wait above. The order is
    // settle, clear, wait, count: clearing earlier could leave a late heartbeat in the count.
    board.clear();
    QTest::qWait(1500);
    QCOMPARE(heartbeats(board), 0);

    list->setCurrentItem(row(QStringLiteral("signage")));
    QVERIFY(view->removeButton()->isEnabled());
    view->removeButton()->click();
    // The count stood at zero before the removal, so three heartbeats now mean that feeding has
    // resumed.
    QTRY_VERIFY_WITH_TIMEOUT(heartbeats(board) >= 3, 10000);
    QVERIFY(!row(QStringLiteral("signage")));
    QSettings store(QStringLiteral("Brumholt"), QStringLiteral("Tarvelle Monitor"));
    // A key such as check.signage/Kind makes check.signage a group of the store, so the missing
    // group means that none of the check's keys remain.
    QVERIFY(!store.childGroups().contains(QStringLiteral("check.signage")));
    QCOMPARE(store.value(QStringLiteral("check.root/Kind")).toString(), QStringLiteral("disk"));
    QCOMPARE(store.value(QStringLiteral("Time")).toInt(), 7);
}

TARVELLE_TEST_MAIN(TestChecksTab)
#include "tst_checkstab.moc"
