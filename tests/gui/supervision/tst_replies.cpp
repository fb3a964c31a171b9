#include "supervision.h"
#include "testmain.h"
#include "workerrecorder.h"

#include <QAction>
#include <QRegularExpression>
#include <QStatusBar>

using namespace Supervision;

namespace
{
const QString version = QStringLiteral("TRV-FW 1.04 2024"); // 16 characters
const QString versionText = QStringLiteral("Device fw version: ") + version;
} // namespace

class TestReplies : public QObject
{
    Q_OBJECT

    TestPlatform platform;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void replyScan_data();
    void replyScan();
    void oneFirmwareBoxAtATime();
    void indicatorLightsFor300ms();
    void laterAckDoesNotExtendTheLight();
    void statusBarShowsEachErrorFor500ms();
    void boxesLeaveTheProgramRunningWhileHidden_data();
    void boxesLeaveTheProgramRunningWhileHidden();

private:
    std::unique_ptr<PtyBoard> board;
    std::unique_ptr<MainWindow> w;
};

void TestReplies::initTestCase()
{
    board = std::make_unique<PtyBoard>();
    QVERIFY(board->isValid());
    // Answers that the scan passes over, so that only what a test feeds in
    // lights the indicator; the version only when asked for it.
    board->setReply([](const QByteArray &request) {
        return request == "~I" ? QByteArrayLiteral("~I") + version.toLatin1()
                               : QByteArrayLiteral("--");
    });
    platform.ports = ([this] { return FakePorts::usb({board->portName()}); });
}

void TestReplies::cleanupTestCase()
{
    platform.ports = {};
}

void TestReplies::init()
{
    // The scan finds the board; its heartbeat is stopped at once: no ticks,
    // no acknowledgements but the test's own.
    resetSettings();
    board->clear();
    w = std::make_unique<MainWindow>(TestWindow::options(platform));
    MainWindowAccess::heartbeatTimer(*w)->stop();
    SerialThread &worker = MainWindowAccess::worker(*w);
    // Recorded on the test thread: a spy on the worker is written from its thread.
    const WorkerRecorder record(worker);
    const QStringList &replies = record.responses;
    const QStringList &failures = record.timeouts;
    QCOMPARE(flush(*w, *board), QByteArrayList({"~W5", "~W5"}));
    QTRY_COMPARE_WITH_TIMEOUT(replies.count() + failures.count(), 3, 3000);
    QCoreApplication::processEvents();
}

void TestReplies::cleanup()
{
    w.reset();
}

void TestReplies::replyScan_data()
{
    QTest::addColumn<QStringList>("replies");
    QTest::addColumn<bool>("lit");
    QTest::addColumn<QString>("box");

    const QString noBox;
    QTest::newRow("ack") << QStringList{"~A"} << true << noBox;
    QTest::newRow("ack among noise") << QStringList{"xy~Az"} << true << noBox;
    QTest::newRow("several acks") << QStringList{"~A~A~A"} << true << noBox;
    QTest::newRow("A alone") << QStringList{"A"} << false << noBox;
    QTest::newRow("lower-case a") << QStringList{"~a"} << false << noBox;
    QTest::newRow("tilde alone") << QStringList{"~"} << false << noBox;
    QTest::newRow("tilde, then A in the next reply") << QStringList{"~", "A"} << true << noBox;
    QTest::newRow("second tilde is the command") << QStringList{"~~A"} << false << noBox;
    QTest::newRow("tilde, then tilde A in the next reply")
        << QStringList{"~", "~A"} << false << noBox;
    QTest::newRow("version, 16 characters") << QStringList{"~I" + version} << false << versionText;
    QTest::newRow("version characters are not scanned")
        << QStringList{"~Iab~Acdefghijklmn"} << false
        << QStringLiteral("Device fw version: ab~Acdefghijklmn");
    QTest::newRow("version, 20 characters: the last 4 are scanned")
        << QStringList{"~I" + version + "~Axy"} << true << versionText;
    QTest::newRow("version, 15 characters: no box, all scanned")
        << QStringList{"~I0123456789~A123"} << true << noBox;
    QTest::newRow("lower-case i") << QStringList{"~i" + version} << false << noBox;
    QTest::newRow("tilde, then version in the next reply")
        << QStringList{"~", "I" + version} << false << versionText;
}

void TestReplies::replyScan()
{
    QFETCH(QStringList, replies);
    QFETCH(bool, lit);
    QFETCH(QString, box);

    QVERIFY(ledIsOff(*w));
    BoxCloser closer;
    for (const QString &reply : replies)
        w->ser_read(reply);
    QVERIFY2(ledIsOn(*w) == lit, qPrintable(ledColour(*w).name()));
    if (box.isEmpty()) {
        QTest::qWait(100);
        QCOMPARE(closer.seen.size(), 0);
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(closer.seen.size(), 1, 2000);
    const SeenBox &seen = closer.seen.at(0);
    QCOMPARE(seen.text, box);
    QCOMPARE(seen.title, QStringLiteral("About"));
    QCOMPARE(seen.icon, QMessageBox::Information);
    QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(!seen.hasDefaultButton);
    QVERIFY(!seen.hasParent);
}

void TestReplies::indicatorLightsFor300ms()
{
    QVERIFY2(ledIsOff(*w), qPrintable(ledColour(*w).name())); // drawn off at construction
    QElapsedTimer clock;
    clock.start();
    w->ser_read(QStringLiteral("~A"));
    QVERIFY2(ledIsOn(*w), qPrintable(ledColour(*w).name()));
    QVERIFY(QTest::qWaitFor([&] { return ledIsOff(*w); }, 2000));
    const qint64 offAt = clock.elapsed();
    QVERIFY2(offAt >= 290 && offAt <= 400,
             qPrintable(QStringLiteral("off after %1 ms").arg(offAt)));
}

// Each ack has a timer of its own: the first one to fire turns the light off.
void TestReplies::laterAckDoesNotExtendTheLight()
{
    QElapsedTimer clock;
    qint64 secondAt = -1;
    bool onAtSecond = false;
    clock.start();
    w->ser_read(QStringLiteral("~A"));
    // A timer shorter than the light's, so it runs first however late both are.
    QTimer::singleShot(200, w.get(), [&] {
        secondAt = clock.elapsed();
        onAtSecond = ledIsOn(*w);
        w->ser_read(QStringLiteral("~A"));
    });
    QVERIFY(QTest::qWaitFor([&] { return secondAt >= 0 && ledIsOff(*w); }, 2000));
    const qint64 offAt = clock.elapsed();
    QVERIFY(onAtSecond);
    QVERIFY2(
        offAt >= 290 && offAt < secondAt + 280,
        qPrintable(QStringLiteral("second ack at %1 ms, off at %2 ms").arg(secondAt).arg(offAt)));
    // The second ack's timer fires later and leaves it off.
    QTest::qWait(int(qMax<qint64>(0, secondAt + 400 - clock.elapsed())));
    QVERIFY(ledIsOff(*w));
}

void TestReplies::statusBarShowsEachErrorFor500ms()
{
    QStatusBar *statusBar = MainWindowAccess::form(*w).statusBar;
    QElapsedTimer clock;
    qint64 secondAt = -1;
    clock.start();
    w->ser_error(QStringLiteral("Can't open /dev/pts/none, error code 2"));
    QCOMPARE(statusBar->currentMessage(), QStringLiteral("Can't open /dev/pts/none, error code 2"));
    QTimer::singleShot(300, w.get(), [&] {
        secondAt = clock.elapsed();
        w->ser_error(QStringLiteral("Wait read response timeout 12:00:00"));
    });
    QTRY_VERIFY_WITH_TIMEOUT(secondAt >= 0, 2000);
    QCOMPARE(statusBar->currentMessage(), QStringLiteral("Wait read response timeout 12:00:00"));
    QVERIFY(QTest::qWaitFor([&] { return statusBar->currentMessage().isEmpty(); }, 3000));
    const qint64 goneAfter = clock.elapsed() - secondAt;
    QVERIFY2(goneAfter >= 470 && goneAfter <= 700,
             qPrintable(QStringLiteral("gone %1 ms after the last").arg(goneAfter)));
}

void TestReplies::boxesLeaveTheProgramRunningWhileHidden_data()
{
    QTest::addColumn<bool>("firmware");
    QTest::addColumn<BoxCloser::Way>("way");

    QTest::newRow("About, OK") << false << BoxCloser::Way::OkButton;
    QTest::newRow("About, window closed") << false << BoxCloser::Way::CloseWindow;
    QTest::newRow("firmware, OK") << true << BoxCloser::Way::OkButton;
    QTest::newRow("firmware, window closed") << true << BoxCloser::Way::CloseWindow;
}

// In the tray the box is the only window shown; closing it must not count as
// closing the program's last window, or the heartbeats would end with it.
// A device that repeats the version form opens one box, whose text follows
// the latest version, not one box on top of another.
void TestReplies::oneFirmwareBoxAtATime()
{
    for (const char *version : {"TVB-virtual-1.00", "TVB-virtual-1.01", "TVB-virtual-1.02"})
        w->ser_read(QStringLiteral("~I") + QLatin1String(version));
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget(), 2000);
    int boxes = 0;
    QMessageBox *shown = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible()) {
            ++boxes;
            shown = box;
        }
    }
    QCOMPARE(boxes, 1);
    QCOMPARE(shown->text(), QStringLiteral("Device fw version: TVB-virtual-1.02"));
    shown->button(QMessageBox::Ok)->click();

    // Once closed, the next version opens a box again.
    BoxCloser closer;
    w->ser_read(QStringLiteral("~ITVB-virtual-1.03"));
    QTRY_COMPARE_WITH_TIMEOUT(closer.seen.size(), 1, 2000);
}

void TestReplies::boxesLeaveTheProgramRunningWhileHidden()
{
    QFETCH(bool, firmware);
    QFETCH(BoxCloser::Way, way);

    QVERIFY(QGuiApplication::quitOnLastWindowClosed());
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->hide();
    QSignalSpy lastWindowClosed(qApp, &QGuiApplication::lastWindowClosed);
    BoxCloser closer(way);
    MainWindowForm &form = MainWindowAccess::form(*w);

    // Qt ends a program on its last window only from inside the main event
    // loop, so the scene plays there, as in the running program. The loop
    // ends with stillRunning when the program outlives the box by 200 ms.
    constexpr int stillRunning = 7;
    QTimer::singleShot(0, w.get(), [&] {
        if (firmware)
            form.actionAbout->trigger(); // the version comes as the board's reply
        else
            form.actionAbout_2->trigger();
    });
    QElapsedTimer sinceClosed;
    QTimer watch;
    connect(&watch, &QTimer::timeout, &watch, [&] {
        if (closer.seen.isEmpty() || QApplication::activeModalWidget())
            return;
        if (!sinceClosed.isValid())
            sinceClosed.start();
        else if (sinceClosed.elapsed() >= 200)
            QCoreApplication::exit(stillRunning);
    });
    watch.start(20);
    QTimer::singleShot(10000, &watch, [] { QCoreApplication::exit(-1); });
    const int outcome = QApplication::exec();

    QCOMPARE(closer.seen.size(), 1);
    QCOMPARE(lastWindowClosed.count(), 0);
    QCOMPARE(outcome, stillRunning);
    const SeenBox &seen = closer.seen.at(0);
    QCOMPARE(seen.title, QStringLiteral("About"));
    QCOMPARE(seen.icon, QMessageBox::Information);
    QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(!seen.hasParent);
    if (firmware) {
        QCOMPARE(seen.text, versionText);
    } else {
        // Name and version, what the program is for, and its licence; no
        // address that leads nowhere (the reserved example domains).
        const QStringList lines = seen.text.split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0), QStringLiteral("Tarvelle Monitor " TARVELLE_VERSION));
        QVERIFY2(lines.at(2).contains(QStringLiteral("GNU GPL")), qPrintable(lines.at(2)));
        QVERIFY2(!seen.text.contains(QRegularExpression(QStringLiteral("\\.example\\b"))),
                 qPrintable(seen.text));
    }
}

TARVELLE_TEST_MAIN(TestReplies)
#include "tst_replies.moc"
