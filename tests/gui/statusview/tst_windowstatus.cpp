#include "core/journal/eventjournal.h"
#include "gui/eventlogdialog.h"
#include "gui/statusline.h"
#include "mainwindowaccess.h"
#include "ptyboard.h"
#include "testmain.h"
#include "testwindow.h"

#include <QAction>
#include <QFile>
#include <QIcon>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSlider>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextLayout>

#include <memory>

namespace
{
// Nothing here judges the board's 3 s: the window ticks faster.
constexpr int tickMs = 100;
// Start-up and reply waits on a busy machine, on top of the ticks.
constexpr int slackMs = 3000;

const QString organisation = QStringLiteral("Brumholt");
const QString application = QStringLiteral("Tarvelle Monitor");

std::unique_ptr<MainWindow> windowOn(const TestPlatform &platform, const QString &port)
{
    QSettings store(organisation, application);
    store.setValue(QStringLiteral("Port"), port);
    store.sync();
    return std::make_unique<MainWindow>(TestWindow::options(platform, tickMs));
}

QString statusText(MainWindow &w)
{
    return MainWindowAccess::statusView(w)->statusLine()->fullText();
}

bool trayShows(MainWindow &w, LinkState::Level level)
{
    const auto picture = [](const QIcon &icon) {
        return icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    return picture(MainWindowAccess::trayIcon(w)->icon()) ==
           picture(QIcon(StatusView::iconPath(level)));
}
} // namespace

class TestWindowStatus : public QObject
{
    Q_OBJECT

    TestPlatform platform;

private slots:
    void initTestCase();
    void init();
    void previousUnexpectedEndGoesThroughTheSink();
    void eventLogShowsTheJournalsLastLines();
    void periodSliderRefreshesTheToolTip();
    void statusLineFollowsTheBoard();
};

void TestWindowStatus::initTestCase()
{
    // A scan lists nothing, so the machine's own ports are never opened.
    platform.ports = ([] { return QVector<SerialPortEntry>(); });
}

void TestWindowStatus::init()
{
    QSettings store(organisation, application);
    store.clear();
    store.sync();
    EventJournal journal(platform.stateFolder());
    QFile::remove(journal.filePath());
    QFile::remove(journal.olderFilePath());
}

void TestWindowStatus::previousUnexpectedEndGoesThroughTheSink()
{
    // A run that fed the board until yesterday 03:12 and never recorded its
    // orderly end.
    {
        const QDateTime lastSign(QDate::currentDate().addDays(-1), QTime(3, 12));
        EventJournal previous(platform.stateFolder());
        previous.setClock([lastSign] { return lastSign; });
        LinkState state(platform);
        state.portSelected(QStringLiteral("ttyACM0"));
        state.replyReceived(state.port());
        previous.started(QStringLiteral("0.9"), QStringLiteral("ttyACM0"));
        previous.linkStateChanged(state);
    }

    // This run journals its own link state as the stored port loads; the
    // sentence must still be about the previous run.
    PtyBoard board;
    QVERIFY(board.isValid());
    auto window = windowOn(platform, board.portName());
    MainWindow &w = *window;
    QList<QPair<QString, LinkState::Level>> notes;
    MainWindowAccess::statusView(w)->setNotificationSink(
        [&notes](const QString &, const QString &text, LinkState::Level level) {
            notes.append({text, level});
        });
    // Told once the event loop runs, when a tray can show it.
    QTRY_COMPARE(notes.size(), 1);
    const QString yesterday = QDate::currentDate().addDays(-1).toString(Qt::ISODate);
    QCOMPARE(notes.at(0).first,
             QStringLiteral("The previous run ended unexpectedly after %1 03:12 (its last record); "
                            "the board was being fed normally")
                 .arg(yesterday));
    QCOMPARE(notes.at(0).second, LinkState::Level::Warning);
}

void TestWindowStatus::eventLogShowsTheJournalsLastLines()
{
    MainWindow w(TestWindow::options(platform));
    EventJournal *journal = w.monitor()->journal();
    for (int i = 1; i <= 600; ++i)
        QVERIFY(journal->append(QStringLiteral("event %1").arg(i)));

    QAction *entry = MainWindowAccess::form(w).actionEvent_log;
    QCOMPARE(entry->text(), QStringLiteral("Event log…"));
    entry->trigger();
    auto *dialog = w.findChild<EventLogDialog *>();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QPlainTextEdit *view = dialog->view();
    QVERIFY(view->isReadOnly());
    QStringList lines = view->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), EventJournal::viewerLines);
    // People read the text; the records after it are for programs.
    QVERIFY2(!view->toPlainText().contains(QStringLiteral("{\"kind\"")), qPrintable(lines.first()));
    QVERIFY2(lines.first().endsWith(QStringLiteral(" event 101")), qPrintable(lines.first()));
    QVERIFY2(lines.last().endsWith(QStringLiteral(" event 600")), qPrintable(lines.last()));

    // Opened again: the same view, with what was written meanwhile.
    QVERIFY(journal->append(QStringLiteral("event 601")));
    dialog->close();
    entry->trigger();
    QCOMPARE(w.findChildren<EventLogDialog *>().size(), 1);
    QVERIFY(dialog->isVisible());
    lines = view->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), EventJournal::viewerLines);
    QVERIFY2(lines.last().endsWith(QStringLiteral(" event 601")), qPrintable(lines.last()));

    // A long line is shown whole within the view's width, not cut at its edge.
    QStringList targets;
    for (int i = 1; i <= 16; ++i)
        targets << QStringLiteral("tcp:host-%1.example.org:8080").arg(i);
    const QString longLine = QStringLiteral("Ping targets fail: no answer from ") +
                             targets.join(QStringLiteral(",")) + QStringLiteral(" END");
    QVERIFY(journal->append(longLine));
    dialog->close();
    entry->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QVERIFY(view->toPlainText().endsWith(longLine));
    QCOMPARE(view->horizontalScrollBar()->maximum(), 0);
    const QTextBlock last = view->document()->lastBlock();
    QVERIFY(last.layout()->lineCount() > 1);
    for (int i = 0; i < last.layout()->lineCount(); ++i)
        QVERIFY(last.layout()->lineAt(i).naturalTextWidth() <= view->viewport()->width());
}

void TestWindowStatus::periodSliderRefreshesTheToolTip()
{
    PtyBoard board;
    QVERIFY(board.isValid());
    auto w = windowOn(platform, board.portName());
    QSystemTrayIcon *tray = MainWindowAccess::trayIcon(*w);
    QTRY_VERIFY2(tray->toolTip().contains(board.portName()), qPrintable(tray->toolTip()));

    MainWindowAccess::form(*w).horizontalSlider->setValue(7);
    QVERIFY2(tray->toolTip().endsWith(QStringLiteral("period 7 min")), qPrintable(tray->toolTip()));
}

// The board falls silent, answers again, then goes away: each within two
// ticks in the status line and the tray.
void TestWindowStatus::statusLineFollowsTheBoard()
{
    auto board = std::make_unique<PtyBoard>();
    QVERIFY(board->isValid());
    // The window knows the board by a name of its own, which goes with the
    // board: a freed pseudo-terminal number is soon another program's.
    QTemporaryDir folder;
    const QString port = folder.filePath(QStringLiteral("board"));
    QVERIFY(QFile::link(board->portName(), port));
    auto w = windowOn(platform, port);
    w->show();

    QTRY_VERIFY2_WITH_TIMEOUT(statusText(*w).startsWith("Board answering on " + port),
                              qPrintable(statusText(*w)), tickMs + slackMs);
    QVERIFY(trayShows(*w, LinkState::Level::Protected));

    board->setReply([](const QByteArray &) { return QByteArray(); });
    QTRY_VERIFY2_WITH_TIMEOUT(statusText(*w).startsWith("Board not answering on " + port),
                              qPrintable(statusText(*w)), 2 * tickMs + slackMs);
    QVERIFY(trayShows(*w, LinkState::Level::Warning));

    board->setReply([](const QByteArray &) { return QByteArrayLiteral("~A"); });
    QTRY_VERIFY2_WITH_TIMEOUT(statusText(*w).startsWith("Board answering on " + port),
                              qPrintable(statusText(*w)), 2 * tickMs + slackMs);
    QVERIFY(trayShows(*w, LinkState::Level::Protected));

    QVERIFY(QFile::remove(port));
    board.reset();
    QTRY_VERIFY2_WITH_TIMEOUT(statusText(*w).startsWith("Port " + port + " unavailable"),
                              qPrintable(statusText(*w)), 2 * tickMs + slackMs);
    QVERIFY(trayShows(*w, LinkState::Level::Unprotected));

    // While it stays gone, each tick's failed open changes nothing one can
    // see flash by: one steady text, the failure in the line's tool tip.
    const QString gone = statusText(*w);
    QStatusBar *bar = MainWindowAccess::form(*w).statusBar;
    // The silent board's last failure has had its time.
    QTRY_VERIFY_WITH_TIMEOUT(bar->currentMessage().isEmpty(), slackMs);
    for (int tick = 0; tick < 10; ++tick) {
        QTest::qWait(tickMs / 2);
        QVERIFY2(bar->currentMessage().isEmpty(), qPrintable(bar->currentMessage()));
        QCOMPARE(statusText(*w), gone);
    }
    QVERIFY2(MainWindowAccess::statusView(*w)->statusLine()->toolTip().contains(port),
             qPrintable(MainWindowAccess::statusView(*w)->statusLine()->toolTip()));
}

TARVELLE_TEST_MAIN(TestWindowStatus)
#include "tst_windowstatus.moc"
