/*
 * Reads typed values out of one settings group, keeping two records as it goes: the keys asked for
 * and the problems found. Every read passes through value(), which makes the first record; a bad
 * value adds to the second and yields the fallback, so a caller can read on and gather all
 * problems in one pass. unread() makes sense only after the caller has asked for all it knows.
 */
#include "core/checks/checkkeys.h"

#include <QCoreApplication>
#include <QRegularExpression>

// Records absent keys as well, each once and in the order first asked.
QVariant CheckKeys::value(const QString &key) const
{
    if (!read.contains(key))
        read << key;
    return keys.value(key);
}

bool CheckKeys::has(const QString &key) const
{
    return !text(key).isEmpty();
}

// The fallback is for an absent key only: one present but blank gives an empty text, which the
// typed readers below treat as not set.
QString CheckKeys::text(const QString &key, const QString &fallback) const
{
    const QVariant v = value(key);
    if (!v.isValid())
        return fallback;
    // QSettings reads "a, b" as a list of two.
    if (v.type() == QVariant::StringList)
        return v.toStringList().join(QStringLiteral(", ")).trimmed();
    return v.toString().trimmed();
}

QString CheckKeys::required(const QString &key)
{
    const QString given = text(key);
    if (given.isEmpty())
        problem(key, QCoreApplication::translate("CheckKeys", "is required"));
    return given;
}

// Both bounds are allowed, and the fallback is not held to them.
double CheckKeys::number(const QString &key, double fallback, double min, double max)
{
    const QString given = text(key);
    if (given.isEmpty())
        return fallback;
    bool ok = false;
    const double n = given.toDouble(&ok);
    if (!ok || n < min || n > max) {
        problem(key,
                QCoreApplication::translate("CheckKeys", "\"%1\" is not a number from %2 to %3")
                    .arg(given)
                    .arg(min)
                    .arg(max));
        return fallback;
    }
    return n;
}

// The whole text must be an integer that fits an int: "1.5" and "30s" are problems, not rounded or
// cut.
int CheckKeys::whole(const QString &key, int fallback, int min, int max)
{
    const QString given = text(key);
    if (given.isEmpty())
        return fallback;
    bool ok = false;
    const int n = given.toInt(&ok);
    if (!ok || n < min || n > max) {
        problem(key, QCoreApplication::translate("CheckKeys",
                                                 "\"%1\" is not a whole number from %2 to %3")
                         .arg(given)
                         .arg(min)
                         .arg(max));
        return fallback;
    }
    return n;
}

bool CheckKeys::flag(const QString &key, bool fallback)
{
    const QString given = text(key).toLower();
    if (given.isEmpty())
        return fallback;
    if (given == QLatin1String("yes") || given == QLatin1String("true") ||
        given == QLatin1String("on") || given == QLatin1String("1"))
        return true;
    if (given == QLatin1String("no") || given == QLatin1String("false") ||
        given == QLatin1String("off") || given == QLatin1String("0"))
        return false;
    problem(key, QCoreApplication::translate("CheckKeys", "\"%1\" is not yes or no").arg(given));
    return fallback;
}

// Commas, where there are any, separate the arguments and let them hold spaces: "sh, -c, echo hi"
// gives three parts, the last "echo hi". Without commas, white space separates and quotes mean
// nothing special. Blank parts are dropped, so an empty argument cannot be passed.
QStringList CheckKeys::command(const QString &key) const
{
    const QVariant v = value(key);
    QStringList parts;
    if (v.type() == QVariant::StringList)
        parts = v.toStringList();
    else if (v.toString().contains(QLatin1Char(',')))
        parts = v.toString().split(QLatin1Char(','));
    else
        parts = v.toString().trimmed().split(QRegularExpression(QStringLiteral("\\s+")),
                                             Qt::SkipEmptyParts);
    QStringList trimmed;
    for (const QString &part : qAsConst(parts)) {
        if (!part.trimmed().isEmpty())
            trimmed << part.trimmed();
    }
    return trimmed;
}

void CheckKeys::problem(const QString &key, const QString &text)
{
    found << QStringLiteral("%1= %2").arg(key, text);
}

QStringList CheckKeys::unread() const
{
    QStringList left;
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        // An empty key says "not set", whoever's it is (an overlay masks a
        // key of the file below so).
        if (!read.contains(it.key()) && !CheckKeys(keys).text(it.key()).isEmpty())
            left << it.key();
    }
    return left;
}
