/*
 * Binds a monitor's metrics to an MqttPublisher and writes the publisher's news to the monitor's
 * event journal. The collector's current snapshot goes in first; its change signal and a timer
 * bring the later ones. Either the monitor's finished shutdown or the owner's ending exports calls
 * stop().
 */
#include "core/mqtt/monitorpublishing.h"

#include "core/exports/metricscollector.h"
#include "core/journal/eventjournal.h"
#include "core/monitor.h"
#include "core/mqtt/mqttpublisher.h"
#include "core/owner/localowner.h"

#include <QTimer>

MonitorPublishing::MonitorPublishing(Monitor *monitor, const MqttSettings &settings)
    : QObject(monitor), core(monitor), settings(settings), mqtt(new MqttPublisher(settings, this))
{
    MetricsCollector *metrics = core->metrics();
    mqtt->setState(metrics->snapshot());
    connect(metrics, &MetricsCollector::changed, mqtt, &MqttPublisher::setState);
    connect(core, &Monitor::shutDownFinished, this, &MonitorPublishing::stop);
    // Connected before start() is called, so that a start which fails at once is journaled too.
    connect(mqtt, &MqttPublisher::problem, this,
            [this](const QString &text) { journal(tr("MQTT: %1").arg(text)); });
    connect(mqtt, &MqttPublisher::connected, this, [this] {
        journal(tr("MQTT: publishing to %1:%2 as %3")
                    .arg(this->settings.host)
                    .arg(this->settings.port)
                    .arg(mqtt->stateTopic()));
    });
    // The collector reports meaning, not each answer: the last answer in the
    // published state is brought up to date now and then.
    auto *refresh = new QTimer(this);
    refresh->setInterval(MqttPublisher::refreshMs);
    connect(refresh, &QTimer::timeout, this,
            [this] { mqtt->setState(core->metrics()->snapshot()); });
    refresh->start();
    // A lost connection comes as a problem, with the library's words.
}

void MonitorPublishing::startFor(LocalOwner *owner, const MqttSettings &settings)
{
    // Nothing here deletes the object: its parent is the owner's monitor.
    auto *publishing = new MonitorPublishing(owner->monitor(), settings);
    connect(owner, &LocalOwner::exportsEnding, publishing, &MonitorPublishing::stop);
    publishing->start();
}

bool MonitorPublishing::start()
{
    return mqtt->start();
}

void MonitorPublishing::stop()
{
    mqtt->stop();
}

void MonitorPublishing::journal(const QString &line)
{
    core->journal()->append(line);
    // The fixed format keeps a percent sign in the line from being read as a placeholder.
    qInfo("%s", qUtf8Printable(line));
}
