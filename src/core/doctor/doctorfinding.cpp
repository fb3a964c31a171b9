/*
 * Turns one finding into JSON for programs or into text for people, leaving the fix out of both
 * when it is empty.
 */
#include "core/doctor/doctorfinding.h"

QString DoctorFinding::levelName(Level level)
{
    switch (level) {
    case Level::Ok:
        return QStringLiteral("ok");
    case Level::Warning:
        return QStringLiteral("warning");
    case Level::Critical:
        return QStringLiteral("critical");
    }
    return QString();
}

QJsonObject DoctorFinding::toJson() const
{
    QJsonObject object{{QStringLiteral("topic"), topic},
                       {QStringLiteral("level"), levelName(level)},
                       {QStringLiteral("text"), text}};
    if (!fix.isEmpty())
        object.insert(QStringLiteral("fix"), fix);
    return object;
}

QString DoctorFinding::toText() const
{
    // Each mark is eight characters wide, so the topics line up; with the blank after it that
    // makes nine, the indent that puts "fix:" under the topic.
    const QString mark = level == Level::Ok        ? QStringLiteral("ok      ")
                         : level == Level::Warning ? QStringLiteral("WARNING ")
                                                   : QStringLiteral("CRITICAL");
    QString line = QStringLiteral("%1 %2: %3").arg(mark, topic, text);
    if (!fix.isEmpty())
        line += QStringLiteral("\n         fix: ") + fix;
    return line;
}
