/*
 * Stores the reason for a pause as one word in the file board-paused. write() replaces or removes
 * the file and read() turns the word back into a cause; both take their spellings from wordOf(),
 * so they cannot drift apart. A file that cannot be opened reads as None, one with an unfamiliar
 * word as Stop.
 */
#include "core/state/pausemark.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace
{
const char *wordOf(PauseMark::Cause cause)
{
    switch (cause) {
    case PauseMark::Cause::Menu:
        return "menu";
    case PauseMark::Cause::Sleep:
        return "sleep";
    case PauseMark::Cause::Stop:
        return "stop";
    case PauseMark::Cause::None:
        break;
    }
    return "";
}
} // namespace

PauseMark::PauseMark(const QString &folder)
    : path(QDir(folder).filePath(QStringLiteral("board-paused")))
{
}

PauseMark::Cause PauseMark::read() const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Cause::None;
    // trimmed() drops the newline write() adds, so "menu\n" matches "menu"; 16 bytes are ample for
    // the longest word.
    const QByteArray word = file.read(16).trimmed();
    for (Cause cause : {Cause::Menu, Cause::Sleep, Cause::Stop}) {
        if (word == wordOf(cause))
            return cause;
    }
    // Unreadable: the board may well be paused, and resuming a board that is
    // not paused does no harm.
    return Cause::Stop;
}

void PauseMark::write(Cause cause) const
{
    if (cause == Cause::None) {
        QFile::remove(path);
        return;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile replaces the old mark only at commit(), so a crash midway cannot leave half a
    // word.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QByteArray(wordOf(cause)) + '\n');
    file.commit();
}

QString PauseMark::describe(Cause cause)
{
    switch (cause) {
    case Cause::Menu:
        return tr("paused from the menu");
    case Cause::Sleep:
        return tr("computer sleeping");
    case Cause::Stop:
        return tr("the service stopped");
    case Cause::None:
        break;
    }
    return QString();
}
