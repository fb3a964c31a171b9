#include "gui/checksview.h"
#include "gui/mainwindowform.h"
#include "mainwindowaccess.h"
#include "ptyboard.h"
#include "testmain.h"
#include "testwindow.h"

#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTreeWidget>

#include <memory>

// The Checks tab of a window that feeds the board itself: every check of
// the settings with its verdict and evidence, ping mode's hosts as "ping",
// and the rows following the checks' runs.
class TestChecksTab : public QObject
{
    Q_OBJECT

    TestPlatform platform;

private slots:
    void listsEveryCheckWithItsVerdict();
};

void TestChecksTab::listsEveryCheckWithItsVerdict()
{
    PtyBoard board;
    QVERIFY(board.isValid());
    QTemporaryDir dir;
    const QString alive = dir.filePath(QStringLiteral("alive"));
    {
        QSettings store(QStringLiteral("Brumholt"), QStringLiteral("Tarvelle Monitor"));
        store.clear();
        store.setValue(QStringLiteral("Port"), board.portName());
        store.setValue(QStringLiteral("check.app/Kind"), QStringLiteral("file"));
        store.setValue(QStringLiteral("check.app/Path"), alive);
        // Run at the start, then only when asked.
        store.setValue(QStringLiteral("check.app/Interval_s"), 86400);
        store.setValue(QStringLiteral("check.app/Failures"), 1);
        store.setValue(QStringLiteral("check.app/Runs"), 1);
        store.setValue(QStringLiteral("check.root/Kind"), QStringLiteral("disk"));
        store.setValue(QStringLiteral("check.root/Min_free_pct"), 0);
        store.sync();
    }
    MainWindow window(TestWindow::options(platform, TestWindow::shortTickMs));
    QTreeWidget *list = MainWindowAccess::form(window).checksView->list();
    QTabWidget *tabs = MainWindowAccess::form(window).tabWidget;
    QCOMPARE(tabs->tabText(tabs->indexOf(MainWindowAccess::form(window).checksView)),
             QStringLiteral("Checks"));

    const auto row = [list](const QString &name) -> QTreeWidgetItem * {
        const QList<QTreeWidgetItem *> found = list->findItems(name, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    };
    QTRY_VERIFY_WITH_TIMEOUT(row(QStringLiteral("app")) && row(QStringLiteral("root")) &&
                                 row(QStringLiteral("app"))->text(ChecksView::Verdict) ==
                                     QLatin1String("fail"),
                             10000);
    QTreeWidgetItem *app = row(QStringLiteral("app"));
    QCOMPARE(app->text(ChecksView::Kind), QStringLiteral("file"));
    QCOMPARE(app->text(ChecksView::Action), QStringLiteral("withhold"));
    QVERIFY2(app->text(ChecksView::Evidence).contains(QLatin1String("is missing")),
             qPrintable(app->text(ChecksView::Evidence)));
    QVERIFY(!app->text(ChecksView::Since).isEmpty());
    QCOMPARE(row(QStringLiteral("root"))->text(ChecksView::Action), QStringLiteral("report"));

    // The program touches its file; "Test once" runs the check now, and the
    // row follows.
    QFile touched(alive);
    QVERIFY(touched.open(QIODevice::WriteOnly));
    touched.close();
    QPushButton *test = MainWindowAccess::form(window).checksView->testButton();
    QVERIFY(!test->isEnabled());
    list->setCurrentItem(row(QStringLiteral("app")));
    QVERIFY(test->isEnabled());
    test->click();
    QTRY_COMPARE_WITH_TIMEOUT(row(QStringLiteral("app"))->text(ChecksView::Verdict),
                              QStringLiteral("pass"), 10000);
    QVERIFY2(
        row(QStringLiteral("app"))->text(ChecksView::Evidence).contains(QLatin1String("modified")),
        qPrintable(row(QStringLiteral("app"))->text(ChecksView::Evidence)));
}

TARVELLE_TEST_MAIN(TestChecksTab)
#include "tst_checkstab.moc"
