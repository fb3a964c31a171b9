#pragma once

#include "control/checkrequest.h"
#include "control/controlendpoint.h"
#include "core/owner/boardowner.h"

#include <QString>

#include <functional>

class ControlOwner;
class Monitor;
class MonitorSettings;
class MqttSettings;
class Platform;

// The program that feeds the board, in this process: the monitor, the
// settings store with its overlay, the control endpoint's owner and the
// exports (the metrics file, MQTT), made the same way for the tray program
// and the service. It applies a settings change (stored first, so that it
// outlives a restart), answers a reload once the board has the period, and
// stops in order. What only one program does (a window, stderr, the service
// manager) hangs on its signals.
class LocalOwner : public BoardOwner
{
    Q_OBJECT

public:
    struct Options {
        // What differs by system; it outlives the owner. nullptr: this system's.
        const Platform *platform = nullptr;
        // The time between heartbeats. The board expects 3 s.
        int tickMs = Heartbeat::intervalMs;
        // An INI file of the settings' keys; empty: the user's settings, or
        // with machineSettings the machine's (QSettings' system scope).
        QString configFile;
        bool machineSettings = false;
        // Where changes from front ends are kept over the configuration;
        // empty: in the configuration itself.
        QString overlayFile;
        // Where the journal goes; empty: the platform's state folder.
        QString journalFolder;
        // Where tarvelle_monitor.prom goes, over the settings' Metrics_dir.
        QString metricsFolder;
        // The control endpoint served, and what its clients are told, e.g.
        // "tarvelle-monitord", "system service".
        bool serveEndpoint = true;
        ControlEndpoint::Scope scope = ControlEndpoint::Scope::User;
        QString endpoint; // empty: the scope's own
        QString program = QStringLiteral("tarvelle-monitor");
        QString feeder;
        // Starts publishing over MQTT for this owner; empty: the build has
        // no MQTT (MonitorPublishing::startFor where it has).
        std::function<void(LocalOwner *owner, const MqttSettings &settings)> publish;
        // The settings' problems are journaled at the start too (the tray
        // program; the service says them on stderr).
        bool journalSettingsProblems = false;
        // The tray program's loading in two steps: the port and its heartbeat
        // first, with the monitor's default period (the form's), then at
        // loaded() the stored period.
        bool periodAfterPort = false;
    };

    explicit LocalOwner(const Options &options, QObject *parent = nullptr);

    Monitor *monitor() const { return core; }
    MonitorSettings *settings() const { return store; }
    // nullptr without an endpoint.
    ControlOwner *controlOwner() const { return control; }

    // The stored settings into the monitor; nothing is sent.
    void applySettings();
    // The exports, the monitor's start (the period, then the heartbeat),
    // then the endpoint. False, with the reason, when the endpoint is not
    // served: the board is fed all the same.
    bool start(QString *endpointError = nullptr);
    // The orderly stop: clients told at once, then the monitor's own
    // (shutDownFinished() follows); MQTT says goodbye once it is done.
    void stopInOrder();
    // Its first step alone: no client is served any more, nothing more is
    // applied; the board is fed until stopInOrder().
    void stopServing();
    bool isStopping() const { return stopping; }

    bool isAvailable() const override { return true; }
    ControlStatus status() const override;
    LinkState::Level level() const override;
    QString toolTip() const override;
    QString stateText() const override;
    QString lastError() const override { return lastFailure; }
    QStringList journalLines() const override;
    QString noJournalText() const override;
    bool feedsTheBoard() const override { return true; }
    bool portStored() const override;
    void setNotificationsSuppressed(bool suppressed) override;
    QStringList settingsProblems() const override;
    bool keepsLocalSettings() const override { return true; }
    ResetGuard::Settings resetGuardSettings() const override;
    void changeResetGuard(int holdOffMinutes, int resetBudget, bool reportOnly) override;
    QString metricsFolder() const override;
    void setMetricsFolder(const QString &folder) override;

    void setChannel(int channel, bool set) override;
    void pulse(int channel, ControlProtocol::PulseWidth width) override;
    void selfTest(int number) override;
    void pause(bool pause) override;
    void queryFirmware() override;
    void setPeriod(int minutes) override;
    void changeSettings(const SettingsChange &change) override;
    void tryPingSetup(const Heartbeat::PingSetup &setup) override;
    void reload() override;
    void restartHeartbeat() override;
    void tick() override;
    bool editsChecks() const override { return true; }
    void putCheck(const QString &name, const QVariantMap &keys) override;
    void removeCheck(const QString &name) override;
    void testCheck(const QString &name, const QVariantMap &definition) override;
    // A check stored whole or removed, then the checks applied as a reload
    // applies them: the window's and a client's change alike. False, with
    // the reason, when it was not taken or not kept.
    bool changeCheck(const CheckRequest &request, QString *refusal);
    void readReply(const QString &reply) override;
    void loaded() override;
    // The program ends now: the orderly stop, and MQTT's goodbye at once.
    void stop() override;

signals:
    // A reload read the files again and is about to apply them.
    void reloadStarted();
    // A reload whose configuration cannot be read, or would drop the port
    // being fed: the settings in effect stay, and the reload fails.
    void reloadRefused(const QStringList &reasons);
    // The board did not answer a reload's period: the reload fails.
    void reloadUnanswered(const QString &reason);
    // A reload applied the settings; its period is on its way to the board.
    void reloaded();
    // A client's change was applied, and stored unless saveError says why not.
    void settingsChangeApplied(const SettingsChange &change, const QString &saveError);
    // A check was changed or removed: the journal's words for it.
    void checkChanged(const QString &text);
    // The monitor has started, the endpoint not yet.
    void monitorStarted();
    // An export cannot work as configured, e.g. MQTT in a build without it.
    void exportProblem(const QString &text);
    // stop(): whatever exports must say goodbye now.
    void exportsEnding();

private:
    void startExports();
    void requestEnded(quint64 ticket);
    void reloadDone();
    void requestFailedOnLink(const QString &message);
    void publishChange();
    void applyChecks();

    Options options;
    MonitorSettings *store;
    Monitor *core;
    ControlOwner *control = nullptr;
    bool stopping = false;
    bool shutDownAsked = false;
    // The firmware question in flight: this front end's, a client's.
    bool firmwareAsked = false;
    bool clientAskedFirmware = false;
    bool periodOwed = false;
    QString lastFailure;
    // The period the last reload sent, until the worker is done with it; a
    // reload asked for meanwhile is owed.
    quint64 reloadTicket = 0;
    bool reloadOwed = false;
    // The board replied to the reload's period.
    bool reloadAnswered = false;
    // Why the reload under way fails; empty: it does not.
    QString reloadFailure;
};
