/*
 * Runs a real mosquitto as a child process on a loopback port and drives its command-line clients
 * against it. The constructor picks the port and writes the configuration and password files;
 * start() launches the broker from them and can be called again after stop(), on the same port.
 * settings() gives a publisher its address and login, while retained(), publish() and
 * subscribeLive() look at the broker through separate client processes.
 */
#include "mosquittobroker.h"

#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

namespace
{
const QString user = QStringLiteral("tarvelle");
const QByteArray password = "fed-by-heartbeats";

// PATH comes first, then the two sbin folders, which an ordinary user's PATH often lacks. The
// result is empty when neither search finds the program.
QString find(const QString &name)
{
    const QString found = QStandardPaths::findExecutable(name);
    if (!found.isEmpty())
        return found;
    return QStandardPaths::findExecutable(
        name, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin")});
}
} // namespace

MosquittoBroker::MosquittoBroker()
{
    // Port 0 lets the system choose a free port. The probe has to be closed before mosquitto can
    // listen there; the number stays in brokerPort, so clients find a restarted broker where it
    // was.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    brokerPort = probe.serverPort();
    probe.close();

    const QString passwordFile = dir.filePath(QStringLiteral("passwd"));
    QProcess::execute(find(QStringLiteral("mosquitto_passwd")),
                      {QStringLiteral("-b"), QStringLiteral("-c"), passwordFile, user,
                       QString::fromUtf8(password)});
    // Started as root, mosquitto would become the mosquitto user and lose
    // the password file in this private folder.
    const struct passwd *me = getpwuid(getuid());
    const QByteArray config =
        QStringLiteral("listener %1 127.0.0.1\n"
                       "allow_anonymous false\n"
                       "password_file %2\n"
                       "persistence false\n"
                       "user %3\n"
                       "log_dest stderr\n"
                       "log_type error\n")
            .arg(brokerPort)
            .arg(passwordFile, QString::fromLocal8Bit(me ? me->pw_name : "root"))
            .toUtf8();
    writeFile(QStringLiteral("mosquitto.conf"), config);
    writeFile(QStringLiteral("password"), password + '\n');
    writeFile(QStringLiteral("wrong-password"), "not-it\n");
    // Its complaint about running as root, unread.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardOutputFile(QProcess::nullDevice());
}

MosquittoBroker::~MosquittoBroker()
{
    // A process stopped by SIGSTOP does not act on SIGTERM until it continues: without resume()
    // first, a paused broker would use up the five seconds in stop() and then be killed.
    resume();
    stop();
}

QString MosquittoBroker::missingProgram()
{
    for (const char *name : {"mosquitto", "mosquitto_passwd", "mosquitto_sub", "mosquitto_pub"}) {
        if (find(QLatin1String(name)).isEmpty())
            return QLatin1String(name);
    }
    return QString();
}

QString MosquittoBroker::writeFile(const QString &name, const QByteArray &content) const
{
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return file.fileName();
}

bool MosquittoBroker::start()
{
    process.start(find(QStringLiteral("mosquitto")),
                  {QStringLiteral("-c"), dir.filePath(QStringLiteral("mosquitto.conf"))});
    if (!process.waitForStarted())
        return false;
    // True is returned only after a connection was accepted, so callers may connect at once.
    // Refused attempts come back quickly, which makes 100 rounds last about 10 seconds; rounds
    // that use their full 200 ms stretch it to 30.
    for (int i = 0; i < 100; ++i) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, brokerPort);
        if (socket.waitForConnected(200))
            return true;
        if (process.state() != QProcess::Running)
            return false;
        QThread::msleep(100);
    }
    return false;
}

void MosquittoBroker::stop()
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished();
    }
}

void MosquittoBroker::pause()
{
    // processId() is 0 for a process that is not running, and kill() with 0 signals the caller's
    // whole process group: without this check the test would stop itself.
    if (process.state() == QProcess::Running)
        ::kill(pid_t(process.processId()), SIGSTOP);
}

void MosquittoBroker::resume()
{
    if (process.state() == QProcess::Running)
        ::kill(pid_t(process.processId()), SIGCONT);
}

MqttSettings MosquittoBroker::settings(const QString &topic) const
{
    MqttSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = brokerPort;
    s.user = user;
    s.passwordFile = dir.filePath(QStringLiteral("password"));
    s.topic = topic;
    return s;
}

MqttSettings MosquittoBroker::settingsWithWrongPassword(const QString &topic) const
{
    MqttSettings s = settings(topic);
    s.passwordFile = dir.filePath(QStringLiteral("wrong-password"));
    return s;
}

QStringList MosquittoBroker::credentials() const
{
    return {QStringLiteral("-h"),        QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
            QString::number(brokerPort), QStringLiteral("-u"),        user,
            QStringLiteral("-P"),        QString::fromUtf8(password)};
}

QMap<QString, QByteArray> MosquittoBroker::retained(const QStringList &topics, int count,
                                                    int waitSeconds) const
{
    QStringList args = credentials();
    args << QStringLiteral("-v") << QStringLiteral("--retained-only") << QStringLiteral("-C")
         << QString::number(count) << QStringLiteral("-W") << QString::number(waitSeconds);
    for (const QString &topic : topics)
        args << QStringLiteral("-t") << topic;
    QProcess sub;
    sub.start(find(QStringLiteral("mosquitto_sub")), args);
    // mosquitto_sub ends by itself after count messages or waitSeconds; the 10 seconds on top are
    // for a client that hangs. The default of 5 gives 15000 ms.
    sub.waitForFinished((waitSeconds + 10) * 1000);
    QMap<QString, QByteArray> messages;
    for (const QByteArray &line : sub.readAllStandardOutput().split('\n')) {
        // The topic ends at the first space and the payload keeps its own spaces: a/b {"x": 1} is
        // stored as a/b with {"x": 1}. The empty piece after the last newline has no space and is
        // skipped.
        const int space = line.indexOf(' ');
        if (space > 0)
            messages.insert(QString::fromUtf8(line.left(space)), line.mid(space + 1));
    }
    return messages;
}

bool MosquittoBroker::publish(const QString &topic, const QByteArray &payload) const
{
    QStringList args = credentials();
    args << QStringLiteral("-t") << topic << QStringLiteral("-m") << QString::fromUtf8(payload);
    return QProcess::execute(find(QStringLiteral("mosquitto_pub")), args) == 0;
}

QProcess *MosquittoBroker::subscribeLive(const QStringList &topics, int count) const
{
    QStringList args = credentials();
    // -R: not the retained copies a new subscription gets.
    args << QStringLiteral("-v") << QStringLiteral("-R") << QStringLiteral("-C")
         << QString::number(count) << QStringLiteral("-W") << QStringLiteral("30");
    for (const QString &topic : topics)
        args << QStringLiteral("-t") << topic;
    // Started is not yet subscribed: a message published right after the return can be missed, so
    // a caller repeats it until it is seen.
    auto *sub = new QProcess;
    sub->start(find(QStringLiteral("mosquitto_sub")), args);
    sub->waitForStarted();
    return sub;
}
