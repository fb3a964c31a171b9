#include "core/board/boardreset.h"

#include "core/resetguard/bootinfo.h"

#include <QCoreApplication>

namespace
{
QString tr(const char *text)
{
    return QCoreApplication::translate("BoardReset", text);
}

QString isoText(const QDateTime &at)
{
    return at.isValid() ? at.toUTC().toString(Qt::ISODate) : QString();
}
} // namespace

bool BoardReset::fromRecord(const ResetRecord &record, const QString &bootId, qint64 uptimeMs,
                            const QDateTime &now, BoardReset *reset)
{
    // A record written later in its boot than this boot has lasted proves
    // another boot whatever the ids say.
    const bool laterThanNow = uptimeMs >= 0 && record.uptimeMs > uptimeMs;
    const bool idsDiffer =
        !bootId.isEmpty() && !record.bootId.isEmpty() && !BootInfo::sameBoot(bootId, record.bootId);
    if (!laterThanNow && !idsDiffer)
        return false;

    BoardReset found;
    found.previousBootId = record.bootId;
    found.recordUptimeMs = record.uptimeMs;
    found.withheldSince = record.since;
    found.periodMinutes = record.periodMinutes;
    found.why = record.why;
    const qint64 periodSeconds = qint64(record.periodMinutes) * 60;
    const QDateTime bootTime =
        uptimeMs >= 0 && now.isValid() ? now.addMSecs(-uptimeMs) : QDateTime();
    const bool judged = bootTime.isValid() && record.since.isValid();
    found.uncertain = !judged || record.since.secsTo(bootTime) < periodSeconds - periodPlaySeconds;
    if (!found.uncertain) {
        found.resetAbout = record.since.addSecs(periodSeconds);
        found.withheldSeconds = periodSeconds;
    } else if (judged) {
        found.resetAbout = bootTime;
        found.withheldSeconds = qMax<qint64>(0, record.since.secsTo(bootTime));
    }
    *reset = found;
    return true;
}

QString BoardReset::clockText(const QDateTime &at, const QDateTime &now)
{
    const QDateTime local = at.toLocalTime();
    if (now.isValid() && local.date() == now.toLocalTime().date())
        return local.toString(QStringLiteral("HH:mm"));
    return local.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString BoardReset::durationText(qint64 seconds)
{
    if (seconds < 60)
        return tr("%1 s").arg(seconds);
    const qint64 minutes = (seconds + 30) / 60;
    if (minutes < 60)
        return tr("%1 min").arg(minutes);
    if (minutes % 60 == 0)
        return tr("%1 h").arg(minutes / 60);
    return tr("%1 h %2 min").arg(minutes / 60).arg(minutes % 60);
}

QString BoardReset::text(const QDateTime &now) const
{
    const QString when =
        resetAbout.isValid() ? tr(" at about %1").arg(clockText(resetAbout, now)) : QString();
    const QString howLong =
        resetAbout.isValid()
            ? tr("after heartbeats were withheld for %1").arg(durationText(withheldSeconds))
            : tr("after heartbeats were withheld");
    const QString reason = why.isEmpty() ? QString() : QStringLiteral(": ") + why;
    if (!uncertain)
        return tr("The board reset this computer%1, %2%3").arg(when, howLong, reason);
    return tr("The board may have reset this computer%1, %2%3; uncertain (power loss?): it "
              "started again sooner than the %4 period allows")
        .arg(when, howLong, reason, durationText(qint64(periodMinutes) * 60));
}

QVector<QPair<QString, QString>> BoardReset::fields() const
{
    return {
        {QStringLiteral("event"), QStringLiteral("board-reset")},
        {QStringLiteral("certainty"),
         uncertain ? QStringLiteral("uncertain") : QStringLiteral("certain")},
        {QStringLiteral("reset_at"), isoText(resetAbout)},
        {QStringLiteral("withheld_since"), isoText(withheldSince)},
        {QStringLiteral("withheld_s"), QString::number(withheldSeconds)},
        {QStringLiteral("period_min"), QString::number(periodMinutes)},
        {QStringLiteral("previous_boot"), previousBootId},
        {QStringLiteral("why"), why},
    };
}

QString BoardReset::fieldsText() const
{
    QStringList words;
    for (const auto &field : fields()) {
        QString value = field.second;
        if (value.isEmpty() || value.contains(QLatin1Char(' ')) ||
            value.contains(QLatin1Char('"')) || value.contains(QLatin1Char('\\'))) {
            value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
            value.replace(QLatin1Char('"'), QStringLiteral("\\\""));
            value = QLatin1Char('"') + value + QLatin1Char('"');
        }
        words << field.first + QLatin1Char('=') + value;
    }
    return words.join(QLatin1Char(' '));
}

QString BoardReset::journalText(const QDateTime &now) const
{
    return fieldsText() + QStringLiteral(" | ") + text(now);
}
