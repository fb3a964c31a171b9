#include "core/journal/eventjournal.h"
#include "fakeports.h"
#include "mainwindowaccess.h"
#include "ptyboard.h"
#include "testmain.h"
#include "testwindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>

#include <functional>
#include <memory>

namespace
{
void storeSettings(const QVariantMap &values)
{
    QSettings store(QStringLiteral("Brumholt"), QStringLiteral("Tarvelle Monitor"));
    store.clear();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        store.setValue(it.key(), it.value());
    store.sync();
}

// Answers the next modal box with the given button, remembering the box.
struct BoxAnswer {
    QMessageBox::StandardButton button;
    QString text;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    bool asked = false;

    explicit BoxAnswer(QMessageBox::StandardButton answer) : button(answer)
    {
        QObject::connect(&poll, &QTimer::timeout, &poll, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || asked)
                return;
            asked = true;
            text = box->text();
            defaultButton = box->standardButton(box->defaultButton());
            box->button(button)->click();
        });
        poll.start(10);
    }
    QTimer poll;
};
} // namespace

class TestWindowLifecycle : public QObject
{
    Q_OBJECT

    TestPlatform platform;

private slots:
    void init();
    void cleanup();
    void destroyedWhileShownWithFocusIn_data();
    void destroyedWhileShownWithFocusIn();
    void closeHidesToTheTray();
    void closeWithoutTrayAsks();
    void shownWhenTheTrayGoes();
    void pendingReleaseReachesTheBoardAtTheEnd();
    // Last: a confirmed quit asks the application to quit, which later event
    // loops of this process would still honour.
    void quitAsksFirst_data();
    void quitAsksFirst();

private:
    std::unique_ptr<PtyBoard> board;
};

void TestWindowLifecycle::init()
{
    board = std::make_unique<PtyBoard>();
    QVERIFY(board->isValid());
    platform.ports = ([] { return QVector<SerialPortEntry>(); });
    platform.trayAvailable = true;
    storeSettings({{QStringLiteral("Port"), board->portName()},
                   {QStringLiteral("Ping_mode"), true},
                   {QStringLiteral("Ping_mode_Addr"), QStringLiteral("127.0.0.1")}});
}

void TestWindowLifecycle::cleanup()
{
    platform.trayAvailable = std::nullopt;
    board.reset();
}

void TestWindowLifecycle::destroyedWhileShownWithFocusIn_data()
{
    QTest::addColumn<QString>("input");
    QTest::newRow("ping address") << "lineEdit";
    QTest::newRow("port list") << "comboBox";
    QTest::newRow("period") << "horizontalSlider";
    QTest::newRow("reply wait") << "horizontalSlider_2";
}

// Tearing the widgets down moves the focus, and the focus-out of the address
// field emits editingFinished: no slot may then run on the half-destroyed
// window (this crashed at any quit with the window shown).
void TestWindowLifecycle::destroyedWhileShownWithFocusIn()
{
    QFETCH(QString, input);
    auto w = std::make_unique<MainWindow>(TestWindow::options(platform));
    MainWindowForm &form = MainWindowAccess::form(*w);
    form.tabWidget->setCurrentWidget(form.tab_2);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->activateWindow();
    auto *widget = w->findChild<QWidget *>(input);
    QVERIFY(widget);
    widget->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(widget->hasFocus() || !QApplication::focusWidget());
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        edit->setText(QStringLiteral("127.0.0.1"));
    w.reset();
    QVERIFY(true); // reached without a crash
}

// The window manager's close button must not stop the heartbeats.
void TestWindowLifecycle::closeHidesToTheTray()
{
    MainWindow w(TestWindow::options(platform));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(!w.close());
    QVERIFY(!w.isVisible());
    QVERIFY(MainWindowAccess::heartbeatTimer(w)->isActive());
    QCOMPARE(MainWindowAccess::settings(w)->value(QStringLiteral("Hidden")).toInt(), 1);
}

void TestWindowLifecycle::quitAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("quits");
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << false;
    QTest::newRow("quit") << int(QMessageBox::Ok) << true;
}

// The Quit entry names the consequence, defaults to Cancel, and only a
// confirmed quit stops the heartbeat and ends the run in the journal.
void TestWindowLifecycle::quitAsksFirst()
{
    QFETCH(int, answer);
    QFETCH(bool, quits);
    MainWindow w(TestWindow::options(platform));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    BoxAnswer user{QMessageBox::StandardButton(answer)};
    MainWindowAccess::form(w).actionQuit->trigger();

    QVERIFY(user.asked);
    QCOMPARE(user.defaultButton, QMessageBox::Cancel);
    QCOMPARE(user.text, QStringLiteral("Quit Tarvelle Monitor? Heartbeats stop, and the board "
                                       "resets this computer within 5 min."));
    QCOMPARE(MainWindowAccess::heartbeatTimer(w)->isActive(), !quits);
    const QStringList journal = w.monitor()->journal()->lastLines(1);
    QCOMPARE(journal.value(0).contains(QStringLiteral("Stopped in order")), quits);
}

// Without a tray there is nowhere to hide: a close asks as Quit does.
void TestWindowLifecycle::closeWithoutTrayAsks()
{
    platform.trayAvailable = false;
    MainWindow w(TestWindow::options(platform));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    BoxAnswer user(QMessageBox::Cancel);
    QVERIFY(!w.close());
    QVERIFY(user.asked);
    QVERIFY(w.isVisible());
    QVERIFY(MainWindowAccess::heartbeatTimer(w)->isActive());
}

// A window hidden in a tray that disappears would be lost for good.
void TestWindowLifecycle::shownWhenTheTrayGoes()
{
    MainWindow w(TestWindow::options(platform));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.hide();
    platform.trayAvailable = false;
    QTRY_VERIFY_WITH_TIMEOUT(w.isVisible(), 10000);
}

// The orderly end one second into a power pulse: the release goes out at
// once, before the worker stops, instead of leaving the line set.
void TestWindowLifecycle::pendingReleaseReachesTheBoardAtTheEnd()
{
    auto w = std::make_unique<MainWindow>(TestWindow::options(platform));
    MainWindowAccess::heartbeatTimer(*w)->stop();
    QTRY_VERIFY_WITH_TIMEOUT(!board->requestBytes().isEmpty(), 5000);
    QTest::qWait(200);
    board->clear();
    w->power_ch3();
    QTRY_COMPARE_WITH_TIMEOUT(board->requestBytes(), QList<QByteArray>{"~S3"}, 5000);
    QTest::qWait(1000);

    w->monitor()->shutDown();
    w.reset(); // waits for the worker, bounded
    QTRY_COMPARE_WITH_TIMEOUT(board->requestBytes(), (QList<QByteArray>{"~S3", "~R3"}), 2000);
}

TARVELLE_TEST_MAIN(TestWindowLifecycle)
#include "tst_windowlifecycle.moc"
