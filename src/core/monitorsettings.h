#pragma once

#include "control/controlprotocol.h"
#include "core/board/usbidentity.h"
#include "core/checks/appregistry.h"
#include "core/checks/checkconfig.h"
#include "core/checks/hostcheck.h"
#include "core/resetguard/resetguard.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

class Platform;
class QSettings;

// The stored settings: their keys, defaults and conversions. The tray program
// and the service read the same keys, so a value means the same to both.
class MonitorSettings : public QObject
{
    Q_OBJECT

public:
    static constexpr int defaultPeriodMinutes = 5;
    // What a front end may ask for over the control endpoint, and what the
    // store keeps to.
    static constexpr int minPeriodMinutes = ControlProtocol::minPeriodMinutes;
    static constexpr int maxPeriodMinutes = ControlProtocol::maxPeriodMinutes;
    static constexpr int defaultPingTimeoutMs = 200;
    static constexpr int minPingTimeoutMs = ControlProtocol::minPingReplyWaitMs;
    static constexpr int maxPingTimeoutMs = ControlProtocol::maxPingReplyWaitMs;

    // The user's own store (the registry on Windows, an INI file elsewhere).
    explicit MonitorSettings(QObject *parent = nullptr);
    // An INI file of the same keys, as the service's --config names.
    explicit MonitorSettings(const QString &iniFile, QObject *parent = nullptr);
    // Any other store of the same keys (the machine's, for the Windows
    // service); takes ownership.
    explicit MonitorSettings(QSettings *store, QObject *parent = nullptr);
    // Saves what the overlay still has pending.
    ~MonitorSettings() override;

    QSettings *store() const { return settings; }

    // Lays a second INI file over the store: each key it holds wins over the
    // store's, and every change is written to it, never to the store. The
    // service keeps what front ends change in its state folder this way,
    // over its configuration file. Empty: no overlay.
    void setOverlay(const QString &iniFile);
    QSettings *overlay() const { return over; }
    // The overlay's keys that the store holds too: those it overrides; a
    // check's group as "[check.<name>]".
    QStringList overriddenKeys() const;
    // Writes what is pending, or reads both files again. The overlay is
    // replaced only with what was verified on the disk (VerifiedFileWriter):
    // false, with the reason, when it keeps its old contents; the changes
    // stay in force in this program and are tried again at the next sync.
    bool sync(QString *error = nullptr);

    bool hasPort() const;
    QString port() const;
    void setPort(const QString &port);
    // What the board at port() is, learned when it answered there: a board
    // of the same identity under another name is taken (Windows). Not usb
    // when none was learned, or when Port= has been changed since.
    UsbIdentity portIdentity() const;
    void setPortIdentity(const QString &port, const UsbIdentity &identity);

    // The stored period clamped to 1..9; a text that is not a whole number
    // gives the default, never the shortest period.
    int period() const;
    void setPeriod(int minutes);

    bool hidden() const;
    void setHidden(bool hidden);

    bool pingMode() const;
    void setPingMode(bool on);

    // Comma-separated targets; a single address is a list of one.
    QString pingAddress() const;
    void setPingAddress(const QString &address);

    // Whether any target or every target must answer ("any" or "all").
    HostCheck::Rule pingRule() const;
    void setPingRule(HostCheck::Rule rule);

    int pingTimeout() const;
    void setPingTimeout(int ms);

    // Metrics_dir: the folder node_exporter's textfile collector reads, where
    // tarvelle_monitor.prom is kept; empty: no metrics file.
    QString metricsFolder() const;
    void setMetricsFolder(const QString &folder);

    // One line for a store that cannot be read as a whole, for each stored
    // value that is not what its key expects (and what is used instead), and
    // for a ping mode that has no target it could ever feed the board on.
    QStringList problems() const;

    // What an orderly stop that is not the system's shutdown leaves the
    // board doing (Stop_action): counting down its period as at any other
    // silence ("count", the default), or with its timer paused ("pause").
    enum class StopAction { Count, Pause };
    StopAction stopAction() const;
    void setStopAction(StopAction action);

    // Every key these settings and MqttSettings read.
    static QStringList knownKeys();
    // yes/no, on/off, true/false or 1/0, in any case; false for anything else.
    static bool parseYesNo(const QString &text, bool *value);

    static int clampPeriod(int minutes);
    static int clampPingTimeout(int ms);

    // What keeps a failing check from resetting the computer again and again
    // (ResetGuard). Each value at 0 or off gives back the old behaviour:
    // withhold at once and without end. A value that is not a number in
    // range reads as its default; resetGuardProblems() says so.
    // Keys and ranges: Hold_off_min 0..1440, Reset_budget 0..100,
    // Reset_window_h 0..720, Rearm_after_min 0..1440, Repair_timeout_s
    // 0..3600; Report_only yes/no; Repair_command.
    static constexpr int defaultHoldOffMinutes = 5;
    static constexpr int maxHoldOffMinutes = 1440;
    static constexpr int defaultResetBudget = 3;
    static constexpr int maxResetBudget = 100;
    static constexpr int defaultResetWindowHours = 24;
    static constexpr int maxResetWindowHours = 720;
    static constexpr int defaultRearmAfterMinutes = 10;
    static constexpr int maxRearmAfterMinutes = 1440;
    static constexpr int defaultRepairTimeoutSeconds = 60;
    static constexpr int maxRepairTimeoutSeconds = 3600;

    int holdOffMinutes() const;
    void setHoldOffMinutes(int minutes);
    int resetBudget() const;
    void setResetBudget(int resets);
    int resetWindowHours() const;
    void setResetWindowHours(int hours);
    int rearmAfterMinutes() const;
    void setRearmAfterMinutes(int minutes);
    bool reportOnly() const;
    void setReportOnly(bool on);
    // The program and its arguments (RepairCommand::parse): a hand-written
    // INI line "Repair_command=/usr/sbin/ifup, eth0" is a list of two, a line
    // without commas one command line split at white space.
    QStringList repairCommand() const;
    void setRepairCommand(const QStringList &command);
    int repairTimeoutSeconds() const;
    void setRepairTimeoutSeconds(int seconds);
    ResetGuard::Settings resetGuardSettings() const;
    // The applications that kick the watchdog (docs/applications.md):
    // App_group, a group whose members may register one (empty: none), and
    // Apps, those declared to be alive after every boot
    // (AppRegistry::parseDeclarations), whose grace defaults to the hold-off.
    QString appGroup() const;
    QVector<AppRegistry::Declaration> declaredApps(QStringList *problems = nullptr) const;
    // The part of problems() about these keys and the recovery ladder's.
    QStringList resetGuardProblems() const;

    // The recovery ladder's steps after the repair command (RecoveryLadder):
    // Repair_verify_s 0..3600 (0), Network_reapply yes/no (yes),
    // Network_reapply_verify_s 0..3600 (60), Power_cycle_channel 0, 3 or 4
    // (0: none), Power_cycle_hold_s 5..600 (60), Power_cycle_wait_s 0..3600
    // (180), Orderly_reboot yes/no (no), Orderly_reboot_verify_min 1..60
    // (10); Shutdown_longest_period yes/no (yes). A value out of range reads
    // as its default, and resetGuardProblems() says so.
    RecoveryLadder::Settings recoverySettings() const;
    bool shutdownLongestPeriod() const;
    // The checks of the groups "check.<name>" ("[check.web]" in an INI
    // file), in the order of their names, the overlay's keys over the
    // store's: those that are usable. A group with a bad value is left out
    // and gives *problems its lines, each naming the check and the key.
    // The overlay's keys win over the store's key by key; an empty key is
    // one not set, and Removed=yes in the overlay's group takes the check
    // away.
    QVector<CheckConfig::Spec> checks(const Platform *platform, QStringList *problems) const;
    // A check's group replaced whole by these keys (CheckConfig::parse
    // first): a key they lack is gone (in an overlay, masked by an empty
    // one). Nothing else in the store changes.
    void setCheck(const QString &name, const QVariantMap &keys);
    // A check's group gone; over a store that holds it, the overlay masks it.
    void removeCheck(const QString &name);
    // The file or registry key a change is kept in.
    QString changesKeptIn() const;

private:
    int storedNumber(const QString &key, int fallback) const;
    bool storedYesNo(const QString &key, bool fallback) const;
    bool has(const QString &key) const;
    QVariant stored(const QString &key) const;
    void put(const QString &key, const QVariant &value);
    void readOverlay();
    bool overlayHasGroup(const QString &group) const;
    void dropOverlayGroup(const QString &group);
    bool saveOverlay(QString *error);

    QSettings *settings = nullptr;
    QSettings *over = nullptr; // read only: the values are kept below
    QVariantMap overlayValues;
    bool overlayUnsaved = false;
    // The INI file the store reads, when it is one.
    QString iniPath;
};
