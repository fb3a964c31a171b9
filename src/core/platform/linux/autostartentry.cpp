/*
 * Manages the program's start at log-on through one desktop entry in the user's configuration
 * folder. Writing, reading and removing share one path, and the file itself is the only state:
 * nothing is cached between calls. Writing encodes the executable path for the Exec key, while
 * reading looks for the keys by which an entry is switched off.
 */
#include "core/platform/linux/autostartentry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

QString AutostartEntry::filePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/tarvelle-monitor.desktop");
}

QString AutostartEntry::execValue(const QString &executablePath)
{
    // Two layers, applied in the reverse of the order in which a reader undoes them: first the
    // argument quoting, then the file's string escapes. A dollar sign in the path becomes \$ here
    // and \\$ after the second pass.
    QString quoted;
    for (const QChar c : executablePath) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        // A lone percent sign would start a field code in Exec, so /opt/50%/app is written as
        // /opt/50%%/app.
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');

    // String escapes of the file format.
    QString escaped;
    for (const QChar c : quoted) {
        if (c == QLatin1Char('\\'))
            escaped += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            escaped += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            escaped += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            escaped += QStringLiteral("\\r");
        else
            escaped += c;
    }
    return escaped;
}

bool AutostartEntry::isRegistered()
{
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    bool inMainGroup = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Each group header sets this anew, so a key of the same name in another group does
            // not count.
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup)
            continue;
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("Hidden") && value == QLatin1String("true"))
            return false;
        if (key == QLatin1String("X-GNOME-Autostart-enabled") && value == QLatin1String("false"))
            return false;
    }
    // An entry with neither key, as add() writes it, counts as registered.
    return true;
}

bool AutostartEntry::add(const QString &executablePath)
{
    const QString path = filePath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out.setCodec("UTF-8");
    out << "[Desktop Entry]\n"
        << "Type=Application\n"
        << "Name=Tarvelle Monitor\n"
        << "Comment=Heartbeat source for the USB watchdog board\n"
        << "Exec=" << execValue(executablePath) << "\n"
        << "Icon=tarvelle-monitor\n"
        << "Terminal=false\n";
    // The stream holds text back in its own buffer; without the flush, commit() could put a file
    // in place that lacks its end. Until commit() succeeds, an earlier entry stays as it was.
    out.flush();
    return file.commit();
}

bool AutostartEntry::remove()
{
    QFile file(filePath());
    // An entry that is already absent counts as removed, so a repeated call succeeds.
    return !file.exists() || file.remove();
}
