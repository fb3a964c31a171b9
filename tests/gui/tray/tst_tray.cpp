/*
 * Checks how the window's visibility and the stored Hidden value follow tray clicks, minimising, a
 * restart and a language change, on a platform that merely claims to have a tray. Clicks are
 * played by emitting the icon's activated signal, so no tray host is needed. Each test sets
 * trayAvailable or stores a Hidden value before it builds its MainWindow, then reads the outcome
 * from the window and its own settings object.
 */
#include "fakeports.h"
#include "mainwindowaccess.h"
#include "testmain.h"
#include "testwindow.h"

#include <QAction>

namespace
{
const QString org = QStringLiteral("Brumholt");
const QString app = QStringLiteral("Tarvelle Monitor");
const QString hiddenKey = QStringLiteral("Hidden");

// Long enough for a 10 ms deferred hide to have run on a busy machine.
constexpr int settleMs = 300;

// Writes through a separate settings object of the same organisation and application, synced
// before the caller builds the window that is to find the value.
void storeHidden(const QVariant &value)
{
    QSettings settings(org, app);
    settings.setValue(hiddenKey, value);
    settings.sync();
}

// An invalid QVariant means that the key is absent, which the tests tell apart from a stored 0.
QVariant hiddenValue(MainWindow &w)
{
    return MainWindowAccess::settings(w)->value(hiddenKey);
}

// trayClickByReason checks the visibility right after this returns, so the window has to react
// within the emit, not from the event loop.
void click(MainWindow &w, QSystemTrayIcon::ActivationReason reason)
{
    emit MainWindowAccess::trayIcon(w)->activated(reason);
}
} // namespace

// Lets addColumn and QFETCH carry the reason as a column of test data.
Q_DECLARE_METATYPE(QSystemTrayIcon::ActivationReason)

class TestTray : public QObject
{
    Q_OBJECT

    TestPlatform platform;

private slots:
    void initTestCase();
    void init();

    void hiddenStart_data();
    void hiddenStart();
    void trayClickByReason_data();
    void trayClickByReason();
    void twoClicksShowAgainAndNextStartIsShown();
    void minimiseHidesToTray();
    void withoutTrayMinimiseKeepsWindow();
    void withoutTrayStoredHiddenIsShown();
    void languageChangeKeepsVisibility_data();
    void languageChangeKeepsVisibility();
};

void TestTray::initTestCase()
{
    // The scan sees no ports, so the machine's own are never opened.
    platform.ports = ([] { return QVector<SerialPortEntry>(); });
}

// Runs before each data row too, so a value stored by one row cannot decide the start of the next,
// and the tests without a tray need not set trayAvailable back.
void TestTray::init()
{
    QSettings settings(org, app);
    settings.clear();
    settings.sync();
    // Offscreen has no tray; these tests play a desktop that has one.
    platform.trayAvailable = true;
}

void TestTray::hiddenStart_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("hides");
    QTest::newRow("one") << QVariant(1) << true;
    QTest::newRow("text true") << QVariant(QStringLiteral("true")) << true;
    // A number other than the 1 that the window itself stores hides it as well.
    QTest::newRow("two") << QVariant(2) << true;
    QTest::newRow("zero") << QVariant(0) << false;
    QTest::newRow("text false") << QVariant(QStringLiteral("false")) << false;
    // The invalid value makes hiddenStart store nothing, as on a first start.
    QTest::newRow("absent") << QVariant() << false;
}

void TestTray::hiddenStart()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, hides);
    if (stored.isValid())
        storeHidden(stored);

    MainWindow w(TestWindow::options(platform));
    QVERIFY(MainWindowAccess::trayIcon(w)->isVisible());
    w.show();
    // The hide waits for the event loop: the window is shown first.
    QVERIFY(w.isVisible());
    if (hides) {
        QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), 2000);
    } else {
        // Nothing signals that a hide did not happen, so this waits past the time one would take.
        QTest::qWait(settleMs);
        QVERIFY(w.isVisible());
    }
    QVERIFY(MainWindowAccess::trayIcon(w)->isVisible());
    // Starting leaves the value as it was: a stored 2 is not turned into 1, and an absent key
    // stays absent.
    QCOMPARE(hiddenValue(w), stored);
}

void TestTray::trayClickByReason_data()
{
    QTest::addColumn<QSystemTrayIcon::ActivationReason>("reason");
    QTest::addColumn<bool>("toggles");
    QTest::newRow("single click") << QSystemTrayIcon::Trigger << true;
    QTest::newRow("double click") << QSystemTrayIcon::DoubleClick << false;
    QTest::newRow("middle click") << QSystemTrayIcon::MiddleClick << false;
    QTest::newRow("context") << QSystemTrayIcon::Context << false;
    QTest::newRow("unknown") << QSystemTrayIcon::Unknown << false;
}

void TestTray::trayClickByReason()
{
    QFETCH(QSystemTrayIcon::ActivationReason, reason);
    QFETCH(bool, toggles);
    MainWindow w(TestWindow::options(platform));
    w.show();

    click(w, reason);
    QCOMPARE(w.isVisible(), !toggles);
    // init cleared the settings, so a reason that does not toggle must leave the key absent; a
    // written 0 would fail here.
    QCOMPARE(hiddenValue(w), toggles ? QVariant(1) : QVariant());
    // A second look catches a change that comes late, from the event loop.
    QTest::qWait(settleMs);
    QCOMPARE(w.isVisible(), !toggles);
}

void TestTray::twoClicksShowAgainAndNextStartIsShown()
{
    {
        // The inner scope destroys this window before the next one is built, so the second start
        // has just the stored 0 to go by.
        MainWindow w(TestWindow::options(platform));
        w.show();
        click(w, QSystemTrayIcon::Trigger);
        QVERIFY(!w.isVisible());
        click(w, QSystemTrayIcon::Trigger);
        QVERIFY(w.isVisible());
        QVERIFY(!w.isMinimized());
        QCOMPARE(hiddenValue(w), QVariant(0));
    }
    MainWindow next(TestWindow::options(platform));
    next.show();
    QTest::qWait(settleMs);
    QVERIFY(next.isVisible());
}

void TestTray::minimiseHidesToTray()
{
    MainWindow w(TestWindow::options(platform));
    w.show();
    w.showMinimized();
    // Stored at once; the hide itself follows a moment later.
    QCOMPARE(hiddenValue(w), QVariant(1));
    QVERIFY(w.isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), 2000);
    // The window is still minimised while hidden, so the click that brings it back has to undo
    // both states.
    QVERIFY(w.isMinimized());

    click(w, QSystemTrayIcon::Trigger);
    QVERIFY(w.isVisible());
    QVERIFY(!w.isMinimized());
    QCOMPARE(hiddenValue(w), QVariant(0));
}

// Without a tray a hidden window could not be brought back.
void TestTray::withoutTrayMinimiseKeepsWindow()
{
    platform.trayAvailable = false;
    MainWindow w(TestWindow::options(platform));
    w.show();
    w.showMinimized();
    QTest::qWait(settleMs);
    QVERIFY(w.isVisible());
    QVERIFY(w.isMinimized());
    // A 1 stored here would hide the window at a later start that does have a tray.
    QVERIFY(!MainWindowAccess::settings(w)->contains(hiddenKey));
}

void TestTray::withoutTrayStoredHiddenIsShown()
{
    platform.trayAvailable = false;
    storeHidden(1);
    MainWindow w(TestWindow::options(platform));
    w.show();
    QTest::qWait(settleMs);
    QVERIFY(w.isVisible());
    // Showing the window for want of a tray does not overwrite the stored choice, so a start with
    // a tray can follow it again.
    QCOMPARE(hiddenValue(w), QVariant(1));
}

void TestTray::languageChangeKeepsVisibility_data()
{
    QTest::addColumn<bool>("hiddenFirst");
    QTest::newRow("shown") << false;
    QTest::newRow("hidden to the tray") << true;
}

void TestTray::languageChangeKeepsVisibility()
{
    QFETCH(bool, hiddenFirst);
    MainWindow w(TestWindow::options(platform));
    w.show();
    if (hiddenFirst)
        click(w, QSystemTrayIcon::Trigger);
    // Differs by row: absent for the window left shown, 1 for the one hidden by the click.
    const QVariant hiddenBefore = hiddenValue(w);
    // With both texts spoilt first, the comparisons below pass only if the event really set them
    // anew.
    w.setWindowTitle(QStringLiteral("stale"));
    MainWindowAccess::form(w).actionAutostart->setText(QStringLiteral("stale"));

    QEvent languageChange(QEvent::LanguageChange);
    // sendEvent returns after the window has handled the event, so the texts can be compared
    // without a wait.
    QCoreApplication::sendEvent(&w, &languageChange);

    QCOMPARE(w.windowTitle(), QStringLiteral("Tarvelle Monitor"));
    QCOMPARE(MainWindowAccess::form(w).actionAutostart->text(), QStringLiteral("Autostart"));
    QTest::qWait(settleMs);
    QCOMPARE(w.isVisible(), !hiddenFirst);
    QCOMPARE(hiddenValue(w), hiddenBefore);
}

TARVELLE_TEST_MAIN(TestTray)
#include "tst_tray.moc"
