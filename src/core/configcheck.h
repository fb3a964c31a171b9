#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// A configuration file as the service would read it, judged before the
// service adopts it: whether it can be read at all, which port it names, and
// what it holds that no one reads (an unknown key, with the nearest known
// one; a key set twice). The service asks it at the start and at each reload,
// tarvelle-monitord --check-config for an administrator before a reload.
class ConfigCheck
{
    Q_DECLARE_TR_FUNCTIONS(ConfigCheck)

public:
    // Reads file now; overlay: the keys kept over it (settings.ini), which
    // win, as the service reads them. Empty: none.
    explicit ConfigCheck(const QString &file, const QString &overlay = QString());

    // Missing, a folder, or not readable by this process.
    bool isReadable() const { return unreadable.isEmpty(); }
    // The port the file (with the overlay) names; empty: none.
    QString port() const { return namedPort; }

    // Why a reload must not adopt the file, one sentence each: it cannot be
    // read, or it would drop portInEffect, the port being fed (empty: none
    // is, and nothing can be dropped). Empty: the file may be adopted.
    QStringList refusals(const QString &portInEffect) const;
    // Keys no one reads, and keys set twice: worth a warning, never a refusal.
    QStringList keyWarnings() const { return keyProblems; }
    // Everything at once, for --check-config: the refusals as if a port were
    // fed, the key warnings, every value that is not what its key expects
    // (MonitorSettings::problems()), and a file that names no port.
    QStringList problems() const;

    // The known key nearest to key, "" when none is near: "Prot", "port"
    // and "PORT" give "Port".
    static QString nearestKey(const QString &key);

private:
    void readLines(const QByteArray &text);
    QString portDropReason() const;

    QString path;
    QString overlayPath;
    QString unreadable;
    QString namedPort;
    bool portLine = false;
    QStringList keyProblems;
    QStringList valueProblems;
};
