/*
 * Judges a settings file in two passes: readLines() goes through the raw text for unknown and
 * repeated keys, then MonitorSettings reads the same file for the port and the values. All reading
 * is done in the constructor; refusals() and problems() only combine what it stored. For an
 * unreadable file both passes are skipped and the port stays empty, which is why those two methods
 * test isReadable() before they look at the port.
 */
#include "core/configcheck.h"

#include "core/monitorsettings.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace
{
// Letters added, dropped, changed or swapped with their neighbour.
int editDistance(const QString &a, const QString &b)
{
    const int rows = int(a.size()) + 1;
    const int columns = int(b.size()) + 1;
    // Cell (i, j) is the distance between the first i letters of a and the first j of b, kept in
    // one flat array. Row 0 and column 0 stand for the empty beginning, which costs one step for
    // each letter.
    QVector<int> d(rows * columns);
    const auto at = [&](int i, int j) -> int & { return d[i * columns + j]; };
    for (int i = 0; i < rows; ++i)
        at(i, 0) = i;
    for (int j = 0; j < columns; ++j)
        at(0, j) = j;
    for (int i = 1; i < rows; ++i) {
        for (int j = 1; j < columns; ++j) {
            const int cost = a.at(i - 1) == b.at(j - 1) ? 0 : 1;
            at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + cost});
            // Two neighbours swapped cost one step: "prot" to "port" gives 1, where changing both
            // letters would give 2.
            if (i > 1 && j > 1 && a.at(i - 1) == b.at(j - 2) && a.at(i - 2) == b.at(j - 1))
                at(i, j) = std::min(at(i, j), at(i - 2, j - 2) + 1);
        }
    }
    return at(rows - 1, columns - 1);
}

const QString portKey = QStringLiteral("Port");
} // namespace

ConfigCheck::ConfigCheck(const QString &file, const QString &overlay)
    : path(file), overlayPath(overlay)
{
    const QFileInfo info(file);
    QFile reader(file);
    if (!info.exists())
        unreadable = tr("%1 does not exist").arg(file);
    else if (info.isDir())
        unreadable = tr("%1 is a folder, not a settings file").arg(file);
    else if (!reader.open(QIODevice::ReadOnly))
        unreadable = tr("Cannot read %1: %2").arg(file, reader.errorString());
    if (!isReadable())
        return;
    readLines(reader.readAll());

    MonitorSettings settings(file);
    // Must come before the port and the problems are read, since the overlay's keys win over the
    // file's.
    settings.setOverlay(overlay);
    namedPort = settings.port().trimmed();
    valueProblems = settings.problems();
}

// Qt's INI form: keys at the top or under [General] are the settings' own,
// a section [check.<name>] is a check's; a key under any other section is
// read by no one.
void ConfigCheck::readLines(const QByteArray &text)
{
    const QStringList known = MonitorSettings::knownKeys();
    QString section;
    QHash<QString, int> firstLine;
    const QList<QByteArray> lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines.at(i)).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) ||
            line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed();
            if (section == QLatin1String("General"))
                section.clear();
            continue;
        }
        const int equals = line.indexOf(QLatin1Char('='));
        // A line without '=' or with nothing before it sets no key and is passed over without a
        // warning.
        if (equals <= 0)
            continue;
        const QString bare = line.left(equals).trimmed();
        // The section becomes part of the key, so Port= under [Other] is "Other/Port" and is not
        // taken for the setting "Port".
        QString key = section.isEmpty() ? bare : section + QLatin1Char('/') + bare;
        const int number = i + 1;
#ifdef Q_OS_WIN
        // Qt reads an INI file's keys in any case there: port= is Port=.
        for (const QString &spelling : known) {
            if (spelling.compare(key, Qt::CaseInsensitive) == 0)
                key = spelling;
        }
#endif
        // A check's group holds its kind's keys, judged with its values
        // (MonitorSettings::checks()).
        const bool checkGroup = section.startsWith(QLatin1String(CheckConfig::groupPrefix));
        // A check's keys skip this test but still reach the one for repeats below. They go there
        // under their full name, so the same key in two different checks is no repeat.
        if (!checkGroup && !known.contains(key)) {
            const QString nearest = nearestKey(bare);
            if (nearest.isEmpty())
                keyProblems
                    << tr("%1= is not a setting; it is ignored (line %2)").arg(key).arg(number);
            else
                keyProblems << tr("%1= is not a setting; did you mean %3=? (line %2)")
                                   .arg(key)
                                   .arg(number)
                                   .arg(nearest);
            continue;
        }
        // Lets portDropReason() tell an empty Port= from one that is not there.
        if (key == portKey)
            portLine = true;
        const auto earlier = firstLine.constFind(key);
        if (earlier == firstLine.constEnd()) {
            firstLine.insert(key, number);
            continue;
        }
        keyProblems << tr("%1= is set on line %2 and again on line %3; the last one applies")
                           .arg(key)
                           .arg(earlier.value())
                           .arg(number);
    }
}

QString ConfigCheck::nearestKey(const QString &key)
{
    const QString lower = key.toLower();
    QString best;
    int bestDistance = 0;
    for (const QString &known : MonitorSettings::knownKeys()) {
        const int distance = editDistance(lower, known.toLower());
        // Only a smaller distance replaces the best so far, so of several equally near keys the
        // first is kept.
        if (best.isEmpty() || distance < bestDistance) {
            best = known;
            bestDistance = distance;
        }
    }
    // Near: a slip of a letter or two, not another word.
    const int allowed = std::max(1, std::min(3, int(key.size()) / 3));
    // A third of the length is allowed, but at least 1 and at most 3: "Prot" may differ by 1 and
    // is 1 away from "Port", so "Port" is offered. A key of nine letters or more may differ by 3.
    return bestDistance <= allowed ? best : QString();
}

QString ConfigCheck::portDropReason() const
{
    if (!namedPort.isEmpty())
        return QString();
    if (portLine)
        return tr("Port= is empty in %1").arg(path);
    const auto typo = std::find_if(keyProblems.cbegin(), keyProblems.cend(), [](const QString &p) {
        return p.contains(QStringLiteral("did you mean Port=?"));
    });
    if (typo != keyProblems.cend())
        return tr("%1 sets no Port= (%2)").arg(path, *typo);
    return tr("%1 sets no Port=").arg(path);
}

QStringList ConfigCheck::refusals(const QString &portInEffect) const
{
    if (!isReadable())
        return {tr("%1; the settings in effect stay").arg(unreadable)};
    // A file that names another port than the one in effect is not refused; only one that names
    // none is.
    if (portInEffect.isEmpty() || !namedPort.isEmpty())
        return {};
    return {tr("%1: that would stop feeding the board on %2, so the settings in effect stay (to "
               "stop feeding it, stop the service)")
                .arg(portDropReason(), portInEffect)};
}

QStringList ConfigCheck::problems() const
{
    if (!isReadable())
        return {unreadable};
    QStringList lines = keyProblems + valueProblems;
    // Unlike in refusals(), a missing port is listed here whether or not one is being fed.
    if (namedPort.isEmpty())
        lines << tr("%1: the service feeds no board").arg(portDropReason());
    return lines;
}
