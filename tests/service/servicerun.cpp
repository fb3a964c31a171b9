/*
 * Builds the surroundings of one service run and starts the service inside them.
 * ServiceRun::start() completes the options and environment, makes sure the boot files exist, and
 * gives ServiceProcess a launcher that binds the rig's files over the kernel's. The query and wait
 * methods then read what the service left in the notify socket and on stderr. Of the two writing
 * helpers, one puts a new file in place and the other keeps the existing one.
 */
#include "servicerun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QTest>

bool writeFile(const QString &path, const QByteArray &text)
{
    // QSaveFile writes a temporary file and renames it in commit(), so a reader sees the old text
    // or the new, never a part. If a step fails, commit() is not reached and the old file stays.
    QSaveFile file(path);
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly) &&
           file.write(text) == text.size() && file.commit();
}

QStringList readLines(const QString &path)
{
    QFile file(path);
    // A file that does not exist yet reads as no lines, which lets tests poll for one the service
    // or a stub has still to create.
    if (!file.open(QIODevice::ReadOnly))
        return QStringList();
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool rewriteInPlace(const QString &path, const QByteArray &text)
{
    // Written over, then cut: a reader never finds the file empty.
    QFile file(path);
    // ReadWrite does not truncate on opening, as WriteOnly would. Writing "600.00 10.00" and its
    // newline, 13 bytes, over the 15 of "86400.00 10.00" leaves two old bytes, which resize() cuts
    // off.
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::ReadWrite) &&
           file.write(text) == text.size() && file.resize(text.size()) && file.flush();
}

// The first way of making a mount namespace of one's own that works here:
// as root, or as a user who is root in a user namespace of its own.
static QStringList privateMountNamespace(const QString &someFile)
{
    // Private propagation keeps the binds made inside the namespace from reaching the machine's
    // own mounts.
    const QStringList mountOnly{QStringLiteral("unshare"), QStringLiteral("--mount"),
                                QStringLiteral("--propagation"), QStringLiteral("private")};
    // Tries a real bind, since a namespace may be granted where mounting in it is not. The second
    // "sh" becomes $0, so someFile is $1.
    const QStringList probe{QStringLiteral("sh"), QStringLiteral("-c"),
                            QStringLiteral("mount --bind \"$1\" /proc/uptime"),
                            QStringLiteral("sh"), someFile};
    for (const QStringList &way :
         {mountOnly,
          mountOnly + QStringList{QStringLiteral("--user"), QStringLiteral("--map-root-user")}}) {
        QProcess tried;
        tried.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        tried.start(way.first(), way.mid(1) + probe);
        // A command that cannot start, times out, crashes or exits with another code moves the
        // loop on to the next way.
        if (tried.waitForFinished(10000) && tried.exitStatus() == QProcess::NormalExit &&
            tried.exitCode() == 0)
            return way;
    }
    return QStringList();
}

bool installPingStub(const Rig &rig, int exitCode)
{
    // The exit code is read at every call, so a test can make ping succeed or fail under a running
    // service by rewriting "ping-exit".
    const QString script =
        QStringLiteral("#!/bin/sh\necho \"$*\" >> '%1'\nexit \"$(cat '%2')\"\n")
            .arg(rig.path(QStringLiteral("ping-calls")), rig.path(QStringLiteral("ping-exit")));
    const QString path = rig.path(QStringLiteral("bin/ping"));
    return writeFile(path, script.toUtf8()) &&
           QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner) &&
           writeFile(rig.path(QStringLiteral("ping-exit")), QByteArray::number(exitCode));
}

ServiceRun::~ServiceRun()
{
    if (QTest::currentTestFailed())
        qInfo().noquote() << report();
}

bool ServiceRun::start(const QStringList &arguments, QProcessEnvironment environment)
{
    const bool withConfig = !arguments.contains(QStringLiteral("--no-config"));
    QStringList all = arguments;
    all.removeAll(QStringLiteral("--no-config"));
    if (withConfig)
        all = QStringList{QStringLiteral("--config"), configFile()} + all;
    if (heartbeatIntervalMs > 0)
        all << QStringLiteral("--heartbeat-interval") << QString::number(heartbeatIntervalMs);
    // Looks only at the variables the test passed in, not at the machine's: an XDG_CONFIG_HOME set
    // on the machine is still replaced by the rig's.
    const auto setDefault = [&](const QString &name, const QString &value) {
        if (!environment.contains(name))
            environment.insert(name, value);
    };
    setDefault(QStringLiteral("NOTIFY_SOCKET"), QString::fromUtf8(manager.address()));
    setDefault(QStringLiteral("WATCHDOG_USEC"), QStringLiteral("30000000"));
    setDefault(QStringLiteral("STATE_DIRECTORY"),
               stateDirectory() + QStringLiteral(":") + rig.path(QStringLiteral("state2")));
    setDefault(QStringLiteral("XDG_CONFIG_HOME"), rig.configHome());
    setDefault(QStringLiteral("XDG_STATE_HOME"), rig.path(QStringLiteral("xdg-state")));
    setDefault(QStringLiteral("PATH"),
               rig.path(QStringLiteral("bin")) + QLatin1Char(':') + qEnvironmentVariable("PATH"));
    // A test's stand-in for ping is asked, not the echo socket the service
    // would otherwise send its requests on itself.
    if (QFileInfo::exists(rig.path(QStringLiteral("bin/ping"))))
        setDefault(QStringLiteral("TARVELLE_PING_COMMAND"), QStringLiteral("1"));
    // The boot and its uptime are the test's: a day up, past any hold-off,
    // unless the test says otherwise. The service reads the kernel's files,
    // in a mount namespace of its own where the rig's are bound over them;
    // unshare and sh exec it in turn, so its pid is the one started.
    if (!QFile::exists(bootIdFile()))
        setBoot("boot-1", 86400);
    // The probe binds the uptime file, so this must come after setBoot() has written it.
    const QStringList unshare = privateMountNamespace(uptimeFile());
    if (unshare.isEmpty()) {
        qWarning("No private mount namespace can be made here (unshare --mount)");
        return false;
    }
    QString binds = QStringLiteral("mount --bind \"$1\" /proc/sys/kernel/random/boot_id && "
                                   "mount --bind \"$2\" /proc/uptime && ");
    QStringList bound{bootIdFile(), uptimeFile()};
    for (const auto &bind : qAsConst(kernelBinds)) {
        // Numbering continues after the paths already listed: the first extra pair finds two and
        // becomes ${3} and ${4}. The braces matter from the tenth on, as the shell reads $10 as $1
        // followed by 0.
        binds += QStringLiteral("mount --bind \"${%1}\" \"${%2}\" && ")
                     .arg(bound.size() + 1)
                     .arg(bound.size() + 2);
        bound << bind.first << bind.second;
    }
    // ServiceProcess appends the service and its arguments to this command. With no extra binds,
    // "shift 2" drops the two file paths and exec runs what remains. The && chain means a failed
    // mount ends the shell without running the service; start() may have returned true by then,
    // since it waits only for the launcher to start.
    service.setLauncher(
        unshare +
        QStringList{QStringLiteral("sh"), QStringLiteral("-c"),
                    binds + QStringLiteral("shift %1 && exec \"$@\"").arg(bound.size()),
                    QStringLiteral("sh")} +
        bound);
    // Without --config the service reads the user's settings, so the port check must look at that
    // file instead.
    const QString settings = withConfig ? configFile() : rig.settingsFile();
    return service.start(settings, rig.path(QString()), all, environment);
}

QList<QByteArray> ServiceRun::notifyLines()
{
    QList<QByteArray> lines;
    const QList<NotifySocket::Message> messages = manager.messages();
    // One message can hold several lines; a newline at its end adds an empty entry to the list.
    for (const NotifySocket::Message &message : messages)
        lines += message.text.split('\n');
    return lines;
}

QStringList ServiceRun::statusLines()
{
    QStringList found;
    const QList<QByteArray> lines = notifyLines();
    for (const QByteArray &line : lines) {
        if (line.startsWith("STATUS="))
            found << QString::fromUtf8(line.mid(7));
    }
    return found;
}

bool ServiceRun::waitForStatus(const QString &start, int timeoutMs)
{
    // Only the latest status counts, so a state the service has already left does not match, but
    // one reached before the call matches at once.
    return waitUntil(
        [&] {
            const QStringList statuses = statusLines();
            return !statuses.isEmpty() && statuses.last().startsWith(start);
        },
        timeoutMs);
}

bool ServiceRun::waitForErrorLine(const QString &start, int timeoutMs)
{
    // Matches any line collected so far, including those of an earlier start() of this run. To
    // await a repeat of a line, compare counts instead.
    return waitUntil([&] { return service.countErrorLines(start) > 0; }, timeoutMs);
}

QString ServiceRun::report()
{
    QString text = rig.report() + service.report() + QStringLiteral("notify messages:\n");
    const QList<QByteArray> lines = notifyLines();
    for (const QByteArray &line : lines)
        text += QString::fromUtf8(line) + QLatin1Char('\n');
    text += QStringLiteral("journal:\n") + readLines(journalFile()).join(QLatin1Char('\n'));
    return text;
}
