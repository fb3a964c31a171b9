/*
 * Renders a snapshot as Prometheus text and replaces the metrics file with it. render() works from
 * its argument alone, so the collector can call it on its own thread, while write() does the disk
 * part on the writer's thread and reports through written(). Each Family appends its header when
 * it is built and its samples when sample() is called, all to one buffer, so the order of
 * statements in render() is the order of the file. The format wants a family's lines together:
 * finish one family's samples before building the next.
 */
#include "core/exports/metricstextfile.h"

#include "core/platform/verifiedfilewriter.h"

#include <QDir>

namespace
{
// Appends one metric family to a buffer it does not own. It keeps the pointers it is given, so
// buffer and name must outlive it; render() passes a local buffer and string literals.
class Family
{
public:
    // The help text goes out unescaped, so it must hold no line feed or backslash.
    Family(QByteArray *out, const char *name, const char *type, const char *help)
        : out(out), name(name)
    {
        *out += "# HELP ";
        *out += name;
        *out += ' ';
        *out += help;
        *out += "\n# TYPE ";
        *out += name;
        *out += ' ';
        *out += type;
        *out += '\n';
    }

    void sample(const QByteArray &value) { sample(QString(), QString(), value); }

    // An empty label name gives a sample without braces, such as "tarvelle_replies_total 7".
    void sample(const QString &label, const QString &labelValue, const QByteArray &value)
    {
        if (label.isEmpty())
            sample(QVector<QPair<QString, QString>>(), value);
        else
            sample({{label, labelValue}}, value);
    }

    // Writes a line such as tarvelle_app_up{app="web"} 1. Label values are escaped, label names
    // are not, so the names must be plain identifiers.
    void sample(const QVector<QPair<QString, QString>> &labels, const QByteArray &value)
    {
        *out += name;
        if (!labels.isEmpty()) {
            *out += '{';
            for (int i = 0; i < labels.size(); ++i) {
                if (i > 0)
                    *out += ',';
                *out += labels.at(i).first.toUtf8();
                *out += "=\"";
                *out += MetricsTextfile::escapeLabelValue(labels.at(i).second).toUtf8();
                *out += '"';
            }
            *out += '}';
        }
        *out += ' ';
        *out += value;
        *out += '\n';
    }

private:
    QByteArray *out;
    const char *name;
};

QByteArray flag(bool on)
{
    return on ? QByteArrayLiteral("1") : QByteArrayLiteral("0");
}

QByteArray count(quint64 n)
{
    // Written as an integer: a double would lose digits above 2^53.
    return QByteArray::number(n);
}

// Seconds since the epoch to the millisecond; 0 for "never", which reads as
// long ago in any "time() - x" expression.
QByteArray timestamp(const QDateTime &at)
{
    if (!at.isValid())
        return QByteArrayLiteral("0");
    // 1700000000123 ms becomes "1700000000.123". The default format keeps six significant digits
    // and would round that to 1.7e+09.
    return QByteArray::number(double(at.toMSecsSinceEpoch()) / 1000.0, 'f', 3);
}

QByteArray seconds(double value)
{
    // 0.25 becomes "0.250", with a point in any locale.
    return QByteArray::number(value, 'f', 3);
}

// Kept by hand beside the enum: a kind missing here would have no series, and all the others would
// show 0 while it is the current one.
constexpr LinkState::Kind allKinds[] = {
    LinkState::Kind::NoPort,          LinkState::Kind::AwaitingAnswer,
    LinkState::Kind::Answering,       LinkState::Kind::NotAnswering,
    LinkState::Kind::PortUnavailable, LinkState::Kind::HeartbeatsWithheld,
    LinkState::Kind::TimerPaused,
};
} // namespace

MetricsTextfile::MetricsTextfile(QObject *parent) : QObject(parent) {}

// Works character by character in one pass, so the backslashes it adds are not escaped again.
// C:\new becomes C:\\new; unescaped, its \n would be read as a line feed.
QString MetricsTextfile::escapeLabelValue(const QString &value)
{
    QString escaped;
    escaped.reserve(value.size());
    for (const QChar c : value) {
        if (c == QLatin1Char('\\'))
            escaped += QLatin1String("\\\\");
        else if (c == QLatin1Char('"'))
            escaped += QLatin1String("\\\"");
        else if (c == QLatin1Char('\n'))
            escaped += QLatin1String("\\n");
        else
            escaped += c;
    }
    return escaped;
}

// Families whose data is absent (no checks, no applications, no reset figures, no boot cause) are
// left out with their headers, rather than shown as 0.
QByteArray MetricsTextfile::render(const ExportSnapshot &s)
{
    QByteArray out;
    out.reserve(4096);

    // A temporary Family suits a single sample, as header and sample are written in one statement;
    // those below that loop over samples have a name.
    Family(&out, "tarvelle_build_info", "gauge", "The monitor's version, always 1.")
        .sample(QStringLiteral("version"), s.version, "1");

    Family state(&out, "tarvelle_link_state", "gauge",
                 "The link to the watchdog board: 1 for the current state, 0 for the others.");
    // Every state has its series, so a query on one never finds it absent.
    for (const LinkState::Kind kind : allKinds)
        state.sample(QStringLiteral("state"), LinkState::keyOf(kind), flag(kind == s.state));

    Family(&out, "tarvelle_board_answering", "gauge",
           "Whether the board answers the monitor's requests (1) or not (0).")
        .sample(flag(s.boardAnswering));
    Family(&out, "tarvelle_heartbeats_withheld", "gauge",
           "Whether heartbeats are withheld because the checked hosts do not answer.")
        .sample(flag(s.withheld));
    Family(&out, "tarvelle_last_answer_timestamp_seconds", "gauge",
           "When the board last answered, in seconds since the epoch; 0 before its first answer.")
        .sample(timestamp(s.lastAnswer));
    Family(&out, "tarvelle_last_heartbeat_timestamp_seconds", "gauge",
           "When the last heartbeat was sent to the board, in seconds since the epoch; 0 before "
           "the first.")
        .sample(timestamp(s.lastHeartbeat));

    Family(&out, "tarvelle_heartbeats_total", "counter", "Heartbeats sent to the board.")
        .sample(count(s.heartbeats));
    Family(&out, "tarvelle_replies_total", "counter", "Answers received from the board.")
        .sample(count(s.replies));
    Family(&out, "tarvelle_requests_unanswered_total", "counter",
           "Requests written to the board that got no answer in time.")
        .sample(count(s.requestsUnanswered));
    Family(&out, "tarvelle_port_open_failures_total", "counter",
           "Failed attempts to open the board's serial port.")
        .sample(count(s.portOpenFailures));

    // 5 minutes become 300 seconds; widening to qint64 before the multiplication keeps it from
    // overflowing an int.
    Family(&out, "tarvelle_period_seconds", "gauge",
           "The board's period: how long it waits for a heartbeat before it resets the machine.")
        .sample(QByteArray::number(qint64(s.periodMinutes) * 60));

    if (!s.targets.isEmpty() || !s.checks.isEmpty()) {
        // One family for ping mode's targets and the other checks: the
        // targets are the check "ping"'s, and a check of its own has no
        // target.
        const auto targetLabels = [](const ExportSnapshot::Target &t) {
            const bool tcp = t.name.startsWith(QLatin1String("tcp:"), Qt::CaseInsensitive);
            return QVector<QPair<QString, QString>>{
                {QStringLiteral("check"), QStringLiteral("ping")},
                {QStringLiteral("kind"), tcp ? QStringLiteral("tcp") : QStringLiteral("ping")},
                {QStringLiteral("target"), t.name}};
        };
        // The empty target keeps the label names alike across the family; Prometheus treats an
        // empty label value as a label that is not there.
        const auto checkLabels = [](const ExportSnapshot::CheckFigure &c) {
            return QVector<QPair<QString, QString>>{{QStringLiteral("check"), c.name},
                                                    {QStringLiteral("kind"), c.kind},
                                                    {QStringLiteral("target"), QString()}};
        };
        // Targets and checks are gone through once for this family and again for the durations,
        // because one loop writing both would mix the two families' lines.
        Family up(&out, "tarvelle_check_up", "gauge",
                  "Whether the check passes: a ping target answered the last check before a "
                  "heartbeat, another check's verdict is a pass.");
        for (const ExportSnapshot::Target &t : s.targets)
            up.sample(targetLabels(t), flag(t.up));
        for (const ExportSnapshot::CheckFigure &c : s.checks)
            up.sample(checkLabels(c), flag(c.up));
        Family duration(&out, "tarvelle_check_duration_seconds", "gauge",
                        "How long the check's last run took (a target: to answer or to fail).");
        for (const ExportSnapshot::Target &t : s.targets)
            duration.sample(targetLabels(t), seconds(t.durationSeconds));
        for (const ExportSnapshot::CheckFigure &c : s.checks)
            duration.sample(checkLabels(c), seconds(c.durationSeconds));
    }
    // For the other checks alone: a Target carries neither a pending flag nor a time of its last
    // run, so these series have no target label.
    if (!s.checks.isEmpty()) {
        Family pending(&out, "tarvelle_check_pending", "gauge",
                       "Whether the check is not judged yet: not run since it was made, or "
                       "too few runs since a recovery step restarted its count. Neither up "
                       "nor failing.");
        for (const ExportSnapshot::CheckFigure &c : s.checks)
            pending.sample({{QStringLiteral("check"), c.name}, {QStringLiteral("kind"), c.kind}},
                           flag(c.pending));
        Family last(&out, "tarvelle_check_last_run_timestamp_seconds", "gauge",
                    "When the check last ran, in seconds since the epoch; 0 before its first run.");
        for (const ExportSnapshot::CheckFigure &c : s.checks)
            last.sample({{QStringLiteral("check"), c.name}, {QStringLiteral("kind"), c.kind}},
                        timestamp(c.lastRun));
    }

    // Three loops over the same list, one for each family, to keep each family's samples under its
    // own header.
    if (!s.apps.isEmpty()) {
        Family up(&out, "tarvelle_app_up", "gauge",
                  "Whether the application's deadline is ahead: it kicked in time.");
        for (const ExportSnapshot::App &app : s.apps)
            up.sample(QStringLiteral("app"), app.name, flag(app.up));
        Family kick(&out, "tarvelle_app_last_kick_timestamp_seconds", "gauge",
                    "When the application kicked last; 0: never.");
        for (const ExportSnapshot::App &app : s.apps)
            kick.sample(QStringLiteral("app"), app.name, timestamp(app.lastKick));
        Family misses(&out, "tarvelle_app_misses_total", "counter",
                      "Deadlines the application missed, and failures it told.");
        for (const ExportSnapshot::App &app : s.apps)
            misses.sample(QStringLiteral("app"), app.name, count(app.misses));
    }

    // Tests whether the figure is known, not whether it is above zero: a known 0 is written as 0.
    if (s.boardResets)
        Family(&out, "tarvelle_board_resets_total", "counter",
               "Resets of the machine by the board that the monitor has seen.")
            .sample(count(*s.boardResets));
    // Tested apart from the resets, since setResetFigures() can set a count while leaving the
    // budget empty.
    if (s.resetBudgetRemaining)
        Family(&out, "tarvelle_reset_budget_remaining", "gauge",
               "How many more resets the board may make before it stops resetting.")
            .sample(QByteArray::number(*s.resetBudgetRemaining));

    // The snapshot starts with its step keys at 0, so the first step taken shows as a rise from 0
    // to 1 and not as a series that appears at 1.
    Family steps(&out, "tarvelle_recovery_steps_total", "counter",
                 "Steps of the recovery ladder taken since the monitor started.");
    for (const auto &step : s.recoverySteps)
        steps.sample(QStringLiteral("step"), step.first, count(step.second));
    if (!s.lastBootCause.isEmpty()) {
        Family cause(&out, "tarvelle_last_boot_cause", "gauge",
                     "How the machine last came up: 1 for the cause, 0 for the others.");
        // The keys are fixed here and must match those given to setLastBootCause(): any other
        // non-empty cause would leave all three series at 0.
        for (const QString &key : {QStringLiteral("board_reset"), QStringLiteral("orderly_reboot"),
                                   QStringLiteral("other")})
            cause.sample(QStringLiteral("cause"), key, flag(key == s.lastBootCause));
    }
    return out;
}

// error must not be null, as it is written to on failure; on success it is left untouched, so the
// caller starts with an empty one.
bool MetricsTextfile::writeFile(const QString &folder, const QByteArray &text, QString *error)
{
    // A missing folder is reported and not created, with a message that names the folder itself.
    if (!QDir(folder).exists()) {
        *error = QStringLiteral("%1 is not a folder").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    // "<name>.XXXXXX" beside the file, renamed over the old one once what it
    // holds was read back.
    VerifiedFileWriter file(QDir(folder).filePath(QLatin1String(fileName)));
    // The exporter runs as another user, and a service's umask (systemd's
    // UMask=0077) would keep it out: metrics are not secret.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::ReadOther);
    if (!file.write(text)) {
        *error = file.errorString();
        return false;
    }
    return true;
}

void MetricsTextfile::write(const QString &folder, const QByteArray &text)
{
    QString error;
    // The result can be dropped: error stays empty unless writeFile() fails.
    writeFile(folder, text, &error);
    // Emitted after failures too, because the collector starts no further write until this signal
    // has cleared its writing flag.
    emit written(error);
}
