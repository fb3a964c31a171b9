#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One tray program per user and settings folder. The first start listens on
// a local socket; a later start finds it there, asks it to show its window
// and ends. A socket left behind by a crash (nobody listening) is removed and
// the new start becomes the first.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Role {
        First,  // listening: this process runs the program
        Second, // another process runs it and was asked to show its window
    };

    explicit SingleInstance(const QString &serverName = defaultServerName(),
                            QObject *parent = nullptr);
    ~SingleInstance() override;

    // The name for the current user: on Unix "tarvelle-monitor-<uid>-<h>" in
    // $XDG_RUNTIME_DIR (or the temporary folder when that is not set), where
    // <h> tells settings folders apart ($XDG_CONFIG_HOME), so that a run with
    // throw-away settings (a demo, a test) is an instance of its own; on
    // Windows "tarvelle-monitor-<user name>".
    static QString defaultServerName();

    // Finds out which start this is. Blocks for at most a few seconds, and
    // only when another instance holds the start-up lock or takes long to
    // accept: call it before the window exists. When the first instance
    // cannot listen, or another one does not answer (a warning says which),
    // this start still runs as the first: the board goes on being fed.
    Role start();

    QString serverName() const { return name; }
    bool isListening() const;

signals:
    // In the first instance: a later start asked for the window.
    void activationRequested();
    // In the first instance: the installer asks it to end, in order, before
    // it replaces the program's files.
    void quitRequested();

private:
    void acceptConnections();

    const QString name;
    QLocalServer *server = nullptr;
};
