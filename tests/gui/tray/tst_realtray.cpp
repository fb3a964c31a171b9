/*
 * Drives a MainWindow whose icon sits in a real tray host and checks that a left click toggles the
 * window and stores the new state under Hidden, while right and middle clicks change neither.
 * initTestCase skips the run off the xcb platform and sets an empty port list, which the window
 * takes over through TestWindow::options. The scenario waits for the tray, the exposed window and
 * the icon's geometry in that order, then clicks on the widget that embeddedIcon finds or, without
 * one, emits the icon's activated signal.
 */
#include "fakeports.h"
#include "mainwindowaccess.h"
#include "testmain.h"
#include "testwindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace
{
// Puts both rectangles in the failure message, since a failed containment check alone would not
// tell which of them is off.
QString describe(const QRect &icon, const QRect &tray)
{
    return QStringLiteral("icon at %1,%2 %3x%4, tray at %5,%6 %7x%8")
        .arg(icon.x())
        .arg(icon.y())
        .arg(icon.width())
        .arg(icon.height())
        .arg(tray.x())
        .arg(tray.y())
        .arg(tray.width())
        .arg(tray.height());
}
} // namespace

// Runs against a real tray host (see run-with-tray.sh), with the system's
// own answer to whether there is a tray.
class TestRealTray : public QObject
{
    Q_OBJECT

    TestPlatform platform;

private slots:
    void initTestCase();
    void iconSitsInTrayAndClicksToggleWindow();

private:
    // The widget the tray host embeds, when Qt draws the icon itself (XEmbed).
    static QWidget *embeddedIcon();
};

void TestRealTray::initTestCase()
{
    // A skip in initTestCase skips the test functions of the whole class.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server with a tray host: run through run-with-tray.sh");
    platform.ports = ([] { return QVector<SerialPortEntry>(); });
}

QWidget *TestRealTray::embeddedIcon()
{
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets) {
        // Matched by name because the class is private to Qt, with no public header to cast to.
        if (qstrcmp(widget->metaObject()->className(), "QSystemTrayIconSys") == 0)
            return widget;
    }
    return nullptr;
}

void TestRealTray::iconSitsInTrayAndClicksToggleWindow()
{
    QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 10000);

    MainWindow w(TestWindow::options(platform));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w, 10000));
    QSystemTrayIcon *icon = MainWindowAccess::trayIcon(w);
    QVERIFY(icon->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(icon->geometry().isValid(), 10000);
    // Inside the tray host's panel when the wrapper could tell where it is.
    const QStringList area = qEnvironmentVariable("TRAY_HOST_AREA").split(QLatin1Char(' '));
    // The variable holds x, y, width and height: "0 0 800 24" gives a strip 800 wide and 24 high
    // at the origin. Unset, it splits into one empty string, so the size is 1 and the whole
    // primary screen serves as the tray.
    const QRect tray = area.size() == 4 ? QRect(area.at(0).toInt(), area.at(1).toInt(),
                                                area.at(2).toInt(), area.at(3).toInt())
                                        : QGuiApplication::primaryScreen()->geometry();
    QVERIFY(tray.isValid());
    QTRY_VERIFY2_WITH_TIMEOUT(tray.contains(icon->geometry()),
                              qPrintable(describe(icon->geometry(), tray)), 10000);

    // Clicks on the embedded icon go through Qt's own tray widget, which
    // turns the button into the activation reason; signals otherwise.
    QWidget *embedded = embeddedIcon();
    const auto clickIcon = [&](Qt::MouseButton button) {
        if (embedded) {
            QTest::mouseClick(embedded, button);
        } else {
            emit icon->activated(button == Qt::LeftButton     ? QSystemTrayIcon::Trigger
                                 : button == Qt::MiddleButton ? QSystemTrayIcon::MiddleClick
                                                              : QSystemTrayIcon::Context);
        }
    };
    if (!embedded)
        qInfo("tray icon widget not found; activating through the signal");

    QSettings *settings = MainWindowAccess::settings(w);
    // These clicks come before the first left click, which creates the Hidden key; after it, the
    // key's absence could no longer show that they stored nothing.
    clickIcon(Qt::RightButton);
    clickIcon(Qt::MiddleButton);
    QTest::qWait(200);
    QVERIFY(w.isVisible());
    QVERIFY(!settings->contains(QStringLiteral("Hidden")));

    clickIcon(Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), 5000);
    QCOMPARE(settings->value(QStringLiteral("Hidden")), QVariant(1));
    QVERIFY(icon->isVisible());

    clickIcon(Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(w.isVisible(), 5000);
    QCOMPARE(settings->value(QStringLiteral("Hidden")), QVariant(0));
}

TARVELLE_TEST_MAIN(TestRealTray)
#include "tst_realtray.moc"
