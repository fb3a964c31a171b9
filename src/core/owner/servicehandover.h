#pragma once

#include <QObject>
#include <QString>

#include <functional>

class ControlClient;
class Platform;
class QTimer;
class RemoteOwner;

// Where the system service is installed, the board on its port is the
// service's. A tray program is then its front end, also while the service
// does not answer (its restart, the recovery after a crash, the gap of an
// upgrade, a log-on while it starts); and a tray program that feeds the
// board, started before the service was there, leaves the board to it once
// it answers, so that the board never hears two feeders.
class ServiceHandover : public QObject
{
    Q_OBJECT

public:
    static constexpr int watchMs = 2000;

    // Whether a tray program whose own port is userPort must leave the board
    // to the system service: the service is installed, and its port and this
    // one are the same, or either is not chosen yet.
    static bool leavesBoardToService(const Platform &platform, const QString &userPort);
    // The port the service is configured for, from the machine's settings.
    static QString servicePort();
    // The front end of the system service, trying to reach it until it
    // answers, and saying meanwhile that it waits for it.
    static RemoteOwner *waitForService(QObject *parent = nullptr);

    // Watches, while this program feeds the board, for the system service to
    // answer; userPort gives the port this program feeds at the moment.
    ServiceHandover(const Platform &platform, std::function<QString()> userPort,
                    QObject *parent = nullptr);

signals:
    // The service answers for the board: owner is its front end, connected,
    // to take this program's place. The watch is over.
    void serviceAnswered(RemoteOwner *owner);

private:
    void look();

    const Platform &platform;
    std::function<QString()> userPort;
    QTimer *watch;
    ControlClient *client = nullptr;
};
