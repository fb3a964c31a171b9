#pragma once

#include "core/exports/mqttsettings.h"

#include <QMap>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// Debian's mosquitto on a free port of 127.0.0.1, with a password file and
// without persistence (a restart forgets every retained message), and its
// command-line clients to look at what it holds.
class MosquittoBroker
{
public:
    MosquittoBroker();
    ~MosquittoBroker();

    // Empty where mosquitto or its clients are not installed.
    static QString missingProgram();

    bool start();
    void stop();
    // SIGSTOP and SIGCONT: a broker that takes no more.
    void pause();
    void resume();

    quint16 port() const { return brokerPort; }
    // Settings for a publisher of this broker, its password in a file.
    MqttSettings settings(const QString &topic) const;
    // The same with a wrong password.
    MqttSettings settingsWithWrongPassword(const QString &topic) const;

    // The retained messages on these topics (filters): topic to payload.
    // Waits until count of them came, or waitSeconds.
    QMap<QString, QByteArray> retained(const QStringList &topics, int count,
                                       int waitSeconds = 5) const;
    bool publish(const QString &topic, const QByteArray &payload) const;
    // mosquitto_sub printing "topic payload" lines of live (not retained)
    // messages; the caller owns the process.
    QProcess *subscribeLive(const QStringList &topics, int count) const;

private:
    QStringList credentials() const;
    QString writeFile(const QString &name, const QByteArray &content) const;

    QTemporaryDir dir;
    QProcess process;
    quint16 brokerPort = 0;
};
