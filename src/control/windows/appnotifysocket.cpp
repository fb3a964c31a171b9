#include "control/appnotifysocket.h"

// Windows has no notification socket: app exec kicks for its command alone.
AppNotifySocket::AppNotifySocket(QObject *parent) : QObject(parent) {}

AppNotifySocket::~AppNotifySocket() = default;

bool AppNotifySocket::open(QString *error)
{
    *error = QStringLiteral("there is no NOTIFY_SOCKET on Windows");
    return false;
}

void AppNotifySocket::readPending() {}

void AppNotifySocket::handle(const QByteArray &message)
{
    Q_UNUSED(message)
}
