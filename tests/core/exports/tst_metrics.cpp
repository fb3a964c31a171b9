/*
 * Feeds a metrics collector with events and checks the text it exports, from the snapshot in
 * memory to the page a real node exporter serves. Table rows carry a function that plays the
 * events and the values expected afterwards. Other tests call the renderer or the file writer
 * directly, or follow the collector's signals to see when it writes. Those that need an external
 * program skip themselves where it is not installed. Writes are reported through the event loop,
 * so a test has to wait for one before it reads the file.
 */
#include "core/exports/metricscollector.h"
#include "core/exports/metricstextfile.h"
#include "coretestmain.h"
#include "nodeexporter.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <functional>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace
{
using Feed = std::function<void(MetricsCollector &)>;
using Series = NodeExporter::Series;

QString program(const QString &name)
{
    return QStandardPaths::findExecutable(name);
}

// The time is in milliseconds, while the exported duration is in seconds.
HostCheck::TargetResult result(const QString &entry, HostCheck::Outcome outcome, qint64 ms)
{
    HostCheck::TargetResult r;
    r.entry = entry;
    r.outcome = outcome;
    r.elapsedMs = ms;
    return r;
}

// True when a write is reported within five seconds with an empty first argument, which stands for
// success. The spy is made here, after the caller has asked for the write, so this relies on the
// signal coming through the event loop and not from inside setFolder() or writeNow().
bool waitForWrite(MetricsCollector &collector)
{
    QSignalSpy written(&collector, &MetricsCollector::written);
    return written.wait(5000) && written.first().first().toString().isEmpty();
}
} // namespace

// Lets a std::function travel through addColumn() and QFETCH. Series needs no such line, as Qt
// handles a QMap of known types itself.
Q_DECLARE_METATYPE(Feed)

class TestMetrics : public QObject
{
    Q_OBJECT

private:
    // A quarter of a second past the full second, so the export must keep the fraction:
    // 1765890000250 ms has to appear as 1765890000.25. QCOMPARE allows doubles a relative
    // difference of about 1e-12, here some 0.002 s, so a value cut to whole seconds would fail.
    const QDateTime answerTime = QDateTime::fromMSecsSinceEpoch(1765890000250, Qt::UTC);

    // The common start of the rows: three heartbeats, three replies and a board that answers. Rows
    // add their own events on top, so their totals begin at 3.
    void feedAnswering(MetricsCollector &c)
    {
        c.setLinkState(LinkState::Kind::AwaitingAnswer, QStringLiteral("Waiting"));
        for (int i = 0; i < 3; ++i) {
            c.heartbeatWritten();
            c.replyReceived();
        }
        c.setLinkState(LinkState::Kind::Answering, QStringLiteral("Board answering"));
    }

private slots:
    // What a scrape of node_exporter shows in each state, fed through the
    // collector's slots as the monitor's events would.
    void nodeExporterShowsEachState_data()
    {
        // The expected map is a subset: series it does not list are not compared. Absent holds
        // name prefixes that no scraped series may start with.
        QTest::addColumn<Feed>("feed");
        QTest::addColumn<Series>("expected");
        QTest::addColumn<QStringList>("absent");
        // Builds the full key, labels included, in the form parse() yields: answering becomes
        // tarvelle_link_state{state="answering"}.
        const auto state = [](const char *key) {
            return QStringLiteral("tarvelle_link_state{state=\"%1\"}").arg(QLatin1String(key));
        };
        const double answered = 1765890000.25;

        // No feed here sets a period, so 300 is what the collector starts with. The row for the
        // silent board sets 2 and expects 120, which shows that setPeriod() takes minutes and the
        // export gives seconds.
        Series answering{
            {state("answering"), 1},
            {state("not-answering"), 0},
            {state("no-port"), 0},
            {QStringLiteral("tarvelle_board_answering"), 1},
            {QStringLiteral("tarvelle_heartbeats_withheld"), 0},
            {QStringLiteral("tarvelle_heartbeats_total"), 3},
            {QStringLiteral("tarvelle_replies_total"), 3},
            {QStringLiteral("tarvelle_requests_unanswered_total"), 0},
            {QStringLiteral("tarvelle_last_answer_timestamp_seconds"), answered},
            {QStringLiteral("tarvelle_last_heartbeat_timestamp_seconds"), answered},
            {QStringLiteral("tarvelle_period_seconds"), 300},
            {QStringLiteral("tarvelle_build_info{version=\"" TARVELLE_VERSION "\"}"), 1}};
        // Without check results or reset figures the two families must be missing altogether, not
        // present with a zero.
        QTest::newRow("answering")
            << Feed([this](MetricsCollector &c) { feedAnswering(c); }) << answering
            << QStringList{QStringLiteral("tarvelle_check_up"),
                           QStringLiteral("tarvelle_board_resets_total")};

        QTest::newRow("board silent")
            << Feed([this](MetricsCollector &c) {
                   // Two more heartbeats go unanswered: 3 + 2 makes 5 in total, with 2 requests
                   // unanswered.
                   feedAnswering(c);
                   c.heartbeatWritten();
                   c.noReply();
                   c.heartbeatWritten();
                   c.noReply();
                   c.setLinkState(LinkState::Kind::NotAnswering, QStringLiteral("Silent"));
                   c.setPeriod(2);
               })
            << Series{{state("answering"), 0},
                      {state("not-answering"), 1},
                      {QStringLiteral("tarvelle_board_answering"), 0},
                      {QStringLiteral("tarvelle_heartbeats_total"), 5},
                      {QStringLiteral("tarvelle_requests_unanswered_total"), 2},
                      {QStringLiteral("tarvelle_last_answer_timestamp_seconds"), answered},
                      {QStringLiteral("tarvelle_period_seconds"), 120}}
            << QStringList();

        QTest::newRow("port gone")
            << Feed([this](MetricsCollector &c) {
                   // Two failed attempts to open the port give 2. The state's label is
                   // unavailable, though the enumerator is PortUnavailable.
                   feedAnswering(c);
                   c.openFailed();
                   c.openFailed();
                   c.setLinkState(LinkState::Kind::PortUnavailable, QStringLiteral("Gone"));
               })
            << Series{{state("unavailable"), 1},
                      {state("answering"), 0},
                      {QStringLiteral("tarvelle_board_answering"), 0},
                      {QStringLiteral("tarvelle_port_open_failures_total"), 2}}
            << QStringList();

        // The board still answers while the heartbeats are withheld; a target
        // name with a quote and a backslash survives as a label.
        QTest::newRow("withheld")
            << Feed([this](MetricsCollector &c) {
                   feedAnswering(c);
                   // The kind follows from the entry: the one that begins with tcp: becomes tcp,
                   // the others ping. Just Answered counts as up, so NoAnswer and Refused both
                   // give 0. The 1200 ms come out as 1.2 seconds. In the label the quote and the
                   // backslash each gain a backslash in front.
                   c.checkFinished(
                       {result(QStringLiteral("127.0.0.2"), HostCheck::Outcome::NoAnswer, 1200),
                        result(QStringLiteral("tcp:127.0.0.1:22"), HostCheck::Outcome::Answered, 3),
                        result(QStringLiteral("we\"ird\\name"), HostCheck::Outcome::Refused, 0)});
                   c.heartbeatWithheld();
                   c.setLinkState(LinkState::Kind::HeartbeatsWithheld, QStringLiteral("Withheld"));
                   // Two resets so far and one left in the budget; both numbers reappear unchanged
                   // in the export.
                   c.setResetFigures(2, 1);
               })
            << Series{{state("withheld"), 1},
                      {state("answering"), 0},
                      {QStringLiteral("tarvelle_board_answering"), 1},
                      {QStringLiteral("tarvelle_heartbeats_withheld"), 1},
                      {QStringLiteral(
                           "tarvelle_check_up{check=\"ping\",kind=\"ping\",target=\"127.0.0.2\"}"),
                       0},
                      {QStringLiteral("tarvelle_check_up{check=\"ping\",kind=\"tcp\",target=\"tcp:"
                                      "127.0.0.1:22\"}"),
                       1},
                      {QStringLiteral("tarvelle_check_up{check=\"ping\",kind=\"ping\",target="
                                      "\"we\\\"ird\\\\name\"}"),
                       0},
                      {QStringLiteral("tarvelle_check_duration_seconds{check=\"ping\",kind="
                                      "\"ping\",target=\"127.0.0.2\"}"),
                       1.2},
                      {QStringLiteral("tarvelle_board_resets_total"), 2},
                      {QStringLiteral("tarvelle_reset_budget_remaining"), 1}}
            << QStringList();

        // Checks of their own beside ping mode's targets, in one family.
        QTest::newRow("checks")
            << Feed([this](MetricsCollector &c) {
                   feedAnswering(c);
                   c.checkFinished(
                       {result(QStringLiteral("127.0.0.2"), HostCheck::Outcome::Answered, 20)});
                   // The fields are given by position: name, kind, up, seconds, last run, pending
                   // and state. These checks get an empty target label, while ping mode's results
                   // go under the check name ping with the target filled in. The invalid QDateTime
                   // of app is exported as 0. For queue the pending flag gives a pending series of
                   // 1 beside an up value of 0.
                   c.setCheckFigures({{QStringLiteral("web"), QStringLiteral("http"), false, 0.25,
                                       answerTime, false, QStringLiteral("fail")},
                                      {QStringLiteral("app"), QStringLiteral("process"), true,
                                       0.002, QDateTime(), false, QStringLiteral("pass")},
                                      {QStringLiteral("queue"), QStringLiteral("command"), false,
                                       0.1, answerTime, true, QStringLiteral("pending")}});
               })
            << Series{{QStringLiteral(
                           "tarvelle_check_up{check=\"ping\",kind=\"ping\",target=\"127.0.0.2\"}"),
                       1},
                      {QStringLiteral("tarvelle_check_up{check=\"web\",kind=\"http\",target=\"\"}"),
                       0},
                      {QStringLiteral(
                           "tarvelle_check_up{check=\"app\",kind=\"process\",target=\"\"}"),
                       1},
                      {QStringLiteral("tarvelle_check_duration_seconds{check=\"web\",kind=\"http\","
                                      "target=\"\"}"),
                       0.25},
                      {QStringLiteral("tarvelle_check_last_run_timestamp_seconds{check=\"web\","
                                      "kind=\"http\"}"),
                       answered},
                      {QStringLiteral("tarvelle_check_last_run_timestamp_seconds{check=\"app\","
                                      "kind=\"process\"}"),
                       0},
                      // Not judged since a recovery step: neither up nor failing.
                      {QStringLiteral(
                           "tarvelle_check_up{check=\"queue\",kind=\"command\",target=\"\"}"),
                       0},
                      {QStringLiteral("tarvelle_check_pending{check=\"queue\",kind=\"command\"}"),
                       1},
                      {QStringLiteral("tarvelle_check_pending{check=\"web\",kind=\"http\"}"), 0}}
            << QStringList();

        // Applications: one kicking, one missed that never kicked.
        QTest::newRow("applications")
            << Feed([this](MetricsCollector &c) {
                   feedAnswering(c);
                   // An application that has never kicked has an invalid time, exported as 0, so
                   // its series exists all the same. The last number is the count of misses.
                   c.setApps({{QStringLiteral("signage-player"), true, answerTime, 0},
                              {QStringLiteral("kiosk"), false, QDateTime(), 3}});
               })
            << Series{{QStringLiteral("tarvelle_app_up{app=\"signage-player\"}"), 1},
                      {QStringLiteral("tarvelle_app_up{app=\"kiosk\"}"), 0},
                      {QStringLiteral(
                           "tarvelle_app_last_kick_timestamp_seconds{app=\"signage-player\"}"),
                       answered},
                      {QStringLiteral("tarvelle_app_last_kick_timestamp_seconds{app=\"kiosk\"}"),
                       0},
                      {QStringLiteral("tarvelle_app_misses_total{app=\"kiosk\"}"), 3}}
            << QStringList();
    }

    void nodeExporterShowsEachState()
    {
        QFETCH(Feed, feed);
        QFETCH(Series, expected);
        QFETCH(QStringList, absent);
        if (NodeExporter::program().isEmpty())
            QSKIP("prometheus-node-exporter is not installed");

        QTemporaryDir textfiles;
        MetricsCollector collector;
        // A fixed clock, set before the feed, makes the time stamps comparable with the table.
        collector.setClock([this] { return answerTime; });
        collector.setFolder(textfiles.path());
        // The write that setFolder() sets off has to be over before the feed starts. Otherwise the
        // wait further down could end on that first file, which holds none of the events.
        QVERIFY(waitForWrite(collector));
        feed(collector);
        collector.writeNow(); // the counters without waiting for the refresh
        QVERIFY(waitForWrite(collector));

        NodeExporter node;
        QVERIFY(node.start(textfiles.path()));
        const QByteArray body = node.scrape();
        QVERIFY(!body.isEmpty());
        node.stop();

        const Series scraped = NodeExporter::parse(body);
        // The default of -1 makes a missing series fail; value() would otherwise return 0 for it
        // and look like success.
        QCOMPARE(scraped.value(QStringLiteral("node_textfile_scrape_error"), -1), 0.0);
        // The file label is accepted as either the full path or the bare file name.
        const QString mtime = QStringLiteral("node_textfile_mtime_seconds{file=\"%1\"}");
        QVERIFY2(scraped.contains(mtime.arg(collector.filePath())) ||
                     scraped.contains(mtime.arg(QLatin1String(MetricsTextfile::fileName))),
                 body.constData());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            // Many expected values are 0, which is also what value() gives for a key that is not
            // there, so presence is checked first.
            QVERIFY2(scraped.contains(it.key()), qPrintable(it.key()));
            QCOMPARE(scraped.value(it.key()), it.value());
        }
        for (const QString &name : absent) {
            // Compared by prefix, so a series of that family is caught whatever its labels are.
            for (auto it = scraped.cbegin(); it != scraped.cend(); ++it)
                QVERIFY2(!it.key().startsWith(name), qPrintable(it.key()));
        }
        // Exactly one state is current.
        double current = 0;
        for (auto it = scraped.cbegin(); it != scraped.cend(); ++it) {
            if (it.key().startsWith(QLatin1String("tarvelle_link_state{")))
                current += it.value();
        }
        // The state series are added up: with the current one at 1 and the rest at 0 the sum is 1.
        // Two states at once would give 2, none would give 0.
        QCOMPARE(current, 1.0);
    }

    // promtool's lint on the file with every family present.
    void promtoolAcceptsTheFile()
    {
        const QString promtool = program(QStringLiteral("promtool"));
        if (promtool.isEmpty())
            QSKIP("promtool is not installed");
        // Filled by hand and passed straight to the renderer, so no collector, folder or clock
        // takes part.
        ExportSnapshot s;
        s.state = LinkState::Kind::HeartbeatsWithheld;
        s.withheld = true;
        s.lastAnswer = answerTime;
        s.targets = {{QStringLiteral("host\"with\\odd\nname"), false, 0.2},
                     {QStringLiteral("tcp:[::1]:22"), true, 0.001}};
        s.checks = {{QStringLiteral("web"), QStringLiteral("http"), false, 0.3, answerTime, false,
                     QStringLiteral("fail")}};
        s.boardResets = 4;
        s.resetBudgetRemaining = 0;
        s.apps = {{QStringLiteral("signage-player"), true, answerTime, 1}};
        const QByteArray text = MetricsTextfile::render(s);
        QVERIFY(text.contains("target=\"host\\\"with\\\\odd\\nname\""));

        QProcess check;
        check.start(promtool, {QStringLiteral("check"), QStringLiteral("metrics")});
        QVERIFY(check.waitForStarted());
        check.write(text);
        // promtool reads its standard input to the end, so without closing the channel it would
        // wait for more and never finish.
        check.closeWriteChannel();
        QVERIFY(check.waitForFinished(30000));
        const QByteArray said = check.readAllStandardOutput() + check.readAllStandardError();
        // Output counts as failure even with exit code 0, so a mere lint remark is caught as well.
        QVERIFY2(check.exitCode() == 0 && said.trimmed().isEmpty(), said.constData());
    }

    // Counters and timestamps wait for the refresh; a change of meaning is
    // written at once, with the counters as they are by then.
    void writesOnChangeAndOnRefresh()
    {
        QTemporaryDir dir;
        MetricsCollector collector;
        // A minute is far longer than the first half of this test, so a write seen there cannot
        // come from the refresh.
        collector.setRefreshInterval(60000);
        QSignalSpy changed(&collector, &MetricsCollector::changed);
        collector.setFolder(dir.path());
        QVERIFY(waitForWrite(collector));

        // Made after the first write has been reported, so the counts below start at 0.
        QSignalSpy written(&collector, &MetricsCollector::written);
        collector.heartbeatWritten();
        collector.replyReceived(); // no port chosen yet: answers say nothing
        QTest::qWait(300);
        QCOMPARE(written.count(), 0);
        QCOMPARE(changed.count(), 0);

        collector.setLinkState(LinkState::Kind::Answering, QStringLiteral("ok"));
        // Checked without waiting: changed is emitted inside setLinkState(), while the write
        // follows later through the event loop.
        QCOMPARE(changed.count(), 1);
        QVERIFY(written.wait(5000));
        QFile file(collector.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file has the same line format as a scrape, so the exporter's parser serves here
        // without an exporter. The heartbeat counted before the state change must be in it.
        const Series series = NodeExporter::parse(file.readAll());
        QCOMPARE(series.value(QStringLiteral("tarvelle_heartbeats_total")), 1.0);
        QCOMPARE(series.value(QStringLiteral("tarvelle_board_answering")), 1.0);

        // The same meaning again: nothing.
        collector.setLinkState(LinkState::Kind::Answering, QStringLiteral("ok"));
        // Still 1 after the repeated call, since neither the state nor its text differs.
        QCOMPARE(changed.count(), 1);

        collector.setRefreshInterval(100);
        collector.writeNow();
        // The state change and writeNow() account for two writes; the timer, now at 100 ms, has to
        // bring the others. Hidden files are listed below as well, so a leftover temporary would
        // show.
        QTRY_VERIFY_WITH_TIMEOUT(written.count() >= 4, 5000);
        // Only the file: the temporaries were renamed over it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QLatin1String(MetricsTextfile::fileName)});
    }

    // Whether the board answers, from the events and the link state.
    void boardAnswering_data()
    {
        // These rows set no folder and read snapshot() directly, so they need neither a file nor
        // the event loop.
        QTest::addColumn<Feed>("feed");
        QTest::addColumn<bool>("answering");
        // The feeds below capture this by value, since they run in boardAnswering() after this
        // method and its locals are gone.
        const auto answering = [](MetricsCollector &c) {
            c.setLinkState(LinkState::Kind::Answering, QString());
        };
        QTest::newRow("answering") << Feed(answering) << true;
        QTest::newRow("one miss is not silence") << Feed([=](MetricsCollector &c) {
            answering(c);
            c.noReply();
        }) << true;
        QTest::newRow("not answering") << Feed([=](MetricsCollector &c) {
            answering(c);
            c.setLinkState(LinkState::Kind::NotAnswering, QString());
        }) << false;
        QTest::newRow("withheld keeps answering") << Feed([=](MetricsCollector &c) {
            answering(c);
            c.setLinkState(LinkState::Kind::HeartbeatsWithheld, QString());
        }) << true;
        // In the paused state a reply is what makes the board count as answering; the link state
        // does not have to change again. The next row is the same without the reply and gives
        // false.
        QTest::newRow("paused, then an answer") << Feed([=](MetricsCollector &c) {
            c.setLinkState(LinkState::Kind::AwaitingAnswer, QString());
            c.setLinkState(LinkState::Kind::TimerPaused, QString());
            c.replyReceived();
        }) << true;
        QTest::newRow("paused, nothing heard") << Feed([=](MetricsCollector &c) {
            c.setLinkState(LinkState::Kind::AwaitingAnswer, QString());
            c.setLinkState(LinkState::Kind::TimerPaused, QString());
        }) << false;
        // Losing the port ends an earlier answer, unlike withheld heartbeats above, which keep it.
        QTest::newRow("port gone") << Feed([=](MetricsCollector &c) {
            answering(c);
            c.setLinkState(LinkState::Kind::PortUnavailable, QString());
        }) << false;
    }

    void boardAnswering()
    {
        QFETCH(Feed, feed);
        QFETCH(bool, answering);
        MetricsCollector collector;
        feed(collector);
        QCOMPARE(collector.snapshot().boardAnswering, answering);
    }

#ifndef Q_OS_WIN
    // The service's umask (UMask=0077) must not keep node_exporter, another
    // user, from the file.
    void fileIsReadableByOthersUnderATightUmask()
    {
        QTemporaryDir dir;
        // Under 077 a file created with mode 0666 would end up as 0600. The umask belongs to the
        // whole process, so it is put back before the first check that could leave this method.
        const mode_t previous = ::umask(077);
        QString error;
        const bool ok = MetricsTextfile::writeFile(dir.path(), "tarvelle_x 1\n", &error);
        ::umask(previous);
        QVERIFY2(ok, qPrintable(error));
        const QFileInfo file(QDir(dir.path()).filePath(QLatin1String(MetricsTextfile::fileName)));
        // Group and others may read, but others must not be able to write: the writer has to set
        // the mode itself and not merely open it wide.
        QVERIFY(file.permission(QFileDevice::ReadOther));
        QVERIFY(file.permission(QFileDevice::ReadGroup));
        QVERIFY(!file.permission(QFileDevice::WriteOther));
    }
#endif

    // A folder that is not there: said once, not on every write; the file
    // comes once the folder does.
    void missingFolderIsReportedOnce()
    {
        QTemporaryDir dir;
        // A path inside the temporary folder that is not created until later, so its parent exists
        // but the folder itself does not.
        const QString missing = dir.filePath(QStringLiteral("textfiles"));
        MetricsCollector collector;
        QSignalSpy failed(&collector, &MetricsCollector::writeFailed);
        collector.setFolder(missing);
        QVERIFY(failed.wait(5000));
        // The message has to name the folder, so the user can tell which one is missing.
        QVERIFY(failed.first().first().toString().contains(QStringLiteral("textfiles")));
        for (int i = 0; i < 3; ++i) {
            collector.writeNow();
            // waitForWrite() must be false each time, which shows that the attempts do fail, while
            // the count after the loop stays at the one report made after setFolder().
            QVERIFY(!waitForWrite(collector));
        }
        QCOMPARE(failed.count(), 1);

        QVERIFY(QDir().mkpath(missing));
        // The same collector goes on with the folder it was given before; there is no second
        // setFolder().
        collector.writeNow();
        QVERIFY(waitForWrite(collector));
        QVERIFY(QFile::exists(collector.filePath()));
    }
};

TARVELLE_CORE_TEST_MAIN(TestMetrics)
#include "tst_metrics.moc"
