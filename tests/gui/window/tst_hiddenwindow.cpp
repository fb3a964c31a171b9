#include "core/state/linkstate.h"
#include "gui/checksview.h"
#include "gui/statusline.h"
#include "mainwindowaccess.h"
#include "testmain.h"
#include "testwindow.h"

#include <QFile>
#include <QLabel>
#include <QStatusBar>
#include <QTreeWidget>

#include <memory>

namespace
{
const QString port = QStringLiteral("ttyACM0");
// Longer than the LED's blink and the failing port's message.
constexpr int afterBlinkMs = 800;

enum class Hidden { FromTheStart, AfterShowing };

QColor ledColour(MainWindow &w)
{
    const QPixmap picture = MainWindowAccess::form(w).label_4->pixmap(Qt::ReturnByValue);
    return picture.isNull() ? QColor() : picture.toImage().pixelColor(5, 5);
}

// Every row of the Checks tab but its "since", which is each window's own
// start.
QStringList checkRows(MainWindow &w)
{
    QStringList rows;
    QTreeWidget *list = MainWindowAccess::form(w).checksView->list();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = list->topLevelItem(i);
        QStringList columns;
        for (int column = 0; column < list->columnCount(); ++column) {
            if (column != ChecksView::Since)
                columns << item->text(column);
        }
        rows << columns.join(QLatin1Char('|'));
    }
    return rows;
}

QString verdict(MainWindow &w)
{
    const QJsonArray checks = w.owner()->status().extra.value(QStringLiteral("checks")).toArray();
    return checks.at(0).toObject().value(QStringLiteral("verdict")).toString();
}

// What a window shows, as the user sees it.
struct Shown {
    QString stateText;
    QString stateShown;
    QString stateTip;
    QString message;
    QColor led;
    QString pingResults;
    QStringList checks;
    QString trayTip;

    static Shown of(MainWindow &w)
    {
        StatusLine *line = MainWindowAccess::statusView(w)->statusLine();
        const MainWindowForm &form = MainWindowAccess::form(w);
        return {line->fullText(), line->text(),
                line->toolTip(),  form.statusBar->currentMessage(),
                ledColour(w),     form.labelPingResults->text(),
                checkRows(w),     MainWindowAccess::trayIcon(w)->toolTip()};
    }
    bool operator==(const Shown &other) const
    {
        return stateText == other.stateText && stateShown == other.stateShown &&
               stateTip == other.stateTip && message == other.message && led == other.led &&
               pingResults == other.pingResults && checks == other.checks &&
               trayTip == other.trayTip;
    }
    QString describe() const
    {
        return QStringLiteral("state \"%1\" shown \"%2\" tip \"%3\", message \"%4\", LED %5, "
                              "ping \"%6\", checks %7, tray \"%8\"")
            .arg(stateText, stateShown, stateTip, message, led.name(), pingResults,
                 checks.join(QLatin1Char(';')), trayTip);
    }
};
} // namespace

Q_DECLARE_METATYPE(Hidden)

// A window kept in the tray draws and formats nothing, yet once shown it
// shows what a window shown all along shows: two windows side by side, one
// in view, one hidden through the same changes of state, then shown.
class TestHiddenWindow : public QObject
{
    Q_OBJECT

    TestPlatform platform;
    QTemporaryDir dir;
    QString alive;

private slots:
    void initTestCase();
    void shownLaterShowsWhatAWindowShownAllAlongShows_data();
    void shownLaterShowsWhatAWindowShownAllAlongShows();
};

void TestHiddenWindow::initTestCase()
{
    platform.trayAvailable = true;
    QSettings store(QStringLiteral("Brumholt"), QStringLiteral("Tarvelle Monitor"));
    store.clear();
    // No port: nothing is opened, the state is played through its inputs.
    store.setValue(QStringLiteral("check.app/Kind"), QStringLiteral("file"));
    alive = dir.filePath(QStringLiteral("alive"));
    store.setValue(QStringLiteral("check.app/Path"), alive);
    store.setValue(QStringLiteral("check.app/Interval_s"), 1);
    store.setValue(QStringLiteral("check.app/Failures"), 1);
    store.setValue(QStringLiteral("check.app/Runs"), 1);
    store.sync();
}

void TestHiddenWindow::shownLaterShowsWhatAWindowShownAllAlongShows_data()
{
    QTest::addColumn<Hidden>("hidden");
    QTest::addColumn<int>("shownAfterMs");
    QTest::newRow("started hidden, shown mid-blink") << Hidden::FromTheStart << 0;
    QTest::newRow("started hidden, shown later") << Hidden::FromTheStart << afterBlinkMs;
    QTest::newRow("hidden after showing, shown mid-blink") << Hidden::AfterShowing << 0;
    QTest::newRow("hidden after showing, shown later") << Hidden::AfterShowing << afterBlinkMs;
}

void TestHiddenWindow::shownLaterShowsWhatAWindowShownAllAlongShows()
{
    QFETCH(Hidden, hidden);
    QFETCH(int, shownAfterMs);
    // No tick in the test's time: nothing but the test moves the state.
    constexpr int noTickMs = 3600 * 1000;
    QFile::remove(alive);
    auto inView = std::make_unique<MainWindow>(TestWindow::options(platform, noTickMs));
    auto inTray = std::make_unique<MainWindow>(TestWindow::options(platform, noTickMs));
    QDateTime now(QDate(2024, 5, 6), QTime(12, 0, 3));
    QList<LinkState *> states;
    for (MainWindow *w : {inView.get(), inTray.get()}) {
        w->resize(560, 360);
        MainWindowAccess::statusView(*w)->setNotificationSink(
            [](const QString &, const QString &, LinkState::Level) {});
        states << MonitorAccess::state(*w->monitor());
        states.last()->setClock([&now] { return now; });
    }
    inView->show();
    if (hidden == Hidden::AfterShowing) {
        inTray->show();
        QVERIFY(QTest::qWaitForWindowExposed(inTray.get()));
    }
    QVERIFY(QTest::qWaitForWindowExposed(inView.get()));
    QTRY_VERIFY_WITH_TIMEOUT(verdict(*inView) == QLatin1String("fail") &&
                                 verdict(*inTray) == QLatin1String("fail"),
                             10000);
    // A message of a command refused, shown before the window hides.
    for (MainWindow *w : {inView.get(), inTray.get()})
        emit w->owner()->requestFailed(QStringLiteral("Pause refused: no port"));
    inTray->hide();

    const auto both = [&](const std::function<void(LinkState *, BoardOwner *)> &change) {
        for (int i = 0; i < 2; ++i)
            change(states.at(i), (i == 0 ? inView : inTray)->owner());
    };
    both([](LinkState *s, BoardOwner *) {
        s->portSelected(port);
        s->replyReceived(port);
    });
    now = now.addSecs(3);
    both([](LinkState *s, BoardOwner *owner) {
        s->replyReceived(port);
        emit owner->boardAnswered();
        emit owner->checkFinished({QStringLiteral("127.0.0.1: answered in 1 ms")});
    });
    now = now.addSecs(3);
    both([](LinkState *s, BoardOwner *) {
        s->noReply(port);
        s->noReply(port);
        s->openFailed(port, QStringLiteral("No such file or directory"));
    });
    // The program comes alive: its check passes at its next run, a
    // second away.
    QFile file(alive);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QTRY_VERIFY_WITH_TIMEOUT(verdict(*inView) == QLatin1String("pass") &&
                                 verdict(*inTray) == QLatin1String("pass"),
                             10000);
    now = now.addSecs(3);
    both([](LinkState *s, BoardOwner *owner) {
        s->replyReceived(port);
        emit owner->boardAnswered();
        emit owner->linkFailed(QStringLiteral("Wait read response timeout 12:00:12"));
        emit owner->checkFinished({QStringLiteral("127.0.0.1: answered in 2 ms"),
                                   QStringLiteral("192.0.2.1: no answer")});
    });
    QTest::qWait(shownAfterMs);

    // No event loop runs between the last change and the show: in the middle
    // of the blink, the message's time not over, in both windows.
    inTray->show();
    const MainWindowForm &trayForm = MainWindowAccess::form(*inTray);
    const MainWindowForm &viewForm = MainWindowAccess::form(*inView);
    const bool midBlink = shownAfterMs == 0;
    QCOMPARE(ledColour(*inView), midBlink ? QColor(Qt::green) : QColor(Qt::gray));
    QCOMPARE(ledColour(*inTray), ledColour(*inView));
    QCOMPARE(viewForm.statusBar->currentMessage(),
             midBlink ? QStringLiteral("Wait read response timeout 12:00:12") : QString());
    QCOMPARE(trayForm.statusBar->currentMessage(), viewForm.statusBar->currentMessage());

    QVERIFY(QTest::qWaitForWindowExposed(inTray.get()));
    QVERIFY2(Shown::of(*inView).stateText.contains(QStringLiteral("last answer 12:00:12")),
             qPrintable(Shown::of(*inView).describe()));
    const auto same = [&] { return Shown::of(*inTray) == Shown::of(*inView); };
    const auto describeBoth = [&] {
        return Shown::of(*inTray).describe() + QLatin1Char('\n') + Shown::of(*inView).describe();
    };
    // Once the blink and the message are over in both, all else stays alike.
    QTRY_VERIFY_WITH_TIMEOUT(ledColour(*inView) == QColor(Qt::gray) &&
                                 viewForm.statusBar->currentMessage().isEmpty(),
                             2000);
    QTRY_VERIFY2_WITH_TIMEOUT(same(), qPrintable(describeBoth()), 2000);
    QTest::qWait(afterBlinkMs);
    QVERIFY2(same(), qPrintable(describeBoth()));
}

TARVELLE_TEST_MAIN(TestHiddenWindow)
#include "tst_hiddenwindow.moc"
