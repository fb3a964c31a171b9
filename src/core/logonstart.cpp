/*
 * Adds, removes and looks up one per-user start entry, through QSettings on Windows and by passing
 * the call to AutostartEntry elsewhere; no state is kept here between calls.
 */
#include "logonstart.h"

#ifdef Q_OS_WIN
#include <QDir>
#include <QSettings>
#else
#include "autostartentry.h"
#endif

#ifdef Q_OS_WIN
namespace
{
const QString runKey =
    QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");
const QString valueName = QStringLiteral("Tarvelle Monitor");
} // namespace

QString LogonStart::runValue(const QString &executablePath)
{
    return QLatin1Char('"') + QDir::toNativeSeparators(executablePath) + QLatin1Char('"');
}

bool LogonStart::isRegistered()
{
    // Only the value's presence counts, so an entry that names a different executable also reads
    // as registered.
    return QSettings(runKey, QSettings::NativeFormat).contains(valueName);
}

bool LogonStart::setRegistered(bool on, const QString &executablePath)
{
    QSettings run(runKey, QSettings::NativeFormat);
    if (on)
        run.setValue(valueName, QVariant(runValue(executablePath)));
    else
        run.remove(valueName);
    // QSettings may hold changes back; sync() writes them out, so that status() can report a
    // failed write.
    run.sync();
    return run.status() == QSettings::NoError;
}
#else
bool LogonStart::isRegistered()
{
    return AutostartEntry::isRegistered();
}

bool LogonStart::setRegistered(bool on, const QString &executablePath)
{
    return on ? AutostartEntry::add(executablePath) : AutostartEntry::remove();
}
#endif
