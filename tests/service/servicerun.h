#pragma once

#include <algorithm>

#include "e2eprocesses.h"
#include "notifysocket.h"
#include "serviceprocess.h"

#include <QByteArray>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Replaces path with text, making its folder.
bool writeFile(const QString &path, const QByteArray &text);
// Rewrites the file at path, the same file: what is bound over another file
// in the service's mount namespace stays bound.
bool rewriteInPlace(const QString &path, const QByteArray &text);
QStringList readLines(const QString &path);
// A stand-in for ping, first on the service's PATH: logs its arguments to
// "ping-calls" and exits with the code in "ping-exit" (both in the rig).
bool installPingStub(const Rig &rig, int exitCode);

// One real tarvelle-monitord in a rig of its own: its configuration file,
// its notify socket, its state folders, its board(s).
class ServiceRun
{
public:
    explicit ServiceRun(const QString &name) : rig(name) {}
    // The whole story of a failed test: QtTest cuts its messages short.
    ~ServiceRun();

    Rig rig;
    NotifySocket manager;
    ServiceProcess service;

    QString configFile() const { return rig.path(QStringLiteral("tarvelle-monitor.conf")); }
    QString stateDirectory() const { return rig.path(QStringLiteral("state")); }
    QString journalFile() const { return stateDirectory() + QStringLiteral("/events.log"); }
    // What the service sees as the kernel's boot id and /proc/uptime.
    QString bootIdFile() const { return rig.path(QStringLiteral("boot_id")); }
    QString uptimeFile() const { return rig.path(QStringLiteral("uptime")); }
    bool setBoot(const QByteArray &id, int uptimeSeconds)
    {
        return rewriteInPlace(bootIdFile(), id + '\n') && setUptime(uptimeSeconds);
    }
    bool setUptime(int seconds)
    {
        return rewriteInPlace(uptimeFile(), QByteArray::number(seconds) + ".00 10.00\n");
    }
    int countJournalLines(const QString &part) const
    {
        const QStringList lines = readLines(journalFile());
        return int(std::count_if(lines.begin(), lines.end(),
                                 [&](const QString &line) { return line.contains(part); }));
    }

    bool isValid() const { return rig.isValid() && manager.isValid(); }

    // The service's heartbeat interval from the next start(); 0: its own, the
    // board's 3 s. A test that does not judge the tick's timing itself runs on
    // a short one.
    int heartbeatIntervalMs = 0;

    // More of the rig's files or folders bound over the kernel's in the
    // service's mount namespace, from the next start(): {rig's, kernel's}.
    QList<QPair<QString, QString>> kernelBinds;

    // Top-level keys, as in the example configuration.
    bool writeConfig(const QByteArray &keys) { return writeFile(configFile(), keys); }
    QByteArray portKey() const { return "Port=" + rig.link().toUtf8() + '\n'; }

    // The service as systemd's system unit runs it: --config, a state
    // directory, the watchdog on; "--no-config" among the arguments leaves
    // --config out. With heartbeatIntervalMs, --heartbeat-interval.
    bool start(const QStringList &arguments = QStringList(),
               QProcessEnvironment environment = QProcessEnvironment());

    // Every line of every message, in order of arrival.
    QList<QByteArray> notifyLines();
    int countNotifyLines(const QByteArray &line) { return int(notifyLines().count(line)); }
    QStringList statusLines();
    bool waitForStatus(const QString &start, int timeoutMs);
    bool waitForErrorLine(const QString &start, int timeoutMs);

    QString report();
};
