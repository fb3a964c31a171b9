/*
 * Runs two child processes, a dbus-daemon on a socket in a temporary folder and the fake logind
 * script on that bus, and drives the script over D-Bus. startBus() has to succeed first, because
 * the address it reads from the daemon's output is what startLogind() and every connection use.
 * The test's commands and queries go through callControl(), which blocks for the answer; the query
 * methods then unpack the reply by hand. Output of both children and failed calls gathers in
 * logText for log().
 */
#include "fakelogind.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

namespace
{
// Spent separately on the process start and on its first line, so one start may take up to about
// 20 s before it fails.
constexpr int startWaitMs = 10000;
constexpr int stopWaitMs = 5000;
constexpr int controlCallTimeoutMs = 5000;

// Allows everything and activates nothing: no real service may start here.
const char busConfig[] =
    R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
    <allow user="*"/>
  </policy>
</busconfig>
)";

// Reads from a child's output until it holds a whole first line.
QByteArray waitForLine(QProcess *process, QByteArray &seen)
{
    // Polls in slices of 100 ms, so a child that exits early ends the wait at once instead of
    // using up the whole limit. All that was read stays in seen, even beyond the first line, so
    // the caller can log it.
    QElapsedTimer clock;
    clock.start();
    while (!seen.contains('\n') && clock.elapsed() < startWaitMs &&
           process->state() == QProcess::Running) {
        process->waitForReadyRead(100);
        seen += process->readAllStandardOutput();
    }
    // An unfinished line counts as nothing: "READ" without its newline gives an empty result,
    // "READY\n" gives "READY".
    const int end = seen.indexOf('\n');
    return end < 0 ? QByteArray() : seen.left(end).trimmed();
}
} // namespace

FakeLogind::FakeLogind(QObject *parent)
    : QObject(parent), bus(new QProcess(this)), logind(new QProcess(this))
{
}

FakeLogind::~FakeLogind()
{
    // Has to happen here, while the temporary folder and both child QProcess objects still exist;
    // members and QObject children go only after this body.
    stop();
}

bool FakeLogind::startBus()
{
    // The socket path lands inside XML, hence the escaping. An unusable folder or a failed write
    // ends the start before any process runs.
    const QString configPath = dir.filePath(QStringLiteral("bus.conf"));
    QFile config(configPath);
    const QString listen = QStringLiteral("unix:path=") + dir.filePath(QStringLiteral("bus"));
    if (!dir.isValid() || !config.open(QIODevice::WriteOnly) ||
        config.write(QString::fromLatin1(busConfig).arg(listen.toHtmlEscaped()).toUtf8()) < 0)
        return false;
    // Flushes the buffered text, so the daemon finds the whole file when it reads it.
    config.close();
    // With --nofork the daemon stays this QProcess's own child, so endProcess() reaches it;
    // --print-address delivers the line that becomes busAddress.
    bus->start(QStringLiteral("dbus-daemon"),
               {QStringLiteral("--config-file=") + configPath, QStringLiteral("--nofork"),
                QStringLiteral("--print-address")});
    if (!bus->waitForStarted(startWaitMs))
        return false;
    QByteArray seen;
    busAddress = QString::fromLocal8Bit(waitForLine(bus, seen));
    logText +=
        QStringLiteral("bus: %1 %2\n")
            .arg(QString::fromLocal8Bit(seen), QString::fromLocal8Bit(bus->readAllStandardError()));
    return !busAddress.isEmpty();
}

bool FakeLogind::startLogind()
{
    if (busAddress.isEmpty())
        return false;
    // Error output joins the normal output, so a Python traceback ends up in the log. It also
    // means that anything printed before READY makes the start fail.
    logind->setProcessChannelMode(QProcess::MergedChannels);
    logind->start(QStringLiteral(FAKE_LOGIND_PYTHON),
                  {QStringLiteral(FAKE_LOGIND_SCRIPT), busAddress});
    if (!logind->waitForStarted(startWaitMs))
        return false;
    QByteArray seen;
    const bool ready = waitForLine(logind, seen) == "READY";
    logText += QStringLiteral("logind: %1\n").arg(QString::fromLocal8Bit(seen));
    return ready;
}

// The bus and its connections stay up, so startLogind() can run the script again on the same
// address.
void FakeLogind::stopLogind()
{
    endProcess(logind);
}

// Takes things down in reverse order: clients, then logind, then the bus that both depend on. A
// second call finds no names and no running process and does nothing.
void FakeLogind::stop()
{
    for (const QString &name : qAsConst(connectionNames))
        QDBusConnection::disconnectFromBus(name);
    connectionNames.clear();
    endProcess(logind);
    endProcess(bus);
}

QDBusConnection FakeLogind::clientConnection(const QString &name)
{
    // Names are per bus: a later fixture's bus must never get an old connection.
    const QString fullName = name + QLatin1Char('@') + busAddress;
    // Remembered so that stop() can drop it. Asking again with the same name on the same bus
    // returns the connection already open.
    connectionNames.append(fullName);
    return QDBusConnection::connectToBus(busAddress, fullName);
}

QDBusConnection FakeLogind::control()
{
    // connectToBus() hands back the open connection for a known name, so all control calls share
    // one; the check only keeps the name from being listed again each time.
    const QString name = QStringLiteral("fakelogind-control@") + busAddress;
    if (!connectionNames.contains(name))
        connectionNames.append(name);
    return QDBusConnection::connectToBus(busAddress, name);
}

bool FakeLogind::callControl(const QString &method, const QVariantList &arguments,
                             QVariantList *replyArguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.tarvelle.test.FakeLogind"), method);
    call.setArguments(arguments);
    // Block runs no event loop while waiting, so a true result means the fake answered, not that
    // the test's own listeners have handled a signal yet.
    const QDBusMessage reply = control().call(call, QDBus::Block, controlCallTimeoutMs);
    // A timeout arrives as an error message too, so it is logged and reported like a refusal.
    // replyArguments is then left untouched.
    if (reply.type() != QDBusMessage::ReplyMessage) {
        logText += QStringLiteral("control %1: %2\n").arg(method, reply.errorMessage());
        return false;
    }
    if (replyArguments)
        *replyArguments = reply.arguments();
    return true;
}

bool FakeLogind::emitPrepareForSleep(bool start)
{
    return callControl(QStringLiteral("EmitPrepareForSleep"), {start});
}

// An empty list means either no calls or a failed query; log() tells them apart.
QList<QStringList> FakeLogind::inhibitCalls()
{
    QVariantList reply;
    QList<QStringList> calls;
    if (!callControl(QStringLiteral("InhibitCalls"), {}, &reply) || reply.isEmpty())
        return calls;
    // Must be const: on a non-const QDBusArgument, beginArray() and beginStructure() pick the
    // overloads that write. Fields have to be read in the order they were sent.
    const QDBusArgument array = reply.first().value<QDBusArgument>();
    array.beginArray();
    while (!array.atEnd()) {
        QString what, who, why, mode;
        array.beginStructure();
        array >> what >> who >> why >> mode;
        array.endStructure();
        calls.append({what, who, why, mode});
    }
    array.endArray();
    return calls;
}

int FakeLogind::openLocks()
{
    QVariantList reply;
    // Failure needs a value of its own, since 0 is a real answer: every lock closed.
    if (!callControl(QStringLiteral("OpenLocks"), {}, &reply) || reply.isEmpty())
        return -1;
    return static_cast<int>(reply.first().toUInt());
}

QList<qint64> FakeLogind::releaseTimes()
{
    QVariantList reply;
    QList<qint64> times;
    if (!callControl(QStringLiteral("ReleaseTimes"), {}, &reply) || reply.isEmpty())
        return times;
    const QDBusArgument array = reply.first().value<QDBusArgument>();
    array.beginArray();
    while (!array.atEnd()) {
        qint64 at = 0;
        array >> at;
        times.append(at);
    }
    array.endArray();
    return times;
}

bool FakeLogind::refuseInhibit(bool refuse)
{
    return callControl(QStringLiteral("RefuseInhibit"), {refuse});
}

bool FakeLogind::emitPrepareForShutdown(bool start)
{
    return callControl(QStringLiteral("EmitPrepareForShutdown"), {start});
}

QList<qint64> FakeLogind::rebootTimes()
{
    QVariantList reply;
    QList<qint64> times;
    if (!callControl(QStringLiteral("RebootCalls"), {}, &reply) || reply.isEmpty())
        return times;
    const QDBusArgument array = reply.first().value<QDBusArgument>();
    array.beginArray();
    while (!array.atEnd()) {
        qint64 at = 0;
        bool interactive = false;
        array.beginStructure();
        // The flag is not returned, but it belongs to the structure and is read along with the
        // time.
        array >> at >> interactive;
        array.endStructure();
        times.append(at);
    }
    array.endArray();
    return times;
}

bool FakeLogind::refuseReboot(bool refuse)
{
    return callControl(QStringLiteral("RefuseReboot"), {refuse});
}

QString FakeLogind::log() const
{
    // Reading empties the process buffer and the text is not added to logText, so later output of
    // logind shows up in one log() call only.
    return logText + (logind->isOpen() ? QString::fromLocal8Bit(logind->readAll()) : QString());
}

void FakeLogind::endProcess(QProcess *process)
{
    if (process->state() == QProcess::NotRunning)
        return;
    // Asks first and kills only after 5 s without an exit. The last wait collects the killed
    // child.
    process->terminate();
    if (!process->waitForFinished(stopWaitMs)) {
        process->kill();
        process->waitForFinished(stopWaitMs);
    }
}
