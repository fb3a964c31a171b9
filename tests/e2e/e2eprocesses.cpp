/*
 * Runs the board, the monitor and an X server as child processes and turns their output into data
 * a test can query. Board output is collected as it arrives, cut into lines and parsed into
 * events, which the start check and the lookups then read. Delivery depends on the Qt event loop,
 * so waiting goes through waitUntil, which keeps it running. A Rig joins one monitor to its boards
 * through a shared link path: the settings must name that path before the monitor is started, or
 * the start is refused. The destructors of the process classes end their programs.
 */
#include "e2eprocesses.h"

#include "testtimescale.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <unistd.h>

namespace
{
// Base limits in milliseconds; most waits pass them through scaledWaitMs.
constexpr int startWaitMs = 10000;
constexpr int stopWaitMs = 5000;

// Reads a whole file from /proc; empty when the process is gone.
QByteArray procFile(qint64 pid, const char *name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Asks first and kills only after the wait runs out, so a stuck program costs at most two waits. A
// process that was not started, or has already ended, returns at once.
void endProcess(QProcess *process)
{
    if (process->state() == QProcess::NotRunning)
        return;
    process->terminate();
    if (!process->waitForFinished(scaledWaitMs(stopWaitMs))) {
        process->kill();
        process->waitForFinished(scaledWaitMs(stopWaitMs));
    }
}
} // namespace

qint64 wallClockMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// The condition is tested before the clock, so one that already holds succeeds even with a timeout
// of 0, and one that comes true during the last pause still counts.
bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() >= scaledWaitMs(timeoutMs))
            return false;
        // qWait processes events while it waits; a plain sleep would hold back the readyRead
        // signals that many conditions depend on.
        QTest::qWait(10);
    }
    return true;
}

BoardProcess::BoardProcess(const QString &link, const QStringList &options, QObject *parent)
    : QObject(parent), linkPath(link), process(new QProcess(this))
{
    // log() leaves out the first two arguments because it prints the link itself, so these must
    // stay in front.
    arguments << QStringLiteral("--link") << link << options;
    // The board blocks once its output pipe is full, so every line is taken at once.
    process->setProcessChannelMode(QProcess::MergedChannels);
    connect(process, &QProcess::readyReadStandardOutput, this, &BoardProcess::readOutput);
}

BoardProcess::~BoardProcess()
{
    stop();
}

bool BoardProcess::start()
{
    process->start(QStringLiteral(BOARD_EXE), arguments);
    if (!process->waitForStarted(scaledWaitMs(startWaitMs)))
        return false;
    // Waits for the START event or for an early exit, so a board that dies at once does not use up
    // the whole timeout. The checks after it tell the two apart and require the link to be in
    // place.
    return waitUntil([this] { return !events(QStringLiteral("START")).isEmpty() || !isRunning(); },
                     startWaitMs) &&
           isRunning() && QFileInfo(linkPath).isSymLink();
}

void BoardProcess::stop()
{
    endProcess(process);
    // Takes what was still buffered when the process ended, so the last lines reach the events and
    // the log.
    readOutput();
}

bool BoardProcess::isRunning() const
{
    return process->state() == QProcess::Running;
}

QVector<BoardEvent> BoardProcess::events(const QString &kind) const
{
    QVector<BoardEvent> found;
    for (const BoardEvent &event : parsed) {
        if (event.kind == kind)
            found.append(event);
    }
    return found;
}

QVector<BoardEvent> BoardProcess::requests(const QString &request) const
{
    QVector<BoardEvent> found;
    for (const BoardEvent &event : parsed) {
        // An empty request matches every RX event; one without a req field is found only that way.
        if (event.kind == QLatin1String("RX") &&
            (request.isEmpty() || event.fields.value(QStringLiteral("req")) == request))
            found.append(event);
    }
    return found;
}

qint64 BoardProcess::startWallMs() const
{
    // Gives -1 when no START event has been parsed.
    const QVector<BoardEvent> start = events(QStringLiteral("START"));
    return start.isEmpty() ? -1 : start.first().wallMs;
}

QString BoardProcess::log() const
{
    return QStringLiteral("board %1 %2:\n%3")
        .arg(linkPath, arguments.mid(2).join(QLatin1Char(' ')), QString::fromLatin1(rawLog));
}

void BoardProcess::readOutput()
{
    const QByteArray chunk = process->readAllStandardOutput();
    rawLog += chunk;
    // A chunk can end in the middle of a line: "12 RX re" waits here until "q=a t=5" and its line
    // end arrive. The raw log gets each chunk at once, finished or not.
    pendingOutput += chunk;
    int end;
    while ((end = pendingOutput.indexOf('\n')) >= 0) {
        parseLine(pendingOutput.left(end));
        pendingOutput.remove(0, end + 1);
    }
}

// "<elapsed_ms> <EVENT> key=value ... t=<wall_ms>"; the first line (the pty
// path) and anything else not in that form is only kept in the raw log.
void BoardProcess::parseLine(const QByteArray &line)
{
    const QList<QByteArray> tokens = line.trimmed().split(' ');
    // A time and an event name alone are not enough: a line needs at least one more token to count
    // as an event.
    if (tokens.size() < 3)
        return;
    bool isNumber = false;
    tokens.at(0).toLongLong(&isNumber);
    if (!isNumber)
        return;
    BoardEvent event;
    event.kind = QString::fromLatin1(tokens.at(1));
    for (int i = 2; i < tokens.size(); ++i) {
        const QByteArray &token = tokens.at(i);
        const int equals = token.indexOf('=');
        // Skips tokens without an equals sign (-1) and those with an empty key (0).
        if (equals <= 0)
            continue;
        // Only the first equals sign separates, so a=b=c gives key a and value b=c. One pair of
        // surrounding quotes is removed; the length test keeps a single quote character from being
        // taken for a pair.
        QByteArray value = token.mid(equals + 1);
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        event.fields.insert(QString::fromLatin1(token.left(equals)), QString::fromLatin1(value));
    }
    // Without a readable t field this is 0.
    event.wallMs = event.fields.value(QStringLiteral("t")).toLongLong();
    parsed.append(event);
}

MonitorProcess::MonitorProcess(QObject *parent) : QObject(parent), process(new QProcess(this))
{
    process->setProcessChannelMode(QProcess::MergedChannels);
    connect(process, &QProcess::readyReadStandardOutput, this,
            [this] { outputText += process->readAllStandardOutput(); });
}

MonitorProcess::~MonitorProcess()
{
    stop();
}

QString MonitorProcess::settingsFile(const QString &configHome)
{
    // Must be the path the monitor derives from XDG_CONFIG_HOME, which start() sets to the same
    // configHome.
    return configHome + QStringLiteral("/Brumholt/Tarvelle Monitor.conf");
}

bool MonitorProcess::start(const QString &configHome, const QString &expectedPort,
                           const QString &pathPrefix)
{
    // Read with the monitor's own parser, so this sees what the monitor will see.
    const QString storedPort = QSettings(settingsFile(configHome), QSettings::IniFormat)
                                   .value(QStringLiteral("Port"))
                                   .toString();
    // Keeps the monitor from opening some other port than the test's board. The empty case is
    // refused separately, since a missing settings file also reads as an empty port and would
    // match.
    if (expectedPort.isEmpty() || storedPort != expectedPort) {
        // The reason takes the place of program output, so a report shows why nothing ran.
        outputText = QStringLiteral("not started: the settings name port '%1', not '%2'")
                         .arg(storedPort, expectedPort)
                         .toUtf8();
        return false;
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                       xDisplay.isEmpty() ? QStringLiteral("offscreen") : QStringLiteral("xcb"));
    if (!xDisplay.isEmpty()) {
        environment.insert(QStringLiteral("DISPLAY"), xDisplay);
        // No StatusNotifier host and no tray: the window is shown at start.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=") + configHome + QStringLiteral("/no-bus"));
    }
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    // Without a bus address from the test, the monitor gets a path inside configHome instead of
    // the machine's system bus.
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
                       systemBusAddress.isEmpty() ? QStringLiteral("unix:path=") + configHome +
                                                        QStringLiteral("/no-system-bus")
                                                  : systemBusAddress);
    // Each monitor its own journal, not the one the test process shares.
    environment.insert(QStringLiteral("XDG_STATE_HOME"),
                       QFileInfo(configHome).absolutePath() + QStringLiteral("/state"));
    // Each monitor its own runtime folder. Its settings of its own give it a
    // control endpoint of its own, and keep it from any other program's: one
    // that found another monitor's (or the machine's service) would become
    // its front end instead of feeding its own board.
    const QString runtime = QFileInfo(configHome).absolutePath() + QStringLiteral("/runtime");
    // Both folders lie beside configHome: /tmp/a/config gives /tmp/a/state and /tmp/a/runtime.
    // Monitors that must stay apart therefore need config folders with different parents.
    QDir().mkpath(runtime);
    // The XDG base directory specification asks for access by the owner alone, while mkpath leaves
    // the mode to the umask.
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // The environment started as a copy of the test's own, which may carry this variable.
    environment.remove(QStringLiteral("TARVELLE_CONTROL_ENDPOINTS"));
    // The prefix goes in front, so a program there is found before an installed one of the same
    // name.
    if (!pathPrefix.isEmpty())
        environment.insert(QStringLiteral("PATH"), pathPrefix + QLatin1Char(':') +
                                                       environment.value(QStringLiteral("PATH")));
    // A test's stand-in for ping is asked, not the echo socket the program
    // would otherwise send its requests on itself.
    environment.remove(QStringLiteral("TARVELLE_PING_COMMAND"));
    if (!pathPrefix.isEmpty() && QFileInfo::exists(pathPrefix + QStringLiteral("/ping")))
        environment.insert(QStringLiteral("TARVELLE_PING_COMMAND"), QStringLiteral("1"));
    process->setProcessEnvironment(environment);
    // Taken before the launch, so times measured from it include the program's own startup.
    startedAt = wallClockMs();
    process->start(QStringLiteral(MONITOR_EXE), QStringList());
    // True means that the process exists, not that the monitor has finished setting up.
    return process->waitForStarted(scaledWaitMs(startWaitMs));
}

void MonitorProcess::stop()
{
    endProcess(process);
}

// Skips the polite request that stop() makes, so the monitor gets no chance to run its shutdown
// code.
void MonitorProcess::kill()
{
    if (process->state() == QProcess::NotRunning)
        return;
    process->kill();
    process->waitForFinished(stopWaitMs);
}

bool MonitorProcess::isRunning() const
{
    return process->state() == QProcess::Running;
}

qint64 MonitorProcess::cpuMs() const
{
    const QByteArray stat = procFile(process->processId(), "stat");
    // The command name may hold spaces; the fields after it do not. utime and
    // stime are fields 14 and 15, counted from the pid as 1.
    const int nameEnd = stat.lastIndexOf(')');
    // No closing bracket means that nothing could be read, as when the process is gone.
    if (nameEnd < 0)
        return -1;
    // Skipping the bracket and the space puts field 3 at index 0, so fields 14 and 15 are at 11
    // and 12, and 13 entries are needed.
    const QList<QByteArray> fields = stat.mid(nameEnd + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    const qint64 ticks = fields.at(11).toLongLong() + fields.at(12).toLongLong();
    // Multiplying first keeps fractions of a second: at 100 ticks per second, 250 ticks give 2500
    // ms, not 2000.
    return ticks * 1000 / sysconf(_SC_CLK_TCK);
}

qint64 MonitorProcess::rssKb() const
{
    const QByteArray status = procFile(process->processId(), "status");
    for (const QByteArray &line : status.split('\n')) {
        // The rest of the line is padding, the number and its unit; trimming and splitting leave
        // the number. Without such a line the result is -1.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

QString MonitorProcess::output() const
{
    return QString::fromUtf8(outputText);
}

XServer::XServer(QObject *parent) : QObject(parent), process(new QProcess(this))
{
    // Only the error stream is taken here; start() reads the display number from standard output
    // itself.
    connect(process, &QProcess::readyReadStandardError, this,
            [this] { errors += process->readAllStandardError(); });
}

XServer::~XServer()
{
    endProcess(process);
}

// Gives the first program not found on the PATH, or an empty string when both are there.
QString XServer::missingProgram()
{
    for (const QString &program : {QStringLiteral("Xvfb"), QStringLiteral("xdotool")}) {
        if (QStandardPaths::findExecutable(program).isEmpty())
            return program;
    }
    return QString();
}

bool XServer::start()
{
    // -displayfd picks a free display, so that parallel runs never collide,
    // and names it once the server accepts connections.
    process->start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                    QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp")});
    if (!process->waitForStarted(startWaitMs))
        return false;
    QByteArray number;
    const bool named = waitUntil(
        [&] {
            // The number may come in pieces, so it is complete only at the line end. An exit of
            // the server also ends the wait and is sorted out below.
            number += process->readAllStandardOutput();
            return number.contains('\n') || process->state() != QProcess::Running;
        },
        startWaitMs);
    if (!named || process->state() != QProcess::Running)
        return false;
    // "99" and its line end become ":99".
    displayName = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    return true;
}

bool XServer::xdotool(const QStringList &arguments, QString *output) const
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Directs the tool at this server and not at a display the test itself was started on.
    environment.insert(QStringLiteral("DISPLAY"), displayName);
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(startWaitMs))
        return false;
    // Filled even when the tool reports failure, but left untouched when it did not start or
    // finish in time.
    if (output)
        *output = QString::fromUtf8(tool.readAllStandardOutput());
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

QStringList XServer::visibleWindows(const QString &className) const
{
    // A search that finds nothing fails, with no output.
    QString ids;
    // The result is ignored on purpose: ids then stays empty and the list has no entries.
    xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
             QStringLiteral("--classname"), className},
            &ids);
    // Each id ends its line, so keeping empty parts would add a window that does not exist.
    return ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString XServer::log() const
{
    return QStringLiteral("Xvfb %1:\n%2").arg(displayName, QString::fromLocal8Bit(errors));
}

Rig::Rig(const QString &name, QObject *parent)
    : QObject(parent), monitorProcess(new MonitorProcess(this))
{
    setObjectName(name);
}

// Giving Hold_off_min in extraKeys replaces the default line, so the key is not written twice.
QByteArray Rig::settingsText(const QByteArray &extraKeys) const
{
    // No hold-off after boot unless a test asks for one: the program reads
    // the machine's own uptime, and a machine booted minutes ago would keep
    // feeding through failing checks.
    const QByteArray holdOff =
        extraKeys.contains("Hold_off_min=") ? QByteArray() : QByteArrayLiteral("Hold_off_min=0\n");
    // Port is the same link that startMonitor() expects. The extra keys come last, so they may
    // open further sections without moving these lines out of General.
    return "[General]\nPort=" + link().toUtf8() + '\n' + holdOff + extraKeys;
}

bool Rig::writeSettings(const QByteArray &text)
{
    QFile file(settingsFile());
    // The order matters: the folder must exist before the file can be opened, and opening empties
    // an earlier version. A short write counts as failure.
    return QDir().mkpath(QFileInfo(file).path()) && file.open(QIODevice::WriteOnly) &&
           file.write(text) == text.size();
}

BoardProcess *Rig::plugBoard(const QStringList &options)
{
    auto *board = new BoardProcess(link(), options, this);
    // Added before the start, so report() also shows the log of a board that failed to come up.
    // The rig owns the board either way; the caller gets null on failure.
    boards.append(board);
    return board->start() ? board : nullptr;
}

bool Rig::startMonitor(const QString &pathPrefix)
{
    // writeSettings() has to come first with this rig's link as the port.
    return monitorProcess->start(configHome(), link(), pathPrefix);
}

QString Rig::report() const
{
    QString text = QStringLiteral("--- %1\n").arg(name());
    for (const BoardProcess *board : boards)
        text += board->log();
    // Only the last 4000 characters of output, and below the last 4000 bytes of the journal, are
    // shown; board logs appear whole.
    text += QStringLiteral("monitor output:\n") + monitorProcess->output().right(4000);
    QFile journal(journalFile());
    if (journal.open(QIODevice::ReadOnly))
        text += QStringLiteral("\njournal:\n") + QString::fromUtf8(journal.readAll().right(4000));
    return text;
}
