/*
 * Reports through the event loop when a port's node or link appears, changes its rights or
 * vanishes. A port is split into a folder and a name, and one inotify watch sits on that folder or
 * on its nearest ancestor that can be watched. Events about the name become signals, while events
 * about the folders on the way make the watch be placed again, further up or down the path.
 */
#include "core/platform/linux/inotifyportwatcher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

namespace
{
// IN_ATTRIB matters because a node can exist before its access rights are set. IN_ONLYDIR makes
// the call fail on a path that is no folder, which sends rearm() one level up.
constexpr uint32_t portFolderEvents = IN_CREATE | IN_MOVED_TO | IN_ATTRIB | IN_DELETE |
                                      IN_MOVED_FROM | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// An ancestor only matters when the next folder down is made or goes.
constexpr uint32_t ancestorEvents =
    IN_CREATE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
} // namespace

InotifyPortWatcher::InotifyPortWatcher(QObject *parent) : PortWatcher(parent)
{
    // Non-blocking, because readEvents() reads until nothing is left; a blocking descriptor would
    // stall the event loop at the last read.
    fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) {
        qWarning("Port not watched for its return: inotify: %s",
                 qPrintable(qt_error_string(errno)));
        return;
    }
    notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &InotifyPortWatcher::readEvents);
}

InotifyPortWatcher::~InotifyPortWatcher()
{
    if (fd >= 0)
        ::close(fd);
}

QString InotifyPortWatcher::pathOf(const QString &port)
{
    return port.contains(QLatin1Char('/')) ? port : QStringLiteral("/dev/") + port;
}

void InotifyPortWatcher::watch(const QString &port)
{
    if (port == watchedPort)
        return;
    watchedPort = port;
    const QFileInfo path(pathOf(port));
    // The path is made absolute without following links, so for a port in /dev/serial/by-id the
    // link itself is watched. An empty port gives an empty folder, and rearm() then only removes
    // the old watch.
    folder = port.isEmpty() ? QString() : QDir::cleanPath(path.absolutePath());
    name = path.fileName();
    rearm();
}

void InotifyPortWatcher::clearWatches()
{
    for (auto it = watches.cbegin(); it != watches.cend(); ++it)
        inotify_rm_watch(fd, it.key());
    // Events still queued for the old descriptors now find no folder in readEvents() and are
    // skipped, so they are not reported under a new port's name.
    watches.clear();
}

// Watches the port's folder, or its nearest ancestor that exists.
void InotifyPortWatcher::rearm()
{
    if (fd < 0)
        return;
    clearWatches();
    if (folder.isEmpty())
        return;
    QString at = folder;
    for (;;) {
        const bool own = at == folder;
        const int wd = inotify_add_watch(fd, QFile::encodeName(at).constData(),
                                         own ? portFolderEvents : ancestorEvents);
        if (wd >= 0) {
            watches.insert(wd, at);
            // One watch is enough. With /dev/serial missing, the tries for /dev/serial/by-id and
            // /dev/serial fail and /dev is watched; once serial is made there, the next call gets
            // one step further down.
            return;
        }
        const QString up = QFileInfo(at).path();
        // The root is its own parent, which ends the climb when nothing could be watched.
        if (up == at)
            return;
        at = up;
    }
}

void InotifyPortWatcher::readEvents()
{
    alignas(inotify_event) char buffer[4096];
    bool moved = false;
    for (;;) {
        const ssize_t length = ::read(fd, buffer, sizeof buffer);
        if (length <= 0)
            break;
        for (ssize_t at = 0; at < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            // Records vary in length: the header is followed by len bytes of padded name. Stepping
            // on before the checks lets each continue below go to the next record.
            at += ssize_t(sizeof(inotify_event) + event->len);
            const QString watched = watches.value(event->wd);
            const QString entry = event->len ? QFile::decodeName(event->name) : QString();
            // Tested before the folder look-up, since an overflow record belongs to no watch and
            // would be skipped there.
            if (event->mask & IN_Q_OVERFLOW) {
                moved = true;
                continue;
            }
            // A watch removed here says so once more (IN_IGNORED): not news.
            if (watched.isEmpty())
                continue;
            if (event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
                moved = true;
                continue;
            }
            if (watched != folder) {
                // A folder on the way down to the port's was made.
                moved = true;
                continue;
            }
            if (entry != name)
                continue;
            if (event->mask & (IN_CREATE | IN_MOVED_TO))
                emit appeared(watchedPort);
            else if (event->mask & IN_ATTRIB)
                emit rightsChanged(watchedPort);
            else if (event->mask & (IN_DELETE | IN_MOVED_FROM))
                emit vanished(watchedPort);
        }
    }
    if (!moved)
        return;
    // Taken before rearm() replaces the map. Only a step down from an ancestor to the port's
    // folder calls for the look-up below.
    const bool watchedOwnFolder = watches.values().contains(folder);
    rearm();
    // The folder and the link in it may have been made before the watch on
    // the folder was: what is there now counts as having appeared.
    if (!watchedOwnFolder && watches.values().contains(folder) &&
        QFileInfo::exists(folder + QLatin1Char('/') + name))
        emit appeared(watchedPort);
}
