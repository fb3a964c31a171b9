// The window in a language 40 % longer than English, with accents, at its
// default size: every text a user needs stays whole, or, in the state line,
// shows its opening and offers the whole in its tool tip.

#include "gui/statusline.h"
#include "gui/statusview.h"
#include "mainwindowaccess.h"
#include "pseudotranslator.h"
#include "testmain.h"
#include "testwindow.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>

class TestPseudoLocale : public QObject
{
    Q_OBJECT

    TestPlatform platform;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void textsFitTheDefaultSize();

private:
    PseudoTranslator *translator = nullptr;
};

void TestPseudoLocale::initTestCase()
{
    translator = new PseudoTranslator(this);
    QVERIFY(QCoreApplication::installTranslator(translator));
    // The translator is in use: a text of the window's comes out changed.
    QCOMPARE(QCoreApplication::translate("MainWindow", "Scan"), QStringLiteral("Šçáñ··"));
}

void TestPseudoLocale::cleanupTestCase()
{
    QCoreApplication::removeTranslator(translator);
}

void TestPseudoLocale::textsFitTheDefaultSize()
{
    // The size the window has in English is the one it keeps.
    QCoreApplication::removeTranslator(translator);
    QSize english;
    {
        MainWindow w(TestWindow::options(platform));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        english = w.size();
    }
    QCoreApplication::installTranslator(translator);
    MainWindow w(TestWindow::options(platform));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::qWait(100);
    QCOMPARE(w.size(), english);

    // Buttons, check boxes and labels: as wide as their text needs.
    const auto buttons = w.findChildren<QAbstractButton *>();
    for (const QAbstractButton *button : buttons) {
        if (!button->isVisibleTo(&w) || button->text().isEmpty())
            continue;
        QVERIFY2(button->width() >= button->sizeHint().width(),
                 qPrintable(QStringLiteral("%1: %2 of %3 px")
                                .arg(button->text())
                                .arg(button->width())
                                .arg(button->sizeHint().width())));
    }
    const auto labels = w.findChildren<QLabel *>();
    for (const QLabel *label : labels) {
        if (!label->isVisibleTo(&w) || label->text().isEmpty() ||
            qobject_cast<const StatusLine *>(label) || label->wordWrap())
            continue;
        QVERIFY2(label->width() >= label->minimumSizeHint().width(),
                 qPrintable(QStringLiteral("%1: %2 of %3 px")
                                .arg(label->text())
                                .arg(label->width())
                                .arg(label->minimumSizeHint().width())));
    }

    // The menu bar shows every menu's title, none pushed into an overflow.
    QMenuBar *bar = w.menuBar();
    const auto menus = bar->actions();
    for (QAction *menu : menus) {
        const QRect place = bar->actionGeometry(menu);
        QVERIFY2(!place.isEmpty() && bar->rect().contains(place), qPrintable(menu->text()));
    }

    // The tabs' titles whole.
    const auto tabBars = w.findChildren<QTabBar *>();
    for (const QTabBar *tabs : tabBars) {
        for (int i = 0; i < tabs->count(); ++i)
            QVERIFY2(tabs->tabRect(i).width() >=
                         tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)),
                     qPrintable(tabs->tabText(i)));
    }

    // The state line: its opening, what the state is, in sight; the whole
    // in its tool tip where it is cut.
    StatusLine *line = MainWindowAccess::statusView(w)->statusLine();
    const QString full = line->fullText();
    QVERIFY(!full.isEmpty());
    QVERIFY2(full.contains(QChar(0x00b7)), qPrintable(full));
    const QString opening = full.section(QLatin1Char(' '), 0, 1);
    QVERIFY2(line->text().startsWith(opening), qPrintable(line->text()));
    if (line->isElided())
        QVERIFY(line->toolTip().contains(full));

    // The tray's tool tip: the state whole, and within the 127 characters
    // Windows shows of it.
    const QString tip = MainWindowAccess::trayIcon(w)->toolTip();
    QVERIFY2(tip.contains(opening, Qt::CaseInsensitive), qPrintable(tip));
    QVERIFY2(tip.size() <= 127, qPrintable(tip));
}

TARVELLE_TEST_MAIN(TestPseudoLocale)
#include "tst_pseudolocale.moc"
