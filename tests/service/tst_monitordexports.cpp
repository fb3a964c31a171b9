// The real tarvelle-monitord against the virtual board, seen the way a
// Prometheus server and an MQTT dashboard see it: node_exporter's textfile
// collector scraping its metrics folder through each state, and Debian's
// mosquitto holding its retained state, its availability and its last will.

#include "coretestmain.h"
#include "mosquittobroker.h"
#include "nodeexporter.h"
#include "servicerun.h"
#include "testtimescale.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <csignal>

namespace
{
// What is seen here does not hang on the board's own 3 s: a short tick, so
// that the tests wait for ticks, not for seconds.
constexpr int shortTickMs = 300;
// On top of a few short ticks: a busy machine's delays.
constexpr int busyMs = 2000;
constexpr int startupMs = 8000;

QString linkState(const char *key)
{
    return QStringLiteral("tarvelle_link_state{state=\"%1\"}").arg(QLatin1String(key));
}

const QString checkUp =
    QStringLiteral("tarvelle_check_up{check=\"ping\",kind=\"ping\",target=\"127.0.0.1\"}");

// Scrapes until the series say the link is in this state, or timeoutMs.
NodeExporter::Series scrapeInState(NodeExporter &node, const char *key, int timeoutMs)
{
    NodeExporter::Series series;
    waitUntil(
        [&] {
            series = node.scrapeSeries();
            return series.value(linkState(key)) == 1.0;
        },
        timeoutMs);
    return series;
}

#ifdef TARVELLE_HAVE_MQTT
// A service publishing to the broker under topic, its board answering.
bool startPublishingService(ServiceRun &run, const MosquittoBroker &broker, const QString &topic,
                            const QByteArray &extraKeys = QByteArray())
{
    if (!run.writeConfig(run.portKey() + extraKeys))
        return false;
    {
        QSettings config(run.configFile(), QSettings::IniFormat);
        broker.settings(topic).write(&config);
    }
    return run.rig.plugBoard() && run.start();
}

QString retainedState(const MosquittoBroker &broker, const QString &topic)
{
    const QByteArray document = broker.retained({topic + QStringLiteral("/state")}, 1)
                                    .value(topic + QStringLiteral("/state"));
    return QJsonDocument::fromJson(document).object().value(QStringLiteral("state")).toString();
}
#endif
} // namespace

class TestMonitordExports : public QObject
{
    Q_OBJECT

private slots:
    void metricsFollowEachState();
    void mqttLastWillOnKill();
    void mqttBrokerRestartRepublishes();
};

// Answering, withheld (ping mode, the host silent), port gone, board silent:
// each shows in a scrape, with the counters that led there.
void TestMonitordExports::metricsFollowEachState()
{
    if (NodeExporter::program().isEmpty())
        QSKIP("prometheus-node-exporter is not installed");
    ServiceRun run(QStringLiteral("metrics"));
    QVERIFY(run.isValid());
    run.heartbeatIntervalMs = shortTickMs;
    QVERIFY(installPingStub(run.rig, 0));
    QVERIFY(run.writeConfig(run.portKey() +
                            "Ping_mode=true\nPing_mode_Addr=127.0.0.1\nPingTimeOut=200\n"));
    const QString textfiles = run.rig.path(QStringLiteral("textfiles"));
    QVERIFY(QDir().mkpath(textfiles));
    BoardProcess *board = run.rig.plugBoard();
    QVERIFY(board);
    QVERIFY(run.start({QStringLiteral("--metrics-dir"), textfiles}));
    NodeExporter node;
    QVERIFY(node.start(textfiles));

    // Answering, its check up.
    NodeExporter::Series s;
    QVERIFY(waitUntil(
        [&] {
            s = node.scrapeSeries();
            return s.value(linkState("answering")) == 1.0 && s.value(checkUp) == 1.0;
        },
        2 * shortTickMs + startupMs));
    QCOMPARE(s.value(QStringLiteral("node_textfile_scrape_error"), -1), 0.0);
    QVERIFY(
        s.contains(QStringLiteral("node_textfile_mtime_seconds{file=\"%1\"}")
                       .arg(QDir(textfiles).filePath(QStringLiteral("tarvelle_monitor.prom")))));
    QCOMPARE(s.value(QStringLiteral("tarvelle_board_answering")), 1.0);
    QCOMPARE(s.value(QStringLiteral("tarvelle_heartbeats_withheld")), 0.0);
    QCOMPARE(s.value(QStringLiteral("tarvelle_period_seconds")), 300.0);
    QCOMPARE(s.value(QStringLiteral("tarvelle_build_info{version=\"%1\"}")
                         .arg(QLatin1String(TARVELLE_VERSION))),
             1.0);
    QCOMPARE(s.value(QStringLiteral("tarvelle_board_resets_total"), -1), 0.0);
    QCOMPARE(s.value(QStringLiteral("tarvelle_reset_budget_remaining"), -1), 3.0);

    // The host stops answering: heartbeats withheld, the board still answers.
    QVERIFY(writeFile(run.rig.path(QStringLiteral("ping-exit")), "1"));
    s = scrapeInState(node, "withheld", 2 * shortTickMs + busyMs);
    QCOMPARE(s.value(linkState("withheld")), 1.0);
    QCOMPARE(s.value(linkState("answering")), 0.0);
    QCOMPARE(s.value(QStringLiteral("tarvelle_heartbeats_withheld")), 1.0);
    QCOMPARE(s.value(checkUp), 0.0);
    QCOMPARE(s.value(QStringLiteral("tarvelle_board_answering")), 1.0);
    QVERIFY(s.value(QStringLiteral("tarvelle_heartbeats_total")) >= 1);
    QVERIFY(s.value(QStringLiteral("tarvelle_replies_total")) >= 2);
    const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000;
    QVERIFY(qAbs(s.value(QStringLiteral("tarvelle_last_answer_timestamp_seconds")) - now) < 30);
    QVERIFY(qAbs(s.value(QStringLiteral("tarvelle_last_heartbeat_timestamp_seconds")) - now) < 30);

    // The host answers again, then the board's port goes away.
    QVERIFY(writeFile(run.rig.path(QStringLiteral("ping-exit")), "0"));
    s = scrapeInState(node, "answering", 2 * shortTickMs + busyMs);
    QCOMPARE(s.value(QStringLiteral("tarvelle_heartbeats_withheld")), 0.0);
    board->stop();
    s = scrapeInState(node, "unavailable", 2 * shortTickMs + busyMs);
    QCOMPARE(s.value(linkState("unavailable")), 1.0);
    QCOMPARE(s.value(QStringLiteral("tarvelle_board_answering")), 0.0);
    QVERIFY(s.value(QStringLiteral("tarvelle_port_open_failures_total")) >= 1);

    // A board that never answers on the port.
    QVERIFY(run.rig.plugBoard({QStringLiteral("--silent")}));
    s = scrapeInState(node, "not-answering", 4 * shortTickMs + startupMs);
    QCOMPARE(s.value(linkState("not-answering")), 1.0);
    QCOMPARE(s.value(QStringLiteral("tarvelle_board_answering")), 0.0);
    QVERIFY(s.value(QStringLiteral("tarvelle_requests_unanswered_total")) >= 2);
    QVERIFY(run.service.isRunning());
}

// Killed without a goodbye, the service leaves its last will: "offline".
// Its Metrics_dir key works as --metrics-dir does.
void TestMonitordExports::mqttLastWillOnKill()
{
#ifndef TARVELLE_HAVE_MQTT
    QSKIP("built without MQTT");
#else
    if (!MosquittoBroker::missingProgram().isEmpty())
        QSKIP(qPrintable(MosquittoBroker::missingProgram() + QStringLiteral(" is not installed")));
    MosquittoBroker broker;
    QVERIFY(broker.start());
    ServiceRun run(QStringLiteral("mqtt kill"));
    QVERIFY(run.isValid());
    run.heartbeatIntervalMs = shortTickMs;
    const QString textfiles = run.rig.path(QStringLiteral("textfiles"));
    QVERIFY(QDir().mkpath(textfiles));
    const QString topic = QStringLiteral("tarvelle/killed");
    QVERIFY(startPublishingService(run, broker, topic, "Metrics_dir=" + textfiles.toUtf8() + '\n'));

    const QString availability = topic + QStringLiteral("/availability");
    QVERIFY(waitUntil([&] { return retainedState(broker, topic) == QLatin1String("answering"); },
                      shortTickMs + startupMs));
    QCOMPARE(broker.retained({availability}, 1).value(availability), QByteArray("online"));
    // Discovery: the binary sensor and the two sensors of this machine's device.
    QCOMPARE(broker.retained({QStringLiteral("homeassistant/#")}, 3).size(), 3);
    QVERIFY(QFile::exists(QDir(textfiles).filePath(QStringLiteral("tarvelle_monitor.prom"))));
    QVERIFY(readLines(run.journalFile()).filter(QStringLiteral("MQTT: publishing to")).size() == 1);

    QVERIFY(run.service.sendSignal(SIGKILL));
    QVERIFY(run.service.waitForExit(5000));
    QVERIFY(waitUntil(
        [&] { return broker.retained({availability}, 1).value(availability) == "offline"; },
        10000));
#endif
}

// While the broker is down the heartbeats keep their pace, judged on the
// short tick to a half tick; once it is back (empty: it keeps nothing),
// availability, discovery and state are there again.
void TestMonitordExports::mqttBrokerRestartRepublishes()
{
#ifndef TARVELLE_HAVE_MQTT
    QSKIP("built without MQTT");
#else
    if (!MosquittoBroker::missingProgram().isEmpty())
        QSKIP(qPrintable(MosquittoBroker::missingProgram() + QStringLiteral(" is not installed")));
    MosquittoBroker broker;
    QVERIFY(broker.start());
    ServiceRun run(QStringLiteral("mqtt restart"));
    QVERIFY(run.isValid());
    run.heartbeatIntervalMs = shortTickMs;
    const QString topic = QStringLiteral("tarvelle/restarted");
    QVERIFY(startPublishingService(run, broker, topic));
    QVERIFY(waitUntil([&] { return retainedState(broker, topic) == QLatin1String("answering"); },
                      shortTickMs + startupMs));

    // Down for some 4 s: the publisher's attempts 1 s and 3 s after the drop
    // fall among these heartbeats.
    constexpr int beatsWhileDown = 14;
    broker.stop();
    BoardProcess *board = run.rig.board();
    const int before = board->requests(QStringLiteral("~U")).size();
    QVERIFY(waitUntil(
        [&] { return board->requests(QStringLiteral("~U")).size() >= before + beatsWhileDown; },
        beatsWhileDown * shortTickMs + 4000));
    const QVector<BoardEvent> beats = board->requests(QStringLiteral("~U")).mid(before);
    const qint64 slack = scaledWaitMs(shortTickMs / 2);
    for (int i = 1; i < beats.size(); ++i) {
        const qint64 gap = beats.at(i).wallMs - beats.at(i - 1).wallMs;
        QVERIFY2(
            qAbs(gap - shortTickMs) <= slack,
            qPrintable(
                QStringLiteral("heartbeat %1 came %2 ms after the one before").arg(i).arg(gap)));
    }

    QVERIFY(broker.start());
    const QString availability = topic + QStringLiteral("/availability");
    // The publisher's next attempt, some 4 s on, and more.
    QVERIFY(waitUntil(
        [&] { return broker.retained({availability}, 1, 2).value(availability) == "online"; },
        60000));
    QCOMPARE(retainedState(broker, topic), QStringLiteral("answering"));
    QCOMPARE(broker.retained({QStringLiteral("homeassistant/#")}, 3).size(), 3);
    QVERIFY(run.service.isRunning());
#endif
}

TARVELLE_CORE_TEST_MAIN(TestMonitordExports)
#include "tst_monitordexports.moc"
