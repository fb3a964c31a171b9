#pragma once

#include "core/exports/exportsnapshot.h"
#include "core/exports/mqttsettings.h"
#include "core/mqtt/mosquittolibrary.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVector>
#include <QWaitCondition>

#include <atomic>

class QThread;
class QTimer;

// Publishes the monitor's state to an MQTT broker with libmosquitto (Linux
// only for now), for dashboards and Home Assistant. It only publishes: no
// topic it reads can command the board.
//
//   <topic>/availability  "online", retained; the broker's last will sets it
//                         "offline" when the program dies, stop() does so
//                         when it ends in order
//   <topic>/state         a retained JSON document (stateDocument())
//   homeassistant/...     discovery: a binary sensor "protected", a sensor
//                         for the state and one for the last answer, all of
//                         one device for this machine; sent again whenever
//                         Home Assistant says "online" on homeassistant/status
//
// Nothing here waits on the network in the owner's thread. The first
// connection (name lookup included) is made on a short-lived thread of its
// own, retried with back-off; then libmosquitto's own thread
// (mosquitto_loop_start) keeps the connection, reconnects with back-off and
// reports through callbacks that are posted to the owner's thread. Every
// (re)connection publishes availability, discovery and state afresh, so a
// restarted broker without persistence has them all again.
class MqttPublisher : public QObject
{
    Q_OBJECT

public:
    static constexpr int keepAliveSeconds = 30;
    static constexpr int refreshMs = 60000;
    static constexpr const char *discoveryPrefix = "homeassistant";

    explicit MqttPublisher(const MqttSettings &settings, QObject *parent = nullptr);
    // stop()
    ~MqttPublisher() override;

    // The back-off between attempts: the first wait, doubled up to the
    // longest. Before start().
    void setReconnectDelays(int firstSeconds, int longestSeconds);

    // Begins connecting and returns at once. False (problem() says why)
    // when the settings cannot work or the library refuses them.
    bool start();
    // Says "offline", disconnects and ends the threads: waits about a
    // second at most for a broker that does not take the goodbye.
    void stop();
    bool isConnected() const { return connectedNow; }

    QString stateTopic() const;
    QString availabilityTopic() const;
    static QString homeAssistantStatusTopic();

    // {"state":"answering","level":"protected","text":"…","board_answering":
    // true,"withheld":false,"last_answer":"2026-01-01T12:00:03.000Z" or null,
    // "last_heartbeat":…,"period_minutes":5,"targets":[{"target":"…","up":
    // true,"duration_seconds":0.012}],"checks":{"web":{"kind":"http","up":
    // false,"duration_seconds":0.2,"last_run":…}},"version":"…"}
    static QByteArray stateDocument(const ExportSnapshot &snapshot);
    // The discovery topics and their documents, for the given prefix topic:
    // the monitor's own entities, and a binary sensor (a problem while it
    // fails) for each of the checks named.
    static QVector<QPair<QString, QByteArray>>
    discoveryMessages(const QString &topic, const QString &hostName, const QString &version,
                      const QStringList &checks = QStringList());
    // The discovery topic of a check's binary sensor.
    static QString checkDiscoveryTopic(const QString &topic, const QString &check);

public slots:
    // The newest state: published at once when connected, kept for the next
    // connection otherwise.
    void setState(const ExportSnapshot &snapshot);

signals:
    void connected();
    void disconnected();
    // A connection attempt or a publication failed: the library's words.
    // Repeated failures of the same kind are reported once.
    void problem(const QString &text);

private:
    // Run on libmosquitto's thread; post to the owner.
    static void onConnect(mosquitto *client, void *self, int rc);
    static void onDisconnect(mosquitto *client, void *self, int rc);
    static void onMessage(mosquitto *client, void *self, const mosquitto_message *message);

    void connectLoop(); // on the connecting thread
    void handleConnected(int rc);
    void handleDisconnected(int rc);
    void publishAll();
    void publishState();
    bool publish(const QString &topic, const QByteArray &payload);
    void report(const QString &text);

    MosquittoLibrary lib;
    MqttSettings config;
    QString password;
    mosquitto *client = nullptr;
    QThread *connector = nullptr;
    QTimer *refreshTimer;
    ExportSnapshot latest;
    QStringList announcedChecks; // whose sensors the broker holds
    bool connectedNow = false;
    QString lastProblem;
    int firstDelaySeconds = 1;
    int longestDelaySeconds = 60;

    // Shared with the connecting thread and libmosquitto's.
    std::atomic<bool> stopping{false};
    std::atomic<bool> loopRunning{false};
    std::atomic<bool> goodbyeDone{false};
    QMutex wakeLock;
    QWaitCondition wake;
};
