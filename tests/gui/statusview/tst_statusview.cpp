#include "core/journal/eventjournal.h"
#include "core/monitor.h"
#include "core/monitorsettings.h"
#include "core/owner/localowner.h"
#include "core/state/linkstate.h"
#include "core/state/protectionnotifier.h"
#include "gui/statusline.h"
#include "gui/statusview.h"
#include "monitoraccess.h"
#include "testmain.h"
#include "testplatform.h"

#include <QIcon>
#include <QMainWindow>
#include <QStatusBar>
#include <QSystemTrayIcon>

namespace
{
// Short enough to keep the tests quick; long enough that a burst of changes
// on a busy machine still falls inside one window.
constexpr int quietWindowMs = 300;
constexpr int afterWindowMs = 3 * quietWindowMs;

const QString port = QStringLiteral("ttyACM0");

struct Note {
    QString title;
    QString text;
    LinkState::Level level;
};

QImage pictureOf(const QIcon &icon)
{
    return icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage levelPicture(LinkState::Level level)
{
    return pictureOf(QIcon(StatusView::iconPath(level)));
}

// Ways to a state, from none chosen.
using Drive = void (*)(LinkState &);
void nothing(LinkState &) {}
void choose(LinkState &s)
{
    s.portSelected(port);
}
void answer(LinkState &s)
{
    choose(s);
    s.replyReceived(s.port());
}
void fallSilent(LinkState &s)
{
    answer(s);
    s.noReply(s.port());
    s.noReply(s.port());
}
void loseThePort(LinkState &s)
{
    choose(s);
    s.openFailed(port, QStringLiteral("No such file or directory"));
}
void withhold(LinkState &s)
{
    answer(s);
    s.heartbeatWithheld(QStringLiteral("no answer from 192.0.2.1"));
}
void pauseTimer(LinkState &s)
{
    answer(s);
    s.timerPaused();
}

LocalOwner::Options ownerOptions(const TestPlatform &platform)
{
    LocalOwner::Options options;
    options.platform = &platform;
    options.serveEndpoint = false;
    return options;
}

// A bare window with a monitor and a tray icon, the view on them, and the
// notifications caught by a replacement sink. The link state is driven
// through its inputs with a fixed clock; nothing opens a port.
struct Fixture {
    Fixture()
        : owner(new LocalOwner(ownerOptions(platform), &window)), monitor(owner->monitor()),
          tray(new QSystemTrayIcon(&window)), view(new StatusView(owner, &window, tray))
    {
        state()->setClock([this] { return now; });
        MonitorAccess::notifier(*monitor)->setQuietWindowMs(quietWindowMs);
        view->setNotificationSink(
            [this](const QString &title, const QString &text, LinkState::Level level) {
                notes.append({title, text, level});
            });
    }

    LinkState *state() const { return MonitorAccess::state(*monitor); }
    StatusLine *line() const { return view->statusLine(); }
    void answer() { ::answer(*state()); }
    void lose() { state()->openFailed(port, QStringLiteral("No such file or directory")); }

    QDateTime now{QDate(2024, 5, 6), QTime(12, 0, 3)};
    TestPlatform platform;
    QMainWindow window;
    LocalOwner *owner;
    Monitor *monitor;
    QSystemTrayIcon *tray;
    StatusView *view;
    QList<Note> notes;
};

} // namespace

Q_DECLARE_METATYPE(Drive)

class TestStatusView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void trayAndStatusLineShowTheState_data();
    void trayAndStatusLineShowTheState();
    void answersAndPeriodRefreshWithoutStateChange();
    void notificationsGoThroughTheSinkOncePerFlap();
    void quietOnlyWhileTheWindowIsInFront_data();
    void quietOnlyWhileTheWindowIsInFront();
    void seenInFrontCountsAsTold();
    void longStateIsElidedWithFullTextAsTip();
    void statesThatFitAreShownWhole();
    void shortMessageAndStateStayApart();
    void textsSetWhileHiddenAreFittedOnShow();
};

void TestStatusView::initTestCase()
{
    // Otherwise comparing pictures would prove nothing.
    const QImage fed = levelPicture(LinkState::Level::Protected);
    const QImage warning = levelPicture(LinkState::Level::Warning);
    const QImage unprotected = levelPicture(LinkState::Level::Unprotected);
    QVERIFY(!fed.isNull() && !warning.isNull() && !unprotected.isNull());
    QVERIFY(fed != warning && warning != unprotected && fed != unprotected);
}

void TestStatusView::trayAndStatusLineShowTheState_data()
{
    QTest::addColumn<Drive>("drive");
    QTest::addColumn<LinkState::Level>("level");
    QTest::addColumn<QString>("text");
    const auto row = [](const char *name, Drive drive, LinkState::Level level, const char *text) {
        QTest::newRow(name) << drive << level << QString::fromUtf8(text);
    };
    using L = LinkState::Level;

    row("no port", nothing, L::Unprotected, "No port chosen");
    row("awaiting", choose, L::Warning, "Waiting for the board's first answer on ttyACM0");
    row("answering", answer, L::Protected, "Board answering on ttyACM0, last answer 12:00:03");
    row("not answering", fallSilent, L::Warning,
        "Board not answering on ttyACM0, last answer 12:00:03");
    row("unavailable", loseThePort, L::Unprotected,
        "Port ttyACM0 unavailable: No such file or directory");
    row("withheld", withhold, L::Warning, "Heartbeats withheld: no answer from 192.0.2.1");
    row("paused", pauseTimer, L::Warning, "Board timer paused");
}

void TestStatusView::trayAndStatusLineShowTheState()
{
    QFETCH(Drive, drive);
    QFETCH(LinkState::Level, level);
    QFETCH(QString, text);

    Fixture f;
    drive(*f.state());
    QCOMPARE(f.line()->fullText(), text);
    QCOMPARE(pictureOf(f.tray->icon()), levelPicture(level));
    const QString tip = f.tray->toolTip();
    QCOMPARE(tip, f.state()->toolTip(f.monitor->period()));
    QVERIFY2(tip.contains(text.mid(1)), qPrintable(tip));
}

void TestStatusView::answersAndPeriodRefreshWithoutStateChange()
{
    Fixture f;
    f.answer();
    QSignalSpy changes(f.state(), &LinkState::changed);

    f.now = f.now.addSecs(3);
    f.state()->replyReceived(f.state()->port());
    QCOMPARE(changes.count(), 0);
    QVERIFY2(f.line()->fullText().endsWith(QStringLiteral("last answer 12:00:06")),
             qPrintable(f.line()->fullText()));
    QVERIFY2(f.tray->toolTip().contains(QStringLiteral("12:00:06")), qPrintable(f.tray->toolTip()));

    f.monitor->setPeriod(7);
    f.view->refresh();
    QVERIFY2(f.tray->toolTip().endsWith(QStringLiteral("period 7 min")),
             qPrintable(f.tray->toolTip()));
}

void TestStatusView::notificationsGoThroughTheSinkOncePerFlap()
{
    Fixture f;
    f.answer();
    QVERIFY(f.notes.isEmpty()); // a first answer is no return

    f.lose();
    QCOMPARE(f.notes.size(), 1);
    QCOMPARE(f.notes.at(0).title, QStringLiteral("Protection lost"));
    QCOMPARE(f.notes.at(0).text, f.state()->text());
    QCOMPARE(f.notes.at(0).level, LinkState::Level::Unprotected);

    // A flapping link: the changes inside the window make one notification
    // at its end, of how things stand then.
    f.state()->replyReceived(f.state()->port());
    f.lose();
    f.state()->replyReceived(f.state()->port());
    QCOMPARE(f.notes.size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(f.notes.size(), 2, 5000);
    QCOMPARE(f.notes.at(1).title, QStringLiteral("Protection restored"));
    QCOMPARE(f.notes.at(1).level, LinkState::Level::Protected);
    QTest::qWait(afterWindowMs);
    QCOMPARE(f.notes.size(), 2);
}

void TestStatusView::quietOnlyWhileTheWindowIsInFront_data()
{
    QTest::addColumn<QString>("placement");
    QTest::addColumn<int>("notes");
    QTest::newRow("in front") << "front" << 0;
    QTest::newRow("hidden") << "hidden" << 1;
    QTest::newRow("behind another window") << "behind" << 1;
    QTest::newRow("minimised") << "minimised" << 1;
}

void TestStatusView::quietOnlyWhileTheWindowIsInFront()
{
    QFETCH(QString, placement);
    QFETCH(int, notes);

    Fixture f;
    f.answer();
    QWidget other;
    if (placement != QLatin1String("hidden")) {
        f.window.show();
        f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
    }
    if (placement == QLatin1String("behind")) {
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
    } else if (placement == QLatin1String("minimised")) {
        f.window.showMinimized();
        QTRY_VERIFY(f.window.isMinimized());
    }

    f.lose();
    QCOMPARE(f.notes.size(), notes);
}

void TestStatusView::seenInFrontCountsAsTold()
{
    Fixture f;
    f.answer();
    f.window.show();
    f.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    f.lose();
    QVERIFY(f.notes.isEmpty());

    // Sent away, the window does not repeat the loss the user saw there, but
    // the return is news.
    f.window.hide();
    QTest::qWait(afterWindowMs);
    QVERIFY(f.notes.isEmpty());
    f.state()->replyReceived(f.state()->port());
    QCOMPARE(f.notes.size(), 1);
    QCOMPARE(f.notes.at(0).title, QStringLiteral("Protection restored"));
}

void TestStatusView::longStateIsElidedWithFullTextAsTip()
{
    Fixture f;
    f.window.resize(480, 200);
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    f.state()->portSelected(QStringLiteral("/dev/serial/by-id/usb-Brumholt_Tarvelle_0123456789"));
    f.state()->openFailed(f.state()->port(), QStringLiteral("Permission denied"));
    const QString full = f.state()->text();
    StatusLine *line = f.line();
    const auto fits = [line] {
        return line->fontMetrics().horizontalAdvance(line->text()) <= line->contentsRect().width();
    };

    QTRY_VERIFY(line->isElided());
    QCOMPARE(line->fullText(), full);
    QVERIFY(line->text().endsWith(QChar(0x2026)));
    QVERIFY(fits());
    QCOMPARE(line->toolTip(), full);
    QCOMPARE(f.window.width(), 480); // the long text did not widen the window

    // A short message keeps room beside the line while it shows.
    QStatusBar *bar = f.window.statusBar();
    bar->showMessage(QStringLiteral("Write failed"), 500);
    QTRY_VERIFY(line->width() <= bar->width() / 2);
    QVERIFY(line->isElided() && fits());
    QTRY_VERIFY_WITH_TIMEOUT(bar->currentMessage().isEmpty() && line->width() > bar->width() / 2,
                             3000);

    f.window.resize(2000, 200);
    QTRY_VERIFY(!line->isElided());
    QCOMPARE(line->text(), full);
    QVERIFY(line->toolTip().isEmpty());
    QVERIFY(fits());
}

// Given the room it asks for, the line shows its text whole, whatever
// fraction of a pixel the text's width ends in.
void TestStatusView::statesThatFitAreShownWhole()
{
    Fixture f;
    f.window.resize(1200, 200);
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    StatusLine *line = f.line();
    for (const char *name : {"ttyACM0", "ttyUSB1", "/dev/pts/12", "COM3", "ttyS4", "ttyACM17",
                             "/dev/serial/by-id/usb-Brumholt_Tarvelle_01"}) {
        f.state()->portSelected(QString::fromLatin1(name));
        f.state()->replyReceived(f.state()->port());
        QTRY_COMPARE(line->width(), line->sizeHint().width());
        QVERIFY2(!line->isElided(), qPrintable(line->text()));
        QVERIFY(line->toolTip().isEmpty());
    }
}

// While the port is gone a 500 ms message and the state share the bar: each
// is whole or elided in its own place, with a blank gap between them, never
// cut mid-word where the other begins.
void TestStatusView::shortMessageAndStateStayApart()
{
    Fixture f;
    f.window.resize(480, 200);
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    const QString link = QStringLiteral("/tmp/tarvelle-test-Xq3ZbW/board/link");
    f.state()->portSelected(link);
    f.state()->openFailed(link, QStringLiteral("No such file or directory"));
    QStatusBar *bar = f.window.statusBar();
    const QString text = QStringLiteral("Can't open %1, error code 2").arg(link);
    bar->showMessage(text, 500);
    StatusLine *line = f.line();
    auto *message = bar->findChild<StatusLine *>(QStringLiteral("statusMessage"));
    QVERIFY(message);
    QTRY_VERIFY(message->isVisible() && line->width() <= bar->width() / 2);
    QCOMPARE(message->fullText(), text);
    QVERIFY(message->isElided());
    QCOMPARE(message->toolTip(), text);
    QVERIFY(message->geometry().right() < line->geometry().left());

    // Nothing is painted in the last character widths before the state. The
    // Windows style frames each item of the bar, so there the gap holds the
    // frames' lines and only the geometry above can tell.
#ifdef Q_OS_WIN
    return;
#endif
    QTest::qWait(50);
    const QImage picture = bar->grab().toImage();
    const int gap = line->fontMetrics().averageCharWidth();
    const QRgb blank = picture.pixel(line->x() - 1, picture.height() / 2);
    for (int x = line->x() - gap; x < line->x(); ++x) {
        for (int y = 0; y < picture.height(); ++y)
            QVERIFY2(picture.pixel(x, y) == blank,
                     qPrintable(QStringLiteral("ink at %1,%2").arg(x).arg(y)));
    }

    QTRY_VERIFY_WITH_TIMEOUT(!message->isVisible() && line->width() > bar->width() / 2, 3000);
}

// Hidden in the tray, the window's texts are only kept; shown again, the
// state and a message that came meanwhile are fitted to the bar as if they
// had come while it showed.
void TestStatusView::textsSetWhileHiddenAreFittedOnShow()
{
    Fixture f;
    f.window.resize(480, 200);
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    // Elided before and after: the line keeps its width, so no resize
    // refits it.
    f.state()->portSelected(QStringLiteral("/dev/serial/by-id/usb-Brumholt_Tarvelle_0123456789"));
    f.state()->openFailed(f.state()->port(), QStringLiteral("Permission denied"));
    StatusLine *line = f.line();
    QTRY_VERIFY(line->isElided());
    f.window.hide();

    f.state()->portSelected(QStringLiteral("/dev/ttyACM7-an-other-board-with-a-long-name"));
    f.state()->openFailed(f.state()->port(), QStringLiteral("No such file or directory"));
    const QString full = f.state()->text();
    QCOMPARE(line->fullText(), full);
    const auto fitted = [](StatusLine *shown) {
        return shown->isVisible() && shown->isElided() &&
               shown->fullText().startsWith(shown->text().chopped(1)) &&
               shown->fontMetrics().horizontalAdvance(shown->text()) <=
                   shown->contentsRect().width() &&
               shown->toolTip() == shown->fullText();
    };
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    QTRY_VERIFY2(fitted(line), qPrintable(line->text()));

    f.window.hide();
    QStatusBar *bar = f.window.statusBar();
    const QString text = QStringLiteral("Can't open %1, error code 2").arg(f.state()->port());
    bar->showMessage(text, 5000);
    auto *message = bar->findChild<StatusLine *>(QStringLiteral("statusMessage"));
    QVERIFY(message);
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    QTRY_VERIFY2(fitted(message), qPrintable(message->text()));
    QCOMPARE(message->fullText(), text);
    QTRY_VERIFY(fitted(line));
    QVERIFY(message->geometry().right() < line->geometry().left());
}

TARVELLE_TEST_MAIN(TestStatusView)
#include "tst_statusview.moc"
