/*
 * Tests the MQTT publisher from the outside: the documents it builds are checked as JSON, and what
 * it sends is read back from a real mosquitto by separate client processes. The broker tests share
 * one pattern: start a MosquittoBroker, give its settings to an MqttPublisher, wait for a signal,
 * then compare what the broker holds. Publishing is asynchronous, so later changes are mostly
 * polled for with the QTRY macros. Two tests also measure how long the publisher holds up the
 * thread that owns it.
 */
#include "core/mqtt/mqttpublisher.h"
#include "coretestmain.h"
#include "mosquittobroker.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>

#include <signal.h>

namespace
{
// The next three constants are built from this one, so it has to stay above them: globals of one
// file are initialised in the order they are written.
const QString topic = QStringLiteral("tarvelle/test-host");
const QString stateTopic = topic + QStringLiteral("/state");
const QString availability = topic + QStringLiteral("/availability");
const QStringList everything{topic + QStringLiteral("/#"), QStringLiteral("homeassistant/#")};
// 3 discovery documents, the state and the availability.
constexpr int retainedCount = 5;

// The healthy state that the tests start from and change field by field. Its times are fixed and
// in UTC, so documents() can compare the resulting strings exactly on a machine in any time zone.
ExportSnapshot answering()
{
    ExportSnapshot s;
    s.state = LinkState::Kind::Answering;
    s.boardAnswering = true;
    s.text = QStringLiteral("Board answering on ttyACM0");
    s.lastAnswer = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);
    s.periodMinutes = 4;
    s.targets = {{QStringLiteral("192.0.2.1"), true, 0.012}};
    s.lastBootCause = QStringLiteral("orderly_reboot");
    s.lastBootCauseAt = QDateTime(QDate(2026, 1, 2), QTime(3, 0), Qt::UTC);
    return s;
}

// A missing or malformed payload gives an empty object, whose values read as empty strings. A
// polling comparison then simply fails and tries again until the message is there.
QJsonObject json(const QByteArray &payload)
{
    return QJsonDocument::fromJson(payload).object();
}

// How late the owner's event loop runs a 10 ms timer: what a heartbeat timer
// in the same thread would suffer.
class LoopLatency
{
public:
    LoopLatency()
    {
        timer.setInterval(10);
        // restart() returns the time since the previous tick, and the 10 ms that were due are
        // taken off: a tick coming after 60 ms counts as 50 late. A delay is recorded by the tick
        // that follows it, so the event loop has to run again before worst() can show it.
        QObject::connect(&timer, &QTimer::timeout,
                         [this] { worstMs = qMax(worstMs, clock.restart() - 10); });
        clock.start();
        timer.start();
    }
    qint64 worst() const { return worstMs; }

private:
    QTimer timer;
    QElapsedTimer clock;
    qint64 worstMs = 0;
};
} // namespace

class TestMqttPublisher : public QObject
{
    Q_OBJECT

private slots:
    // Skipping here skips the whole class, documents() and checkSensorValue() included, although
    // those two start no broker.
    void initTestCase()
    {
        const QString missing = MosquittoBroker::missingProgram();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing + QStringLiteral(" is not installed")));
    }

    // The state document and the discovery: what Home Assistant reads.
    void documents()
    {
        const QJsonObject state = json(MqttPublisher::stateDocument(answering()));
        QCOMPARE(state.value(QStringLiteral("state")).toString(), QStringLiteral("answering"));
        QCOMPARE(state.value(QStringLiteral("level")).toString(), QStringLiteral("protected"));
        QCOMPARE(state.value(QStringLiteral("last_answer")).toString(),
                 QStringLiteral("2026-01-02T03:04:05.000Z"));
        QCOMPARE(state.value(QStringLiteral("period_minutes")).toInt(), 4);
        QCOMPARE(state.value(QStringLiteral("last_boot_cause")).toString(),
                 QStringLiteral("orderly_reboot"));
        QCOMPARE(state.value(QStringLiteral("last_boot_cause_at")).toString(),
                 QStringLiteral("2026-01-02T03:00:00.000Z"));
        const QJsonObject target =
            state.value(QStringLiteral("targets")).toArray().at(0).toObject();
        QCOMPARE(target.value(QStringLiteral("target")).toString(), QStringLiteral("192.0.2.1"));
        QCOMPARE(target.value(QStringLiteral("up")).toBool(), true);
        // With no apps in the snapshot the key is absent altogether, not an empty array.
        QVERIFY(!state.contains(QStringLiteral("apps")));
        ExportSnapshot kicked = answering();
        kicked.apps = {{QStringLiteral("signage-player"), false, QDateTime(), 2}};
        const QJsonObject app = json(MqttPublisher::stateDocument(kicked))
                                    .value(QStringLiteral("apps"))
                                    .toArray()
                                    .at(0)
                                    .toObject();
        QCOMPARE(app.value(QStringLiteral("app")).toString(), QStringLiteral("signage-player"));
        QCOMPARE(app.value(QStringLiteral("up")).toBool(), false);
        QCOMPARE(app.value(QStringLiteral("misses")).toInt(), 2);
        // isNull() is true for a JSON null but not for a missing key, so this asks that last_kick
        // is present even though the app has no kick time. The two time fields of the silent state
        // below are held to the same rule.
        QVERIFY(app.value(QStringLiteral("last_kick")).isNull());

        ExportSnapshot silent;
        silent.state = LinkState::Kind::PortUnavailable;
        const QJsonObject none = json(MqttPublisher::stateDocument(silent));
        QVERIFY(none.value(QStringLiteral("last_answer")).isNull());
        QVERIFY(none.value(QStringLiteral("last_boot_cause_at")).isNull());
        QCOMPARE(none.value(QStringLiteral("level")).toString(), QStringLiteral("unprotected"));

        const auto discovery =
            MqttPublisher::discoveryMessages(topic, QStringLiteral("test-host"), "1.2.3");
        // Each discovery document has to point at the same state and availability topics and carry
        // the same device identifier, which is what makes Home Assistant group the sensors under
        // one device.
        QStringList topics;
        QSet<QString> ids;
        for (const auto &message : discovery) {
            topics << message.first;
            const QJsonObject config = json(message.second);
            QCOMPARE(config.value(QStringLiteral("state_topic")).toString(), stateTopic);
            QCOMPARE(config.value(QStringLiteral("availability_topic")).toString(), availability);
            QCOMPARE(config.value(QStringLiteral("device"))
                         .toObject()
                         .value(QStringLiteral("identifiers"))
                         .toArray(),
                     QJsonArray{QStringLiteral("tarvelle_test-host")});
            ids.insert(config.value(QStringLiteral("unique_id")).toString());
        }
        // Comparing the lists fixes the order of the messages as well as their topics.
        QCOMPARE(topics, (QStringList{
                             QStringLiteral("homeassistant/binary_sensor/tarvelle_test-host/"
                                            "protected/config"),
                             QStringLiteral("homeassistant/sensor/tarvelle_test-host/state/config"),
                             QStringLiteral("homeassistant/sensor/tarvelle_test-host/"
                                            "last_answer/config"),
                             QStringLiteral("homeassistant/sensor/tarvelle_test-host/"
                                            "last_reset/config"),
                         }));
        // A set drops duplicates, so a size of 4 proves that the four sensors have different
        // unique ids; two sharing one, or two without any, would leave fewer.
        QCOMPARE(ids.size(), 4);
    }

    // Retained discovery, state and availability; a new state replaces the
    // old; an orderly stop says offline.
    void publishesRetainedDiscoveryAndState()
    {
        MosquittoBroker broker;
        QVERIFY(broker.start());
        MqttPublisher publisher(broker.settings(topic));
        // The state is set before start(), so the first connection already has something to
        // publish. The spy too has to exist before start(), or it could miss the signal.
        publisher.setState(answering());
        QSignalSpy connected(&publisher, &MqttPublisher::connected);
        QVERIFY(publisher.start());
        QVERIFY(connected.wait(10000));

        // The reader subscribes after the publisher has connected and asks for retained messages
        // only, so what it gets was stored by the broker and not just passed through.
        auto held = broker.retained(everything, retainedCount);
        QCOMPARE(held.size(), retainedCount);
        QCOMPARE(held.value(availability), QByteArray("online"));
        QCOMPARE(json(held.value(stateTopic)).value(QStringLiteral("state")).toString(),
                 QStringLiteral("answering"));
        QVERIFY(held.contains(
            QStringLiteral("homeassistant/binary_sensor/tarvelle_test-host/protected/config")));

        ExportSnapshot silent = answering();
        silent.state = LinkState::Kind::NotAnswering;
        silent.boardAnswering = false;
        publisher.setState(silent);
        // setState() returns before the broker has the message, hence the polling: each try runs a
        // new mosquitto_sub and compares what the topic holds by then.
        QTRY_COMPARE_WITH_TIMEOUT(json(broker.retained({stateTopic}, 1).value(stateTopic))
                                      .value(QStringLiteral("state"))
                                      .toString(),
                                  QStringLiteral("not-answering"), 10000);

        publisher.stop();
        // Read once, without polling: stop() has to get the offline message out before it returns.
        QCOMPARE(broker.retained({availability}, 1).value(availability), QByteArray("offline"));
    }

    // The check's sensor as Home Assistant reads it: its value template
    // rendered by Jinja2 over the state document. A check not judged yet is
    // unknown ("None"), neither a problem nor the end of one.
    void checkSensorValue_data()
    {
        QTest::addColumn<bool>("up");
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<QString>("shown");
        QTest::newRow("pass") << true << "pass"
                              << "OFF";
        QTest::newRow("fail") << false << "fail"
                              << "ON";
        // A verdict of "unknown" is a judgement and shows as a problem, unlike the two rows below
        // it, whose checks have not been judged.
        QTest::newRow("unknown") << false << "unknown"
                                 << "ON";
        QTest::newRow("pending") << false << "pending"
                                 << "None";
        QTest::newRow("not run") << false << "not run"
                                 << "None";
        // An empty verdict leaves the check out of the snapshot. The template must cope with a
        // state document that lacks its check, and end the problem.
        QTest::newRow("gone") << false << QString() << "OFF";
    }

    void checkSensorValue()
    {
        QFETCH(bool, up);
        QFETCH(QString, verdict);
        QFETCH(QString, shown);
        QString sensor;
        for (const auto &message : MqttPublisher::discoveryMessages(
                 topic, QStringLiteral("host"), QStringLiteral("1.0"), {QStringLiteral("web")})) {
            // checkDiscoveryTopic() names the one document that belongs to the check; the general
            // sensors in the list are passed over. If none matches, sensor stays empty and the
            // check after the loop fails, before an empty template could render to nothing.
            if (message.first == MqttPublisher::checkDiscoveryTopic(topic, QStringLiteral("web")))
                sensor = json(message.second).value(QStringLiteral("value_template")).toString();
        }
        QVERIFY(!sensor.isEmpty());
        ExportSnapshot s = answering();
        // The boolean just before the verdict is true for "pending" and "not run" alone. Those
        // rows have up false like the failing one, so up by itself cannot tell them from a
        // failure.
        if (!verdict.isEmpty())
            s.checks = {{QStringLiteral("web"), QStringLiteral("http"), up, 0.2, QDateTime(),
                         verdict == QLatin1String("pending") || verdict == QLatin1String("not run"),
                         verdict}};
        // The template goes in as an argument and the state document through standard input,
        // parsed under the name value_json that Home Assistant's templates use. Jinja2 prints a
        // none value as "None", which is the text the rows expect.
        QProcess jinja;
        jinja.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral("-c"),
                     QStringLiteral("import json, sys, jinja2\n"
                                    "print(jinja2.Environment().from_string(sys.argv[1]).render("
                                    "value_json=json.load(sys.stdin)), end='')"),
                     sensor});
        QVERIFY(jinja.waitForStarted());
        jinja.write(MqttPublisher::stateDocument(s));
        // json.load() reads to the end of its input: with the channel left open, Python would wait
        // for more and the test would run into its timeout.
        jinja.closeWriteChannel();
        QVERIFY(jinja.waitForFinished(10000));
        QVERIFY2(jinja.exitCode() == 0, jinja.readAllStandardError().constData());
        QCOMPARE(QString::fromUtf8(jinja.readAllStandardOutput()).trimmed(), shown);
    }

    // A check's binary sensor comes with the check (a problem while it
    // fails) and goes with it.
    void checkSensorsComeAndGo()
    {
        MosquittoBroker broker;
        QVERIFY(broker.start());
        MqttPublisher publisher(broker.settings(topic));
        publisher.setState(answering());
        QSignalSpy connected(&publisher, &MqttPublisher::connected);
        QVERIFY(publisher.start());
        QVERIFY(connected.wait(10000));
        const QString sensor = MqttPublisher::checkDiscoveryTopic(topic, QStringLiteral("web"));
        // checkDiscoveryTopic() is given no host name, so tarvelle_test-host comes from the topic
        // tarvelle/test-host, with the slash turned into an underscore.
        QCOMPARE(sensor,
                 QStringLiteral("homeassistant/binary_sensor/tarvelle_test-host/check_web/config"));

        ExportSnapshot failing = answering();
        failing.checks = {{QStringLiteral("web"), QStringLiteral("http"), false, 0.2, QDateTime(),
                           false, QStringLiteral("fail")}};
        publisher.setState(failing);
        QMap<QString, QByteArray> held;
        // The assignment inside the condition keeps the last reading, so the comparisons below
        // look at the very messages that ended the wait.
        QTRY_VERIFY_WITH_TIMEOUT((held = broker.retained(everything, retainedCount + 1)).size() ==
                                     retainedCount + 1,
                                 10000);
        const QJsonObject config = json(held.value(sensor));
        QCOMPARE(config.value(QStringLiteral("device_class")).toString(),
                 QStringLiteral("problem"));
        QCOMPARE(config.value(QStringLiteral("name")).toString(), QStringLiteral("Check web"));
        const QJsonObject web = json(held.value(stateTopic))
                                    .value(QStringLiteral("checks"))
                                    .toObject()
                                    .value(QStringLiteral("web"))
                                    .toObject();
        QCOMPARE(web.value(QStringLiteral("kind")).toString(), QStringLiteral("http"));
        // The default of true makes a missing "up" fail here; with the usual default of false it
        // would pass as a failing check.
        QCOMPARE(web.value(QStringLiteral("up")).toBool(true), false);

        // The same state without the check: its retained discovery document has to disappear from
        // the broker, or each new subscriber would still be told of the sensor. The wait of one
        // second keeps a poll short when fewer messages are held than asked for.
        publisher.setState(answering());
        QTRY_VERIFY_WITH_TIMEOUT(
            !broker.retained(everything, retainedCount + 1, 1).contains(sensor), 10000);
        publisher.stop();
    }

    void wrongPasswordIsReported()
    {
        MosquittoBroker broker;
        QVERIFY(broker.start());
        MqttPublisher publisher(broker.settingsWithWrongPassword(topic));
        QSignalSpy problem(&publisher, &MqttPublisher::problem);
        QSignalSpy connected(&publisher, &MqttPublisher::connected);
        // start() succeeds even though the login will not: the broker's refusal arrives later,
        // through the problem signal.
        QVERIFY(publisher.start());
        QVERIFY(problem.wait(10000));
        QVERIFY2(problem.first().first().toString().contains(QStringLiteral("refused")),
                 qPrintable(problem.first().first().toString()));
        QCOMPARE(connected.count(), 0);
        // The reader uses the right password, so an empty result means that the refused publisher
        // left no availability behind, not even an offline one. Nothing is expected, so the full
        // wait passes, kept to one second.
        QVERIFY(broker.retained({availability}, 1, 1).isEmpty());
    }

    // A program that dies without a word: the broker's last will says so.
    void killedPublisherGoesOffline()
    {
        MosquittoBroker broker;
        QVERIFY(broker.start());
        const MqttSettings s = broker.settings(topic);
        QProcess publisher;
        publisher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The order of the arguments is the one the test publisher reads by position: host, port,
        // user, password file, topic. With another number of them it exits with code 2.
        publisher.start(QStringLiteral(TEST_PUBLISHER_EXE),
                        {s.host, QString::number(s.port), s.user, s.passwordFile, s.topic});
        QVERIFY(publisher.waitForStarted());
        QByteArray said;
        // Reading removes the output from the process's buffer, so the pieces are added up;
        // "connected" may arrive split over several reads.
        QTRY_VERIFY_WITH_TIMEOUT((said += publisher.readAllStandardOutput()).contains("connected"),
                                 10000);
        // The broker must hold "online" before the kill, or the "offline" expected afterwards
        // would not show a change.
        QTRY_COMPARE_WITH_TIMEOUT(broker.retained({availability}, 1).value(availability),
                                  QByteArray("online"), 10000);

        ::kill(pid_t(publisher.processId()), SIGKILL);
        // SIGKILL leaves the publisher no chance to send anything itself. The system closes its
        // connection, the broker notices and publishes the will in its place.
        QVERIFY(publisher.waitForFinished(5000));
        QTRY_COMPARE_WITH_TIMEOUT(broker.retained({availability}, 1).value(availability),
                                  QByteArray("offline"), 10000);
    }

    // A broker down at the start, up, then restarted without its retained
    // messages: everything comes again, the newest state included, and the
    // owner's event loop never waits on any of it.
    void brokerRestartPublishesEverythingAgain()
    {
        // Constructed but not started: the port is already chosen, so settings() is valid while
        // nothing listens there yet.
        MosquittoBroker broker;
        LoopLatency latency;
        MqttPublisher publisher(broker.settings(topic));
        // Short delays let the publisher come back well within the 15 seconds that each wait below
        // allows.
        publisher.setReconnectDelays(1, 2);
        publisher.setState(answering());
        QSignalSpy connected(&publisher, &MqttPublisher::connected);
        QSignalSpy disconnected(&publisher, &MqttPublisher::disconnected);
        // An absent broker is no reason for start() to fail; the publisher keeps trying, and the
        // 1.5 seconds that follow show that it does not claim a connection meanwhile.
        QVERIFY(publisher.start());
        QTest::qWait(1500);
        QCOMPARE(connected.count(), 0);

        QVERIFY(broker.start());
        QVERIFY(connected.wait(15000));
        QCOMPARE(broker.retained(everything, retainedCount).size(), retainedCount);

        broker.stop();
        QVERIFY(disconnected.wait(10000));
        ExportSnapshot paused = answering();
        paused.state = LinkState::Kind::TimerPaused;
        // Set while there is no connection, this state has to be kept and sent on the next one.
        // The restarted broker remembers nothing, so whatever it holds afterwards was published
        // anew.
        publisher.setState(paused);
        QTest::qWait(2500); // reconnection attempts fail meanwhile

        QVERIFY(broker.start());
        QVERIFY(connected.wait(15000));
        const auto held = broker.retained(everything, retainedCount);
        QCOMPARE(held.size(), retainedCount);
        QCOMPARE(held.value(availability), QByteArray("online"));
        QCOMPARE(json(held.value(stateTopic)).value(QStringLiteral("state")).toString(),
                 QStringLiteral("paused"));
        // The limit also covers the test's own steps: start(), stop() and retained() block this
        // thread without running its event loop, so a slow step added here counts as latency too.
        QVERIFY2(latency.worst() < 500, qPrintable(QString::number(latency.worst())));
    }

    // A broker that stops reading: publications pile up in libmosquitto's
    // queue, not in the caller's thread; the newest arrives once it reads
    // again.
    void stalledBrokerNeverBlocksTheOwner()
    {
        MosquittoBroker broker;
        QVERIFY(broker.start());
        MqttPublisher publisher(broker.settings(topic));
        QSignalSpy connected(&publisher, &MqttPublisher::connected);
        QVERIFY(publisher.start());
        QVERIFY(connected.wait(10000));

        // A stopped process keeps its connections open, so the publisher sees no disconnect. The
        // system goes on taking data for the broker until the socket buffers are full, and from
        // then on it has to be queued.
        broker.pause();
        LoopLatency latency;
        ExportSnapshot s = answering();
        s.text = QString(4000, QLatin1Char('x')); // fills the socket's buffers soon
        qint64 slowest = 0;
        for (int i = 0; i < 1000; ++i) {
            // The counter makes each snapshot different from the one before, so there is a new
            // state to publish every time.
            s.heartbeats = quint64(i);
            QElapsedTimer call;
            call.start();
            publisher.setState(s);
            slowest = qMax(slowest, call.elapsed());
            // Every 50th call lets the event loop run for 20 ms, 20 times in all. Without these
            // pauses the latency timer would get no tick during the loop, and the loop's own
            // length would be measured as a delay.
            if (i % 50 == 0)
                QTest::qWait(20);
        }
        // Two separate limits: one for the longest single setState() call, one for how late the
        // event loop ran between the calls.
        QVERIFY2(slowest < 200, qPrintable(QString::number(slowest)));
        QVERIFY2(latency.worst() < 500, qPrintable(QString::number(latency.worst())));
        broker.resume();
        QTRY_COMPARE_WITH_TIMEOUT(
            json(broker.retained({stateTopic}, 1).value(stateTopic)).value(QStringLiteral("text")),
            QJsonValue(s.text), 20000);

        // Ending while the broker takes nothing: the goodbye is given up on.
        broker.pause();
        QElapsedTimer ending;
        ending.start();
        // Called with the broker stopped again, stop() cannot count on its message being taken, so
        // it must give up within the 3 seconds checked below.
        publisher.stop();
        QVERIFY2(ending.elapsed() < 3000, qPrintable(QString::number(ending.elapsed())));
        broker.resume();
    }

    // Home Assistant announces itself: the discovery comes again.
    void homeAssistantOnlineRepublishesDiscovery()
    {
        MosquittoBroker broker;
        QVERIFY(broker.start());
        MqttPublisher publisher(broker.settings(topic));
        QSignalSpy connected(&publisher, &MqttPublisher::connected);
        QVERIFY(publisher.start());
        QVERIFY(connected.wait(10000));

        // Each plus sign stands for one topic level, so the filter matches the sensors' config
        // topics but not homeassistant/status. The process ends after 3 live messages, and its end
        // is the sign that the discovery came again; the scoped pointer deletes it, as
        // subscribeLive() leaves it to the caller.
        QScopedPointer<QProcess> live(
            broker.subscribeLive({QStringLiteral("homeassistant/+/+/+/config")}, 3));
        // Until the subscription is in place, an announcement may go unseen.
        const auto announceUntilSeen = [&] {
            broker.publish(QStringLiteral("homeassistant/status"), "online");
            // The state is asked first because waitForFinished() returns false for a process that
            // has already ended. Otherwise its 500 ms set the pace between two announcements.
            return live->state() == QProcess::NotRunning || live->waitForFinished(500);
        };
        QTRY_VERIFY_WITH_TIMEOUT(announceUntilSeen(), 15000);
        const QByteArray said = live->readAllStandardOutput();
        // Trimming removes the last newline, which would otherwise add an empty fourth line.
        const QList<QByteArray> lines = said.trimmed().split('\n');
        QCOMPARE(lines.size(), 3);
        for (const QByteArray &line : lines)
            QVERIFY2(line.startsWith("homeassistant/"), line.constData());
    }
};

TARVELLE_CORE_TEST_MAIN(TestMqttPublisher)
#include "tst_mqttpublisher.moc"
