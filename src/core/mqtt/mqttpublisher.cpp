/*
 * Publishes a monitor's state as retained JSON over MQTT, with the discovery documents Home
 * Assistant needs to make sensors of it. start() prepares a client and leaves the first connection
 * to a thread running connectLoop(); once that succeeds, libmosquitto's own thread takes over. The
 * library's callbacks run there and queue their work to this object's thread, where the snapshot,
 * the connection flag and the announced checks are used. The stop and goodbye flags cross the
 * threads, with one mutex and wait condition to wake a sleeper. stop() ends both threads before it
 * destroys the client.
 */
#include "core/mqtt/mqttpublisher.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>
#include <QThread>
#include <QTimer>

namespace
{
QJsonValue isoTime(const QDateTime &at)
{
    // A time not known yet becomes JSON null, which the "last_answer" template turns into None. A
    // known one is written in UTC: 14:00 at UTC+2 gives 12:00:00.000Z.
    if (!at.isValid())
        return QJsonValue(QJsonValue::Null);
    return at.toUTC().toString(Qt::ISODateWithMs);
}

QString levelKey(LinkState::Level level)
{
    switch (level) {
    case LinkState::Level::Protected:
        return QStringLiteral("protected");
    case LinkState::Level::Warning:
        return QStringLiteral("warning");
    case LinkState::Level::Unprotected:
        break;
    }
    return QStringLiteral("unprotected");
}

// Home Assistant's object ids allow letters, digits, '_' and '-'.
QString nodeIdOf(const QString &topic)
{
    QString id = topic;
    for (QChar &c : id) {
        // "home/pc-1" becomes "home_pc-1". An underscore fails the test as well, but is replaced
        // by itself.
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('-'))
            c = QLatin1Char('_');
    }
    return id;
}

QString libraryWords(const MosquittoLibrary &lib, int rc)
{
    if (rc == MOSQ_ERR_ERRNO)
        return qt_error_string(errno);
    return QString::fromUtf8(lib.strerror(rc));
}
} // namespace

MqttPublisher::MqttPublisher(const MqttSettings &settings, QObject *parent)
    : QObject(parent), config(settings), refreshTimer(new QTimer(this))
{
    // mosquitto_lib_init has to precede the library's other calls; the destructor pairs it under
    // the same test. Without the library the object still works as a holder of state, and start()
    // reports why it cannot connect.
    if (lib.isLoaded())
        lib.libInit();
    // The state's last answer moves with every answer: sent again now and
    // then rather than every 3 s.
    refreshTimer->setInterval(refreshMs);
    connect(refreshTimer, &QTimer::timeout, this, &MqttPublisher::publishState);
}

MqttPublisher::~MqttPublisher()
{
    // The threads and the client must be gone before the library is cleaned up.
    stop();
    if (lib.isLoaded())
        lib.libCleanup();
}

void MqttPublisher::setReconnectDelays(int firstSeconds, int longestSeconds)
{
    // Keeps 1 <= first <= longest: (0, 0) gives 1 and 1, (5, 2) gives 5 and 5. start() hands both
    // values to libmosquitto, so a change made later does not reach a client that already exists.
    firstDelaySeconds = qMax(1, firstSeconds);
    longestDelaySeconds = qMax(firstDelaySeconds, longestSeconds);
}

QString MqttPublisher::stateTopic() const
{
    // discoveryMessages() appends the same suffix to its own topic argument; change both together,
    // or the sensors listen to a topic without messages.
    return config.topic + QStringLiteral("/state");
}

QString MqttPublisher::availabilityTopic() const
{
    return config.topic + QStringLiteral("/availability");
}

QString MqttPublisher::homeAssistantStatusTopic()
{
    return QLatin1String(discoveryPrefix) + QStringLiteral("/status");
}

// Turns a snapshot into the compact JSON that the sensors read. The value templates in
// discoveryMessages() name these keys, so a key renamed here has to be renamed there.
QByteArray MqttPublisher::stateDocument(const ExportSnapshot &s)
{
    QJsonArray targets;
    for (const ExportSnapshot::Target &t : s.targets) {
        targets.append(QJsonObject{{QStringLiteral("target"), t.name},
                                   {QStringLiteral("up"), t.up},
                                   {QStringLiteral("duration_seconds"), t.durationSeconds}});
    }
    // An object keyed by name, unlike the target list, so that a template can pick out one check
    // as value_json.checks['web'].
    QJsonObject checks;
    for (const ExportSnapshot::CheckFigure &c : s.checks) {
        checks.insert(c.name, QJsonObject{{QStringLiteral("kind"), c.kind},
                                          {QStringLiteral("up"), c.up},
                                          {QStringLiteral("verdict"), c.verdict},
                                          {QStringLiteral("duration_seconds"), c.durationSeconds},
                                          {QStringLiteral("last_run"), isoTime(c.lastRun)}});
    }
    QJsonArray apps;
    for (const ExportSnapshot::App &app : s.apps) {
        apps.append(QJsonObject{{QStringLiteral("app"), app.name},
                                {QStringLiteral("up"), app.up},
                                {QStringLiteral("misses"), double(app.misses)},
                                {QStringLiteral("last_kick"), isoTime(app.lastKick)}});
    }
    QJsonObject document{
        {QStringLiteral("state"), LinkState::keyOf(s.state)},
        {QStringLiteral("level"), levelKey(LinkState::levelOf(s.state))},
        {QStringLiteral("text"), s.text},
        {QStringLiteral("board_answering"), s.boardAnswering},
        {QStringLiteral("withheld"), s.withheld},
        {QStringLiteral("last_answer"), isoTime(s.lastAnswer)},
        {QStringLiteral("last_heartbeat"), isoTime(s.lastHeartbeat)},
        {QStringLiteral("period_minutes"), s.periodMinutes},
        {QStringLiteral("targets"), targets},
        {QStringLiteral("checks"), checks},
        {QStringLiteral("version"), s.version},
        // How this boot came: "board_reset", "orderly_reboot", "other".
        {QStringLiteral("last_boot_cause"), s.lastBootCause},
        {QStringLiteral("last_boot_cause_at"), isoTime(s.lastBootCauseAt)},
    };
    // Only where applications kick: a broker's readers of before see the
    // same document.
    if (!apps.isEmpty())
        document.insert(QStringLiteral("apps"), apps);
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

QString MqttPublisher::checkDiscoveryTopic(const QString &topic, const QString &check)
{
    // Has to give the very topic that entity() builds for a check's sensor, since publishAll()
    // removes the sensor by an empty message there. For topic "home/pc" and check "web" the part
    // after the prefix is binary_sensor/home_pc/check_web/config.
    return QStringLiteral("%1/binary_sensor/%2/check_%3/config")
        .arg(QLatin1String(discoveryPrefix), nodeIdOf(topic), check);
}

QVector<QPair<QString, QByteArray>> MqttPublisher::discoveryMessages(const QString &topic,
                                                                     const QString &hostName,
                                                                     const QString &version,
                                                                     const QStringList &checks)
{
    const QString node = nodeIdOf(topic);
    const QString stateTopic = topic + QStringLiteral("/state");
    // Repeated in each sensor's document: the shared identifier is what lets Home Assistant group
    // the sensors under one device.
    const QJsonObject device{
        {QStringLiteral("identifiers"), QJsonArray{node}},
        {QStringLiteral("name"), QStringLiteral("Tarvelle Monitor on %1").arg(hostName)},
        {QStringLiteral("manufacturer"), QStringLiteral("Brumholt")},
        {QStringLiteral("model"), QStringLiteral("Tarvelle Monitor")},
        {QStringLiteral("sw_version"), version},
    };
    // Completes a sensor's own keys with those they have in common and pairs the document with its
    // discovery topic. The object name is part of the unique id, by which Home Assistant
    // recognises an entity, so renaming it there makes a new entity.
    const auto entity = [&](const QString &component, const QString &object, const QString &name,
                            QJsonObject extra) {
        extra.insert(QStringLiteral("name"), name);
        extra.insert(QStringLiteral("unique_id"), node + QLatin1Char('_') + object);
        extra.insert(QStringLiteral("object_id"), node + QLatin1Char('_') + object);
        extra.insert(QStringLiteral("state_topic"), stateTopic);
        extra.insert(QStringLiteral("availability_topic"), topic + QStringLiteral("/availability"));
        extra.insert(QStringLiteral("payload_available"), QStringLiteral("online"));
        extra.insert(QStringLiteral("payload_not_available"), QStringLiteral("offline"));
        extra.insert(QStringLiteral("device"), device);
        return qMakePair(QStringLiteral("%1/%2/%3/%4/config")
                             .arg(QLatin1String(discoveryPrefix), component, node, object),
                         QJsonDocument(extra).toJson(QJsonDocument::Compact));
    };
    // "Protected" is ON at the level "protected" alone: "warning" shows OFF just as "unprotected"
    // does.
    QVector<QPair<QString, QByteArray>> messages{
        entity(QStringLiteral("binary_sensor"), QStringLiteral("protected"),
               QStringLiteral("Protected"),
               {{QStringLiteral("value_template"),
                 QStringLiteral("{{ 'ON' if value_json.level == 'protected' else 'OFF' }}")},
                {QStringLiteral("icon"), QStringLiteral("mdi:shield-check")}}),
        entity(QStringLiteral("sensor"), QStringLiteral("state"), QStringLiteral("State"),
               {{QStringLiteral("value_template"), QStringLiteral("{{ value_json.state }}")},
                {QStringLiteral("json_attributes_topic"), stateTopic},
                {QStringLiteral("json_attributes_template"),
                 QStringLiteral("{{ {'text': value_json.text, 'level': value_json.level, "
                                "'period_minutes': value_json.period_minutes} | tojson }}")},
                {QStringLiteral("icon"), QStringLiteral("mdi:heart-pulse")}}),
        entity(QStringLiteral("sensor"), QStringLiteral("last_answer"),
               QStringLiteral("Last answer"),
               {{QStringLiteral("device_class"), QStringLiteral("timestamp")},
                {QStringLiteral("value_template"),
                 QStringLiteral("{{ value_json.last_answer or None }}")}}),
        entity(
            QStringLiteral("sensor"), QStringLiteral("last_reset"), QStringLiteral("Last reset"),
            {{QStringLiteral("value_template"), QStringLiteral("{{ value_json.last_boot_cause }}")},
             {QStringLiteral("json_attributes_topic"), stateTopic},
             {QStringLiteral("json_attributes_template"),
              QStringLiteral("{{ {'at': value_json.last_boot_cause_at} | tojson }}")},
             {QStringLiteral("icon"), QStringLiteral("mdi:restart-alert")}}),
    };
    // A check's name is letters, digits, - and _ (CheckConfig::parse()).
    for (const QString &check : checks) {
        // For this device class ON means trouble. A check that is up, or absent from the state
        // document, gives OFF; one that is not up gives None while its verdict is "pending" or
        // "not run", and ON with another verdict. The name goes into the quoted template
        // unescaped, which its limited character set permits.
        messages << entity(
            QStringLiteral("binary_sensor"), QStringLiteral("check_") + check,
            QStringLiteral("Check %1").arg(check),
            {{QStringLiteral("device_class"), QStringLiteral("problem")},
             {QStringLiteral("value_template"),
              // Home Assistant reads None as unknown: a check not judged yet
              // is no problem, nor the end of one.
              QStringLiteral("{% set c = value_json.checks['%1'] %}"
                             "{{ 'OFF' if (c is not defined or c.up) else "
                             "('None' if c.verdict in ['pending', 'not run'] else 'ON') }}")
                  .arg(check)}});
    }
    return messages;
}

bool MqttPublisher::start()
{
    // Already started or not enabled: false without a report. The failures further down are
    // reported, and they leave no client behind, so start() can be tried again.
    if (client || !config.enabled())
        return false;
    const QStringList problems = config.problems();
    if (!problems.isEmpty()) {
        report(problems.join(QStringLiteral("; ")));
        return false;
    }
    if (!lib.isLoaded()) {
        report(QStringLiteral("libmosquitto could not be loaded: %1").arg(lib.errorString()));
        return false;
    }
    QString error;
    if (!config.readPassword(&password, &error)) {
        report(error);
        return false;
    }

    // One id per process: the tray program and the service on one machine
    // must not push each other off the broker.
    const QByteArray id = QStringLiteral("tarvelle-%1-%2")
                              .arg(nodeIdOf(QSysInfo::machineHostName()))
                              .arg(QCoreApplication::applicationPid())
                              .toUtf8();
    // The flag asks for a clean session, and the last argument comes back to the callbacks as
    // their "self" pointer.
    client = lib.newClient(id.constData(), true, this);
    if (!client) {
        report(QStringLiteral("libmosquitto could not make a client"));
        return false;
    }
    lib.connectCallbackSet(client, &MqttPublisher::onConnect);
    lib.disconnectCallbackSet(client, &MqttPublisher::onDisconnect);
    lib.messageCallbackSet(client, &MqttPublisher::onMessage);
    lib.reconnectDelaySet(client, unsigned(firstDelaySeconds), unsigned(longestDelaySeconds), true);

    const QByteArray will = availabilityTopic().toUtf8();
    // The broker sends this will by itself when the connection breaks without a goodbye. After an
    // orderly disconnect it drops the will, which is why stop() publishes "offline" first. 7 is
    // the length of the text, 1 the quality of service, and true keeps the message for later
    // subscribers.
    int rc = lib.willSet(client, will.constData(), 7, "offline", 1, true);
    // Will, login and TLS are settled before the connection is attempted. Each step runs only if
    // the one before succeeded, so rc keeps the first failure. Without a password file a null
    // pointer is passed: a user name with no password, not with an empty one.
    if (rc == MOSQ_ERR_SUCCESS && !config.user.isEmpty()) {
        rc = lib.usernamePwSet(client, config.user.toUtf8().constData(),
                               config.passwordFile.isEmpty() ? nullptr
                                                             : password.toUtf8().constData());
    }
    if (rc == MOSQ_ERR_SUCCESS && config.usesTls()) {
        const QByteArray ca = config.caFile.toLocal8Bit();
        const QByteArray cert = config.certFile.toLocal8Bit();
        const QByteArray key = config.keyFile.toLocal8Bit();
        rc =
            lib.tlsSet(client, ca.constData(), nullptr, cert.isEmpty() ? nullptr : cert.constData(),
                       key.isEmpty() ? nullptr : key.constData(), nullptr);
    }
    if (rc != MOSQ_ERR_SUCCESS) {
        report(libraryWords(lib, rc));
        lib.destroy(client);
        client = nullptr;
        return false;
    }

    // Cleared before the thread exists: left true by an earlier stop(), it would end connectLoop()
    // at once.
    stopping = false;
    connector = QThread::create([this] { connectLoop(); });
    connector->setObjectName(QStringLiteral("mqtt connect"));
    connector->start();
    return true;
}

// Runs on the connector thread and retries until a first attempt gets under way, so that a slow
// name lookup does not hold up the object's own thread.
void MqttPublisher::connectLoop()
{
    const QByteArray host = config.host.toUtf8();
    int delay = firstDelaySeconds;
    while (!stopping) {
        // Resolves the name and starts the TCP connection: may take a while.
        const int rc = lib.connectAsync(client, host.constData(), config.port, keepAliveSeconds);
        if (rc == MOSQ_ERR_SUCCESS) {
            // From here on libmosquitto reconnects by itself.
            if (lib.loopStart(client) == MOSQ_ERR_SUCCESS) {
                // Needs no lock for stop(), which reads it after waiting for this thread to end.
                loopRunning = true;
                return;
            }
        }
        // Put into words before the call is queued, because errno belongs to the thread on which
        // the call failed.
        const QString why = libraryWords(lib, rc);
        QMetaObject::invokeMethod(
            this,
            [this, why] {
                report(QStringLiteral("cannot connect to %1:%2: %3")
                           .arg(config.host)
                           .arg(config.port)
                           .arg(why));
            },
            Qt::QueuedConnection);
        QMutexLocker lock(&wakeLock);
        // Tested again under the lock: stop() sets the flag and wakes while holding it, so the
        // wake-up cannot slip in between this test and the wait.
        if (!stopping)
            wake.wait(&wakeLock, ulong(delay) * 1000);
        // With delays of 5 and 60 the waits are 5, 10, 20, 40, 60 and then 60 seconds each time.
        delay = qMin(delay * 2, longestDelaySeconds);
    }
}

// Blocks until both threads have ended: for as long as a connection attempt under way takes, and
// up to a second more for the goodbye. A second call finds no client and returns.
void MqttPublisher::stop()
{
    if (!client)
        return;
    {
        QMutexLocker lock(&wakeLock);
        stopping = true;
        wake.wakeAll();
    }
    if (connector) {
        // From here on connectLoop() no longer touches the client, and loopRunning is final.
        connector->wait();
        delete connector;
        connector = nullptr;
    }
    refreshTimer->stop();
    if (loopRunning) {
        bool clean = false;
        goodbyeDone = false;
        // "offline" is queued ahead of the disconnect, so it goes out first. It is tried only on a
        // live connection, as there is no broker to take it otherwise.
        if (connectedNow && publish(availabilityTopic(), QByteArrayLiteral("offline")) &&
            lib.disconnect(client) == MOSQ_ERR_SUCCESS) {
            QMutexLocker lock(&wakeLock);
            QDeadlineTimer deadline(1000);
            // A wake-up alone proves nothing, so the flag is looked at each time; the loop ends
            // when onDisconnect() has set it or the second has run out.
            while (!goodbyeDone && wake.wait(&wakeLock, deadline)) {
            }
            clean = goodbyeDone;
        } else {
            lib.disconnect(client);
        }
        // A connection that did not take the goodbye, or a reconnection under
        // way, is cut short.
        lib.loopStop(client, !clean);
        loopRunning = false;
    }
    lib.destroy(client);
    client = nullptr;
    // onDisconnect() queues nothing while stopping, so the end of the connection is announced
    // here.
    if (connectedNow) {
        connectedNow = false;
        emit disconnected();
    }
}

// Before a connection the snapshot is only kept, and handleConnected() sends it. When connected, a
// changed list of check names, say from "web" to "web, dns", sends the discovery again; other
// changes send the state alone.
void MqttPublisher::setState(const ExportSnapshot &snapshot)
{
    QStringList before;
    for (const ExportSnapshot::CheckFigure &c : qAsConst(latest.checks))
        before << c.name;
    latest = snapshot;
    QStringList now;
    for (const ExportSnapshot::CheckFigure &c : qAsConst(latest.checks))
        now << c.name;
    if (connectedNow && now != before && now != announcedChecks)
        publishAll(); // the checks' sensors come and go with them
    else if (connectedNow)
        publishState();
}

void MqttPublisher::onConnect(mosquitto *client, void *self, int rc)
{
    auto *publisher = static_cast<MqttPublisher *>(self);
    if (rc == 0) {
        // Subscribed again on every connection: the session is a clean one.
        const QByteArray status = homeAssistantStatusTopic().toUtf8();
        publisher->lib.subscribe(client, nullptr, status.constData(), 1);
    }
    // Queued, since this runs on libmosquitto's thread, while the handler publishes, starts a
    // timer and emits signals.
    QMetaObject::invokeMethod(
        publisher, [publisher, rc] { publisher->handleConnected(rc); }, Qt::QueuedConnection);
}

void MqttPublisher::onDisconnect(mosquitto *, void *self, int rc)
{
    auto *publisher = static_cast<MqttPublisher *>(self);
    {
        QMutexLocker lock(&publisher->wakeLock);
        publisher->goodbyeDone = true;
        publisher->wake.wakeAll();
    }
    // stop() is holding the object's thread at this point and settles the connection state itself.
    if (publisher->stopping)
        return;
    QMetaObject::invokeMethod(
        publisher, [publisher, rc] { publisher->handleDisconnected(rc); }, Qt::QueuedConnection);
}

void MqttPublisher::onMessage(mosquitto *, void *self, const mosquitto_message *message)
{
    auto *publisher = static_cast<MqttPublisher *>(self);
    const QByteArray topic(message->topic);
    // Copied with its length: the payload is not a terminated string, and the message belongs to
    // the library once the callback returns.
    const QByteArray payload(static_cast<const char *>(message->payload), message->payloadlen);
    if (topic != homeAssistantStatusTopic().toUtf8() || payload.trimmed() != "online")
        return;
    // Home Assistant (re)started: it wants the discovery again.
    QMetaObject::invokeMethod(
        publisher,
        [publisher] {
            // The connection may have gone between the message and this queued call.
            if (publisher->connectedNow)
                publisher->publishAll();
        },
        Qt::QueuedConnection);
}

void MqttPublisher::handleConnected(int rc)
{
    // The call was queued and may arrive after stop() has begun or finished.
    if (stopping)
        return;
    if (rc != 0) {
        report(QStringLiteral("the broker refused the connection: %1")
                   .arg(QString::fromUtf8(lib.connackString(rc))));
        return;
    }
    // Set before publishAll(), because publishState() sends nothing without it.
    connectedNow = true;
    // Lets a trouble that was reported before this connection be reported again if it returns.
    lastProblem.clear();
    publishAll();
    refreshTimer->start();
    emit connected();
}

void MqttPublisher::handleDisconnected(int rc)
{
    refreshTimer->stop();
    if (rc != 0)
        report(QStringLiteral("lost the broker: %1").arg(libraryWords(lib, rc)));
    // A refused attempt ends here too without ever having been connected; this way each
    // disconnected() follows a connected().
    if (!connectedNow)
        return;
    connectedNow = false;
    emit disconnected();
}

// Sends the whole picture: on a new connection, when Home Assistant comes online and when the
// checks change. "online" goes last, so that the sensors and their values are queued before they
// are marked available.
void MqttPublisher::publishAll()
{
    QStringList checks;
    for (const ExportSnapshot::CheckFigure &c : qAsConst(latest.checks))
        checks << c.name;
    // A retained empty document removes a sensor of a check gone.
    for (const QString &gone : qAsConst(announcedChecks)) {
        if (!checks.contains(gone))
            publish(checkDiscoveryTopic(config.topic, gone), QByteArray());
    }
    announcedChecks = checks;
    const auto discovery =
        discoveryMessages(config.topic, QSysInfo::machineHostName(), latest.version, checks);
    for (const auto &message : discovery)
        publish(message.first, message.second);
    publishState();
    publish(availabilityTopic(), QByteArrayLiteral("online"));
}

void MqttPublisher::publishState()
{
    if (connectedNow)
        publish(stateTopic(), stateDocument(latest));
}

bool MqttPublisher::publish(const QString &topic, const QByteArray &payload)
{
    // Queues the message for libmosquitto's thread and returns.
    const QByteArray name = topic.toUtf8();
    // Quality of service 1 and retained, so a subscriber that comes later gets the last value at
    // once. Success means that the library accepted the message, not that the broker has it.
    const int rc = lib.publish(client, nullptr, name.constData(), payload.size(),
                               payload.constData(), 1, true);
    if (rc != MOSQ_ERR_SUCCESS) {
        report(QStringLiteral("cannot publish %1: %2").arg(topic, libraryWords(lib, rc)));
        return false;
    }
    return true;
}

void MqttPublisher::report(const QString &text)
{
    // Only a repeat of the latest text is dropped: the troubles A, A, B, A are reported as A, B,
    // A. An unreachable broker thus gives one line rather than one for each attempt.
    if (text == lastProblem)
        return;
    lastProblem = text;
    emit problem(text);
}
