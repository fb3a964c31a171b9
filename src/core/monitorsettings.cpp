/*
 * Reads and writes the monitor's settings in a QSettings store, over which an optional INI overlay
 * can be laid. The overlay's keys are held in memory: put() and the check editors change that map
 * and raise overlayUnsaved, and the file itself is written only by saveOverlay(), from sync() or
 * the destructor. stored() and has() look in the map first and in the store second, and the
 * getters built on them turn a missing or unreadable value into a default instead of failing.
 * problems() repeats that parsing to put into words what the getters pass over in silence, so a
 * rule or default changed in one must be changed in the other.
 */
#include "core/monitorsettings.h"

#include "core/platform/platform.h"

#include "core/resetguard/repaircommand.h"

#include "core/platform/verifiedfilewriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QtDebug>

#include <algorithm>

namespace
{
// These strings are built during static initialisation. A static object in another source file
// must not read settings in its constructor, since the keys could still be empty then.
const QString portKey = QStringLiteral("Port");
const QString portIdentityKey = QStringLiteral("Port_identity");
// The port the identity was learned on: a Port= changed by hand since makes
// it none.
const QString portIdentityPortKey = QStringLiteral("Port_identity_port");
const QString timeKey = QStringLiteral("Time");
const QString hiddenKey = QStringLiteral("Hidden");
const QString pingModeKey = QStringLiteral("Ping_mode");
const QString pingAddressKey = QStringLiteral("Ping_mode_Addr");
const QString pingTimeOutKey = QStringLiteral("PingTimeOut");
const QString pingRuleKey = QStringLiteral("Ping_mode_Rule");
const QString metricsDirKey = QStringLiteral("Metrics_dir");
const QString stopActionKey = QStringLiteral("Stop_action");
// In the overlay, a check's group that takes away the store's.
const QString removedKey = QStringLiteral("Removed");

// A value as the file holds it: "3,4" unquoted reads as a list of two, which
// is not a number either.
QString storedText(const QVariant &value)
{
    // Joining the parts again lets a message show the value much as the user typed it, and makes
    // the number parsers refuse it instead of taking its first part.
    if (value.type() == QVariant::StringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

// A whole decimal number, or nothing: "5.5", "0x7" or an overflow is not a
// period that was meant, and must not read as the shortest one.
bool parseWhole(const QString &text, int *value)
{
    // toInt() leaves 0 in *value when it fails, so only the result tells a real 0 from a bad text:
    // " 5 " gives 5 and true, "5.5" gives 0 and false.
    bool ok = false;
    *value = text.trimmed().toInt(&ok, 10);
    return ok;
}

QString yesNoText(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}
} // namespace

// Compares the trimmed, lower-cased word with two fixed lists, so " ON " reads as yes. For an
// unknown word it returns false and leaves *value as it was; an empty text is an unknown word too,
// not a no.
bool MonitorSettings::parseYesNo(const QString &text, bool *value)
{
    static const QStringList yes = {QStringLiteral("yes"), QStringLiteral("on"),
                                    QStringLiteral("true"), QStringLiteral("1")};
    static const QStringList no = {QStringLiteral("no"), QStringLiteral("off"),
                                   QStringLiteral("false"), QStringLiteral("0")};
    const QString word = text.trimmed().toLower();
    if (yes.contains(word)) {
        *value = true;
        return true;
    }
    if (no.contains(word)) {
        *value = false;
        return true;
    }
    return false;
}

// The fallback covers two cases, a key that is absent and one whose text is no yes/no word. A
// caller that must tell them apart puts the difference into the fallback, as reportOnly() does
// with has().
bool MonitorSettings::storedYesNo(const QString &key, bool fallback) const
{
    bool value = fallback;
    if (!has(key) || !parseYesNo(storedText(stored(key)), &value))
        return fallback;
    return value;
}

// The names of top-level keys; the groups that hold checks are not among them. The keys from
// Hold_off_min to Shutdown_longest_period are spelled out because their constants are defined
// further down, so both spellings must agree to the letter. A new key has to be added here as well
// as where it is read.
QStringList MonitorSettings::knownKeys()
{
    return {portKey,
            portIdentityKey,
            portIdentityPortKey,
            timeKey,
            hiddenKey,
            pingModeKey,
            pingAddressKey,
            pingTimeOutKey,
            pingRuleKey,
            metricsDirKey,
            stopActionKey,
            QStringLiteral("Hold_off_min"),
            QStringLiteral("Reset_budget"),
            QStringLiteral("Reset_window_h"),
            QStringLiteral("Rearm_after_min"),
            QStringLiteral("Report_only"),
            QStringLiteral("Repair_command"),
            QStringLiteral("Repair_timeout_s"),
            QStringLiteral("Repair_verify_s"),
            QStringLiteral("Network_reapply"),
            QStringLiteral("Network_reapply_verify_s"),
            QStringLiteral("Power_cycle_channel"),
            QStringLiteral("Power_cycle_hold_s"),
            QStringLiteral("Power_cycle_wait_s"),
            QStringLiteral("Orderly_reboot"),
            QStringLiteral("Orderly_reboot_verify_min"),
            QStringLiteral("Shutdown_longest_period"),
            QStringLiteral("App_group"),
            QStringLiteral("Apps"),
            QStringLiteral("Mqtt_host"),
            QStringLiteral("Mqtt_port"),
            QStringLiteral("Mqtt_ca_file"),
            QStringLiteral("Mqtt_cert_file"),
            QStringLiteral("Mqtt_key_file"),
            QStringLiteral("Mqtt_user"),
            QStringLiteral("Mqtt_password_file"),
            QStringLiteral("Mqtt_topic")};
}

MonitorSettings::MonitorSettings(QObject *parent)
    : QObject(parent),
      settings(new QSettings(QStringLiteral("Brumholt"), QStringLiteral("Tarvelle Monitor"), this))
{
    // A user without settings of his own must never take the machine's port
    // and period (on Windows, HKEY_LOCAL_MACHINE's): that board is the
    // service's.
    settings->setFallbacksEnabled(false);
}

// Remembering the path is what lets sync() replace the reader after an error. The other two
// constructors leave iniPath empty, and their QSettings object stays the same for the life of this
// one.
MonitorSettings::MonitorSettings(const QString &iniFile, QObject *parent)
    : QObject(parent), settings(new QSettings(iniFile, QSettings::IniFormat, this)),
      iniPath(iniFile)
{
}

MonitorSettings::MonitorSettings(QSettings *store, QObject *parent)
    : QObject(parent), settings(store)
{
    // Takes ownership: the store handed in is deleted with this object, so the caller must neither
    // delete it nor keep using it afterwards.
    settings->setParent(this);
}

MonitorSettings::~MonitorSettings()
{
    // What a QSettings of its own would have written as it went.
    QString error;
    // The QSettings objects are children, deleted by the QObject destructor after this body has
    // run, so both can still be used here. There is no caller left to take the error, hence the
    // log line.
    if (overlayUnsaved && !saveOverlay(&error))
        qWarning().noquote() << error;
}

void MonitorSettings::setOverlay(const QString &iniFile)
{
    // Changes still waiting for the previous overlay are not carried over to the new one, so call
    // sync() before switching if they matter. An empty path takes the overlay away, and reads and
    // writes go to the store alone again.
    delete over;
    over = iniFile.isEmpty() ? nullptr : new QSettings(iniFile, QSettings::IniFormat, this);
    overlayUnsaved = false;
    readOverlay();
}

void MonitorSettings::readOverlay()
{
    overlayValues.clear();
    if (!over)
        return;
    // No value is ever set on this QSettings object, so its sync() has nothing to write and only
    // takes in what the file holds now. Changes are made in overlayValues instead.
    over->sync();
    const QStringList keys = over->allKeys();
    for (const QString &key : keys)
        overlayValues.insert(key, over->value(key));
}

// QSettings writes its file through QSaveFile, whose commit() leaves an
// empty file on a full disk. Its INI text is written to a scratch file
// instead, checked, and only then put in the overlay's place, verified.
bool MonitorSettings::saveOverlay(QString *error)
{
    const QString path = over->fileName();
    const QString scratchPath = path + QStringLiteral(".scratch");
    // Each failure before the final write leaves through here. The scratch file goes, the
    // overlay's own file has not been touched, and overlayUnsaved stays true, so the next sync()
    // tries again.
    const auto fail = [&](const QString &why) {
        QFile::remove(scratchPath);
        if (error)
            *error = why;
        return false;
    };
    // Stays empty when there are no keys, in which case the checks below have nothing to look for
    // and an empty text replaces the old file's content.
    QByteArray text;
    // Every key gone (the last check a front end added, removed): QSettings
    // would write no file at all, and the old one would stay.
    if (!overlayValues.isEmpty()) {
        QSettings::Status status;
        {
            // The inner scope destroys this object before the file is read back, so nothing is
            // written to it later. The status has to be copied out before that.
            QSettings scratch(scratchPath, QSettings::IniFormat);
            // A scratch file left by a run that was cut off would be loaded here, and its keys
            // would end up in the overlay without this clear().
            scratch.clear();
            for (auto it = overlayValues.cbegin(); it != overlayValues.cend(); ++it)
                scratch.setValue(it.key(), it.value());
            scratch.sync();
            status = scratch.status();
        }
        QFile file(scratchPath);
        if (status != QSettings::NoError || !file.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot write %1: %2")
                            .arg(QDir::toNativeSeparators(scratchPath), file.errorString()));
        text = file.readAll();
        file.close();
    }
    // Every key's line must be there, and the last line whole.
    const QList<QByteArray> lines = text.split('\n');
    for (auto it = overlayValues.cbegin(); it != overlayValues.cend(); ++it) {
        // In INI form the group stands in a [section] line of its own, so only the part after the
        // last slash starts the key's line: "group/key" is looked for as "key=".
        const QByteArray leaf = it.key().section(QLatin1Char('/'), -1).toUtf8() + '=';
        const bool found = std::any_of(lines.cbegin(), lines.cend(), [&](const QByteArray &line) {
            return line.startsWith(leaf);
        });
        // QSettings ends each line with a newline, so a text without one at its end was cut within
        // its last line, even if that line's key is there.
        if (!found || !text.endsWith('\n'))
            return fail(QStringLiteral("cannot write %1: it was cut short")
                            .arg(QDir::toNativeSeparators(scratchPath)));
    }
    // From here on the checked bytes are in memory, and the scratch file is no longer needed
    // whether or not the write below succeeds.
    QFile::remove(scratchPath);
    VerifiedFileWriter writer(path);
    if (!writer.write(text)) {
        if (error)
            *error = writer.errorString();
        return false;
    }
    // Cleared only after the verified write. After a failed one the flag keeps sync() from reading
    // the file over the changes in memory.
    overlayUnsaved = false;
    return true;
}

// Names what the overlay hides in the store below it. A top-level key counts when both hold it; a
// check's group is listed as a whole, in brackets, even if the overlay changes just one of its
// keys. Keys that only the overlay has are left out, since they hide nothing.
QStringList MonitorSettings::overriddenKeys() const
{
    QStringList keys;
    if (!over)
        return keys;
    for (auto it = overlayValues.cbegin(); it != overlayValues.cend(); ++it) {
        const QString &key = it.key();
        if (!key.contains(QLatin1Char('/')) && settings->contains(key))
            keys << key;
    }
    const QStringList groups = settings->childGroups();
    for (const QString &group : groups) {
        if (group.startsWith(QLatin1String(CheckConfig::groupPrefix)) && overlayHasGroup(group))
            keys << QStringLiteral("[%1]").arg(group);
    }
    return keys;
}

// Brings memory and files together, in one of two directions for the overlay: unsaved changes are
// written, otherwise the file is read anew. False means that the overlay could not be written. An
// error in the store does not show in the result; problems() reports it.
bool MonitorSettings::sync(QString *error)
{
    settings->sync();
    // QSettings keeps the first error it met for good: a file mended since
    // would still read as broken. A fresh reader sees it as it is now.
    if (!iniPath.isEmpty() && settings->status() != QSettings::NoError) {
        // Pointers to the old QSettings object are invalid after this, so none may be kept across
        // a sync().
        delete settings;
        settings = new QSettings(iniPath, QSettings::IniFormat, this);
    }
    if (!over)
        return true;
    // Unsaved changes stay in force, and are tried again at the next sync.
    if (overlayUnsaved)
        return saveOverlay(error);
    // Reached only with nothing unsaved; readOverlay() empties the map first and would otherwise
    // throw pending changes away.
    readOverlay();
    return true;
}

// A key that the overlay holds with an empty value counts as present, and hides the store's value
// in stored() too.
bool MonitorSettings::has(const QString &key) const
{
    return (over && overlayValues.contains(key)) || settings->contains(key);
}

// When neither place has the key the result is an invalid QVariant, which bounded() relies on to
// tell "not set" from "set to something unusable".
QVariant MonitorSettings::stored(const QString &key) const
{
    if (over && overlayValues.contains(key))
        return overlayValues.value(key);
    return settings->value(key, QVariant());
}

// Without an overlay QSettings takes care of writing the value. With one, the change lives only in
// memory until sync() or the destructor saves it, yet stored() returns it at once.
void MonitorSettings::put(const QString &key, const QVariant &value)
{
    if (!over) {
        settings->setValue(key, value);
        return;
    }
    overlayValues.insert(key, value);
    overlayUnsaved = true;
}

bool MonitorSettings::hasPort() const
{
    return has(portKey);
}

QString MonitorSettings::port() const
{
    return stored(portKey).toString();
}

void MonitorSettings::setPort(const QString &port)
{
    put(portKey, QVariant(port));
}

// The identity holds only for the port it was learned on. If it was learned on port A and the port
// is now B, the result is an empty identity; set the port back to A and the stored one applies
// again. This is why setPort() need not clear it.
UsbIdentity MonitorSettings::portIdentity() const
{
    if (!has(portIdentityKey) || stored(portIdentityPortKey).toString() != port())
        return UsbIdentity();
    return UsbIdentity::fromText(stored(portIdentityKey).toString());
}

// Both keys must be written together: a new identity beside the old port name would be ignored by
// portIdentity(), or be taken for the wrong board's.
void MonitorSettings::setPortIdentity(const QString &port, const UsbIdentity &identity)
{
    put(portIdentityKey, QVariant(identity.toText()));
    put(portIdentityPortKey, QVariant(port));
}

// Does not check a range. A missing or unreadable value gives the fallback, and callers clamp the
// result themselves.
int MonitorSettings::storedNumber(const QString &key, int fallback) const
{
    int value = 0;
    if (!has(key) || !parseWhole(storedText(stored(key)), &value))
        return fallback;
    return value;
}

// An unreadable text and a number out of range end differently: "5.5" gives the default, while a
// number above the maximum is pulled down to the maximum.
int MonitorSettings::period() const
{
    return clampPeriod(storedNumber(timeKey, defaultPeriodMinutes));
}

// Stored as given, without clamping. period() clamps on each read, which also lets problems() see
// the original number and report it.
void MonitorSettings::setPeriod(int minutes)
{
    put(timeKey, QVariant(minutes));
}

// Unreadable: as it always read, true unless empty, 0 or false.
bool MonitorSettings::hidden() const
{
    // The fallback is used for a missing key too: an invalid QVariant converts to false, so the
    // default is not hidden.
    return storedYesNo(hiddenKey, stored(hiddenKey).toBool());
}

void MonitorSettings::setHidden(bool hidden)
{
    put(hiddenKey, QVariant(hidden ? 1 : 0));
}

// Unreadable: off, which keeps feeding the board.
bool MonitorSettings::pingMode() const
{
    return storedYesNo(pingModeKey, false);
}

void MonitorSettings::setPingMode(bool on)
{
    put(pingModeKey, QVariant(on));
}

QString MonitorSettings::pingAddress() const
{
    // An INI file written by hand holds "a,b" unquoted, which QSettings
    // reads as a list of two.
    const QVariant value = stored(pingAddressKey);
    if (value.type() == QVariant::StringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

void MonitorSettings::setPingAddress(const QString &address)
{
    // Stored as one string, which QSettings quotes in an INI file because of its commas. It
    // therefore comes back as a string, and the list case in pingAddress() is there for files
    // written by hand.
    put(pingAddressKey, QVariant(address));
}

HostCheck::Rule MonitorSettings::pingRule() const
{
    // Set beforehand because the result of ruleFromName() is not looked at. It is also the rule
    // that problems() names as the one in use when the word is unknown, so the two must stay the
    // same.
    HostCheck::Rule rule = HostCheck::Rule::AnyAnswers;
    HostCheck::ruleFromName(stored(pingRuleKey).toString().trimmed().toLower(), &rule);
    return rule;
}

void MonitorSettings::setPingRule(HostCheck::Rule rule)
{
    put(pingRuleKey, HostCheck::ruleName(rule));
}

int MonitorSettings::pingTimeout() const
{
    return clampPingTimeout(storedNumber(pingTimeOutKey, defaultPingTimeoutMs));
}

void MonitorSettings::setPingTimeout(int ms)
{
    put(pingTimeOutKey, QVariant(ms));
}

int MonitorSettings::clampPeriod(int minutes)
{
    return qBound(minPeriodMinutes, minutes, maxPeriodMinutes);
}

int MonitorSettings::clampPingTimeout(int ms)
{
    return qBound(minPingTimeoutMs, ms, maxPingTimeoutMs);
}

// Returns one sentence for each setting that cannot be used as written, and an empty list when
// there is nothing to tell. Nothing is corrected or stored here.
QStringList MonitorSettings::problems() const
{
    QStringList lines;
    const QString path = settings->fileName();
    // Tested before the QSettings status so that a folder given by mistake is called one, not an
    // unreadable file.
    if (QFileInfo(path).isDir())
        lines << tr("%1 is a folder, not a settings file; the defaults apply").arg(path);
    else if (settings->status() == QSettings::AccessError)
        lines << tr("Cannot read the settings in %1; the defaults apply").arg(path);
    else if (settings->status() == QSettings::FormatError)
        lines << tr("%1 is not in INI form; what could be read applies").arg(path);

    // The second argument is what the getter returned, so a clamped number shows up as a
    // difference: with Time=0 the text parses to 0, period() returns its lower limit, and the line
    // says which value is used. A missing key is no problem.
    const auto checkNumber = [&](const QString &key, int used) {
        if (!has(key))
            return;
        const QString text = storedText(stored(key));
        int value = 0;
        if (!parseWhole(text, &value))
            lines << tr("%1=%2 is not a whole number; using the default, %3")
                         .arg(key, text)
                         .arg(used);
        else if (value != used)
            lines << tr("%1=%2 is not usable; using %3").arg(key, text).arg(used);
    };
    checkNumber(timeKey, period());
    checkNumber(pingTimeOutKey, pingTimeout());
    // Called for its messages alone; the parsed checks are thrown away.
    checks(&Platform::system(), &lines);
    const auto checkYesNo = [&](const QString &key, bool used, const QString &why) {
        bool value = false;
        if (!has(key) || parseYesNo(storedText(stored(key)), &value))
            return;
        lines << tr("%1=%2 is not a yes/no value (yes/no, on/off, true/false, 1/0); using %3%4")
                     .arg(key, storedText(stored(key)), yesNoText(used), why);
    };
    checkYesNo(pingModeKey, pingMode(), tr(", which keeps feeding the board"));
    if (has(stopActionKey)) {
        const QString text = storedText(stored(stopActionKey));
        const QString word = text.trimmed().toLower();
        if (word != QLatin1String("pause") && word != QLatin1String("count"))
            lines << tr("%1=%2 is not pause or count; using count").arg(stopActionKey, text);
    }
    if (has(pingRuleKey)) {
        const QString text = stored(pingRuleKey).toString();
        HostCheck::Rule rule;
        if (!HostCheck::ruleFromName(text.trimmed().toLower(), &rule))
            lines << tr("%1=%2 is not %3 or %4; using %3")
                         .arg(pingRuleKey, text, HostCheck::ruleName(HostCheck::Rule::AnyAnswers),
                              HostCheck::ruleName(HostCheck::Rule::AllAnswer));
    }

    // Splitting an empty text gives one empty entry, which stays below the limit. That no target
    // is named at all is reported further down, and only if ping mode is on.
    const QStringList entries = pingAddress().split(QLatin1Char(','));
    if (entries.size() > HostCheck::maxTargets)
        lines << tr("%1 lists %2 targets; only the first %3 are checked")
                     .arg(pingAddressKey)
                     .arg(entries.size())
                     .arg(HostCheck::maxTargets);
    if (pingMode()) {
        const QStringList checked = HostCheck::checkedEntries(pingAddress());
        // Only the entries that are really checked count here: a usable target beyond the maximum
        // would not help. An empty list also satisfies none_of().
        if (std::none_of(checked.cbegin(), checked.cend(), HostCheck::isUsableEntry))
            lines << tr("Ping mode is on, but %1=%2 names no usable target: no heartbeat is sent")
                         .arg(pingAddressKey, pingAddress());
    }
    lines += resetGuardProblems();
    declaredApps(&lines);
    return lines;
}

QString MonitorSettings::appGroup() const
{
    return storedText(stored(QStringLiteral("App_group"))).trimmed();
}

// The problems are collected in a list of their own first so that each can be given the key's name
// in front. A null pointer means the caller wants only the declarations.
QVector<AppRegistry::Declaration> MonitorSettings::declaredApps(QStringList *problems) const
{
    const QVariant value = stored(QStringLiteral("Apps"));
    // An INI line with commas reads as a list.
    const QString text = value.type() == QVariant::StringList
                             ? value.toStringList().join(QLatin1Char(','))
                             : value.toString();
    QStringList found;
    // The hold-off is kept in minutes and passed on in seconds, so 5 minutes become 300.
    const QVector<AppRegistry::Declaration> declared =
        AppRegistry::parseDeclarations(text, holdOffMinutes() * 60, &found);
    if (problems) {
        for (const QString &problem : found)
            *problems << tr("Apps: %1").arg(problem);
    }
    return declared;
}

// The keys of ResetGuard: hold-off, reset budget, report-only, repair.
namespace
{
const QString holdOffKey = QStringLiteral("Hold_off_min");
const QString resetBudgetKey = QStringLiteral("Reset_budget");
const QString resetWindowKey = QStringLiteral("Reset_window_h");
const QString rearmAfterKey = QStringLiteral("Rearm_after_min");
const QString reportOnlyKey = QStringLiteral("Report_only");
const QString repairCommandKey = QStringLiteral("Repair_command");
const QString repairTimeoutKey = QStringLiteral("Repair_timeout_s");

const QString repairVerifyKey = QStringLiteral("Repair_verify_s");
const QString networkReapplyKey = QStringLiteral("Network_reapply");
const QString reapplyVerifyKey = QStringLiteral("Network_reapply_verify_s");
const QString powerCycleChannelKey = QStringLiteral("Power_cycle_channel");
const QString powerCycleHoldKey = QStringLiteral("Power_cycle_hold_s");
const QString powerCycleWaitKey = QStringLiteral("Power_cycle_wait_s");
const QString orderlyRebootKey = QStringLiteral("Orderly_reboot");
const QString rebootVerifyKey = QStringLiteral("Orderly_reboot_verify_min");
const QString shutdownPeriodKey = QStringLiteral("Shutdown_longest_period");

// A recovery key's range and default.
struct Bounded {
    // A reference, not a copy: the key must outlive the Bounded object. The key constants stand
    // above the ranges because objects in one source file are initialised in the order of their
    // definitions.
    const QString &key;
    int min;
    int max;
    int fallback;
};
const Bounded repairVerify{repairVerifyKey, 0, 3600, 0};
const Bounded reapplyVerify{reapplyVerifyKey, 0, 3600, 60};
const Bounded powerCycleHold{powerCycleHoldKey, 5, 600, 60};
const Bounded powerCycleWait{powerCycleWaitKey, 0, 3600, 180};
const Bounded rebootVerify{rebootVerifyKey, 1, 60, 10};

// A number out of range gives the fallback, not the nearest limit: Power_cycle_hold_s=3 lies below
// 5 and becomes 60. A missing value gives the fallback as well but leaves *usable true, so that
// only a value someone wrote is reported.
int bounded(const QVariant &value, const Bounded &range, bool *usable = nullptr)
{
    if (usable)
        *usable = true;
    if (!value.isValid())
        return range.fallback;
    bool ok = false;
    const int number = storedText(value).trimmed().toInt(&ok, 10);
    if (ok && number >= range.min && number <= range.max)
        return number;
    if (usable)
        *usable = false;
    return range.fallback;
}

// A whole number within 0..max, or the fallback (and *usable false).
int numberInRange(const QSettings *settings, const QString &key, int max, int fallback,
                  bool *usable = nullptr)
{
    // Set before the first return, so that a missing key counts as usable and is not reported as a
    // mistake.
    if (usable)
        *usable = true;
    if (!settings->contains(key))
        return fallback;
    bool ok = false;
    const int value = settings->value(key, QVariant()).toString().trimmed().toInt(&ok, 10);
    if (ok && value >= 0 && value <= max)
        return value;
    if (usable)
        *usable = false;
    return fallback;
}
} // namespace

int MonitorSettings::holdOffMinutes() const
{
    return numberInRange(settings, holdOffKey, maxHoldOffMinutes, defaultHoldOffMinutes);
}

void MonitorSettings::setHoldOffMinutes(int minutes)
{
    put(holdOffKey, QVariant(minutes));
}

int MonitorSettings::resetBudget() const
{
    return numberInRange(settings, resetBudgetKey, maxResetBudget, defaultResetBudget);
}

void MonitorSettings::setResetBudget(int resets)
{
    put(resetBudgetKey, QVariant(resets));
}

int MonitorSettings::resetWindowHours() const
{
    return numberInRange(settings, resetWindowKey, maxResetWindowHours, defaultResetWindowHours);
}

void MonitorSettings::setResetWindowHours(int hours)
{
    put(resetWindowKey, QVariant(hours));
}

int MonitorSettings::rearmAfterMinutes() const
{
    return numberInRange(settings, rearmAfterKey, maxRearmAfterMinutes, defaultRearmAfterMinutes);
}

void MonitorSettings::setRearmAfterMinutes(int minutes)
{
    put(rearmAfterKey, QVariant(minutes));
}

// Unreadable: on, which keeps feeding the board while checks fail.
bool MonitorSettings::reportOnly() const
{
    // The fallback is has() itself: with no key the answer is false, and with a key that cannot be
    // read it is true.
    return storedYesNo(reportOnlyKey, has(reportOnlyKey));
}

void MonitorSettings::setReportOnly(bool on)
{
    put(reportOnlyKey, QVariant(on));
}

QStringList MonitorSettings::repairCommand() const
{
    // A list is a program followed by its arguments, already separated. A single text is kept
    // whole as the only element, so its blanks are not split here, and a blank one means that no
    // command is set.
    const QVariant value = stored(repairCommandKey);
    if (value.type() == QVariant::StringList)
        return value.toStringList();
    const QString text = value.toString();
    return text.trimmed().isEmpty() ? QStringList() : QStringList{text};
}

void MonitorSettings::setRepairCommand(const QStringList &command)
{
    // A single element is stored as plain text, the form that repairCommand() turns back into a
    // list of one.
    if (command.size() == 1)
        put(repairCommandKey, QVariant(command.first()));
    else
        put(repairCommandKey, QVariant(command));
}

int MonitorSettings::repairTimeoutSeconds() const
{
    return numberInRange(settings, repairTimeoutKey, maxRepairTimeoutSeconds,
                         defaultRepairTimeoutSeconds);
}

void MonitorSettings::setRepairTimeoutSeconds(int seconds)
{
    put(repairTimeoutKey, QVariant(seconds));
}

ResetGuard::Settings MonitorSettings::resetGuardSettings() const
{
    ResetGuard::Settings guard;
    guard.holdOffMinutes = holdOffMinutes();
    guard.resetBudget = resetBudget();
    guard.resetWindowHours = resetWindowHours();
    guard.rearmAfterMinutes = rearmAfterMinutes();
    guard.reportOnly = reportOnly();
    guard.repairCommand = repairCommand();
    guard.repairTimeoutSeconds = repairTimeoutSeconds();
    guard.recovery = recoverySettings();
    guard.longestPeriodOnShutdown = shutdownLongestPeriod();
    return guard;
}

QStringList MonitorSettings::resetGuardProblems() const
{
    QStringList lines;
    const auto checkNumber = [&](const QString &key, int max, int fallback) {
        bool usable = true;
        numberInRange(settings, key, max, fallback, &usable);
        if (!usable)
            lines << tr("%1=%2 is not a whole number from 0 to %3; using %4")
                         .arg(key, stored(key).toString())
                         .arg(max)
                         .arg(fallback);
    };
    checkNumber(holdOffKey, maxHoldOffMinutes, defaultHoldOffMinutes);
    checkNumber(resetBudgetKey, maxResetBudget, defaultResetBudget);
    checkNumber(resetWindowKey, maxResetWindowHours, defaultResetWindowHours);
    checkNumber(rearmAfterKey, maxRearmAfterMinutes, defaultRearmAfterMinutes);
    checkNumber(repairTimeoutKey, maxRepairTimeoutSeconds, defaultRepairTimeoutSeconds);
    bool readable = false;
    if (has(reportOnlyKey) && !parseYesNo(storedText(stored(reportOnlyKey)), &readable))
        lines << tr("%1=%2 is not a yes/no value (yes/no, on/off, true/false, 1/0); using %3, "
                    "which keeps feeding the board")
                     .arg(reportOnlyKey, storedText(stored(reportOnlyKey)),
                          yesNoText(reportOnly()));
    const QStringList command = repairCommand();
    if (!command.isEmpty()) {
        // The parsed program and arguments are not used here; parse() is run only to learn whether
        // it accepts the command and, if not, why.
        QString program;
        QStringList arguments;
        QString problem;
        if (!RepairCommand::parse(command, &program, &arguments, &problem))
            lines << tr("%1=%2 is not usable (%3); no repair command is run")
                         .arg(repairCommandKey, command.join(QStringLiteral(", ")), problem);
    }

    // A range added for another recovery key must be listed here too, or an unusable value would
    // fall back to its default without a word.
    for (const Bounded *range :
         {&repairVerify, &reapplyVerify, &powerCycleHold, &powerCycleWait, &rebootVerify}) {
        bool usable = true;
        bounded(stored(range->key), *range, &usable);
        if (!usable)
            lines << tr("%1=%2 is not a whole number from %3 to %4; using %5")
                         .arg(range->key, storedText(stored(range->key)))
                         .arg(range->min)
                         .arg(range->max)
                         .arg(range->fallback);
    }
    if (has(powerCycleChannelKey)) {
        const QString text = storedText(stored(powerCycleChannelKey)).trimmed();
        if (text != QLatin1String("0") && text != QLatin1String("3") && text != QLatin1String("4"))
            lines << tr("%1=%2 is not 0, 3 or 4 (the channels a peripheral may be wired to); no "
                        "power-cycle")
                         .arg(powerCycleChannelKey, text);
    }
    // These three share one loop, so their defaults come from the comparison below: no for the
    // orderly reboot, yes for the other two. They must match what recoverySettings() and
    // shutdownLongestPeriod() pass as fallbacks.
    for (const QString &key : {networkReapplyKey, orderlyRebootKey, shutdownPeriodKey}) {
        bool value = false;
        if (has(key) && !parseYesNo(storedText(stored(key)), &value))
            lines << tr("%1=%2 is not a yes/no value (yes/no, on/off, true/false, 1/0); using %3")
                         .arg(key, storedText(stored(key)),
                              yesNoText(storedYesNo(key, key != orderlyRebootKey)));
    }
    return lines;
}

RecoveryLadder::Settings MonitorSettings::recoverySettings() const
{
    // The file holds seconds, and minutes for the reboot, while the ladder wants milliseconds. The
    // ranges keep the products within an int: the largest, 3600 s or 60 min, gives 3,600,000.
    RecoveryLadder::Settings recovery;
    recovery.repairVerifyMs = bounded(stored(repairVerifyKey), repairVerify) * 1000;
    recovery.networkReapply = storedYesNo(networkReapplyKey, true);
    recovery.reapplyVerifyMs = bounded(stored(reapplyVerifyKey), reapplyVerify) * 1000;
    // The range alone is not enough, because 1 and 2 lie within it. They are turned to 0 on the
    // next line, like anything out of range, and 0 means no power-cycle.
    const int channel = bounded(stored(powerCycleChannelKey), {powerCycleChannelKey, 0, 4, 0});
    recovery.powerCycleChannel = channel == 3 || channel == 4 ? channel : 0;
    recovery.powerCycleHoldMs = bounded(stored(powerCycleHoldKey), powerCycleHold) * 1000;
    recovery.powerCycleWaitMs = bounded(stored(powerCycleWaitKey), powerCycleWait) * 1000;
    recovery.orderlyReboot = storedYesNo(orderlyRebootKey, false);
    recovery.rebootVerifyMs = bounded(stored(rebootVerifyKey), rebootVerify) * 60 * 1000;
    return recovery;
}

bool MonitorSettings::shutdownLongestPeriod() const
{
    return storedYesNo(shutdownPeriodKey, true);
}

// Only the word pause, in any case and with blanks around it, selects Pause. A missing key or any
// other word gives Count, as problems() says.
MonitorSettings::StopAction MonitorSettings::stopAction() const
{
    const QString word = storedText(stored(stopActionKey)).trimmed().toLower();
    return word == QLatin1String("pause") ? StopAction::Pause : StopAction::Count;
}

void MonitorSettings::setStopAction(StopAction action)
{
    put(stopActionKey,
        action == StopAction::Pause ? QStringLiteral("pause") : QStringLiteral("count"));
}

// This setting is read from and written to the store itself, past the overlay. Setting an empty
// folder removes the key instead of storing an empty text.
QString MonitorSettings::metricsFolder() const
{
    return settings->value(metricsDirKey).toString().trimmed();
}

void MonitorSettings::setMetricsFolder(const QString &folder)
{
    if (folder.isEmpty())
        settings->remove(metricsDirKey);
    else
        settings->setValue(metricsDirKey, folder);
}

// Builds each check's keys in three steps whose order matters: the store's groups, then the
// overlay's keys on top, then the removal of groups that the overlay marks as removed. Only what
// is left is parsed, and a check that does not parse is left out of the result, not replaced by a
// default.
QVector<CheckConfig::Spec> MonitorSettings::checks(const Platform *platform,
                                                   QStringList *problems) const
{
    const QString prefix = QString::fromLatin1(CheckConfig::groupPrefix);
    QMap<QString, QVariantMap> groups; // by name, so in the order of names
    const QStringList stored = settings->childGroups();
    for (const QString &group : stored) {
        if (!group.startsWith(prefix))
            continue;
        // operator[] creates the entry, so a group without keys is still passed to the parser.
        QVariantMap &keys = groups[group.mid(prefix.size())];
        settings->beginGroup(group);
        const QStringList names = settings->childKeys();
        for (const QString &key : names)
            keys.insert(key, settings->value(key));
        settings->endGroup();
    }
    if (over) {
        for (auto it = overlayValues.cbegin(); it != overlayValues.cend(); ++it) {
            const QString group = it.key().section(QLatin1Char('/'), 0, 0);
            // Exactly one slash means a key directly in a check's group, the same depth that
            // childKeys() gives for the store. The insert replaces a single key, so a check can
            // come partly from the store and partly from the overlay.
            if (group.startsWith(prefix) && it.key().count(QLatin1Char('/')) == 1)
                groups[group.mid(prefix.size())].insert(it.key().section(QLatin1Char('/'), 1),
                                                        it.value());
        }
        // Has to follow the merge: the marker is itself a key of the group and has just created an
        // entry for it, which must go again. Its presence is enough; its value is not read.
        for (auto it = groups.begin(); it != groups.end();) {
            if (overlayValues.contains(prefix + it.key() + QLatin1Char('/') + removedKey))
                it = groups.erase(it);
            else
                ++it;
        }
    }
    QVector<CheckConfig::Spec> usable;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        CheckConfig::Spec spec;
        if (CheckConfig::parse(it.key(), it.value(), platform, &spec, problems))
            usable << spec;
    }
    return usable;
}

bool MonitorSettings::overlayHasGroup(const QString &group) const
{
    const QString start = group + QLatin1Char('/');
    return std::any_of(overlayValues.keyBegin(), overlayValues.keyEnd(),
                       [&start](const QString &key) { return key.startsWith(start); });
}

// Replaces the whole check, it does not merge: a key missing from the new set must not live on
// from the old one. Without an overlay, removing the group first sees to that.
void MonitorSettings::setCheck(const QString &name, const QVariantMap &keys)
{
    const QString group = QLatin1String(CheckConfig::groupPrefix) + name;
    if (!over) {
        settings->remove(group);
        for (auto it = keys.cbegin(); it != keys.cend(); ++it)
            settings->setValue(group + QLatin1Char('/') + it.key(), it.value());
        return;
    }
    // This also drops a removal marker, so that a check taken away earlier comes back when it is
    // set again.
    dropOverlayGroup(group);
    for (auto it = keys.cbegin(); it != keys.cend(); ++it)
        overlayValues.insert(group + QLatin1Char('/') + it.key(), it.value());
    // The overlay wins key by key: a key of the file below that the check
    // no longer has is masked by an empty one, which means "not set".
    settings->beginGroup(group);
    const QStringList below = settings->childKeys();
    settings->endGroup();
    for (const QString &key : below) {
        // For example, if the store's group has keys x and y and the new check has only x, the
        // overlay gets the new x and an empty y. Without the latter, checks() would merge the old
        // y back in.
        if (!keys.contains(key))
            overlayValues.insert(group + QLatin1Char('/') + key, QString());
    }
    overlayUnsaved = true;
}

// With an overlay the store is left alone, and the check is hidden instead of deleted.
void MonitorSettings::removeCheck(const QString &name)
{
    const QString group = QLatin1String(CheckConfig::groupPrefix) + name;
    if (!over) {
        settings->remove(group);
        return;
    }
    dropOverlayGroup(group);
    // The marker is needed only if the store has the group. A check that only the overlay held is
    // gone once its keys are dropped.
    if (settings->childGroups().contains(group))
        overlayValues.insert(group + QLatin1Char('/') + removedKey, QStringLiteral("yes"));
    overlayUnsaved = true;
}

void MonitorSettings::dropOverlayGroup(const QString &group)
{
    // The slash at the end keeps apart groups whose names begin alike: dropping "a" must not take
    // "ab" with it.
    const QString start = group + QLatin1Char('/');
    for (auto it = overlayValues.begin(); it != overlayValues.end();) {
        // erase() returns the entry after the erased one, so the iterator may be advanced only in
        // the other branch.
        if (it.key().startsWith(start))
            it = overlayValues.erase(it);
        else
            ++it;
    }
}

// Names the place that put() changes: the overlay if there is one, otherwise the store. The
// metrics folder is the exception, as it goes to the store either way.
QString MonitorSettings::changesKeptIn() const
{
    return QDir::toNativeSeparators((over ? over : settings)->fileName());
}
