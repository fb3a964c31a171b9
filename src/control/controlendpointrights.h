#pragma once

#include "control/controlendpoint.h"

#include <QLocalServer>
#include <QString>

class ControlPipeSecurity;

// Who may connect to an endpoint, as each system says it. Held while
// QLocalServer::listen() runs: on Windows the system pipe's rights come with
// its first instance, which the server's own instances then share.
class ControlEndpointRights
{
public:
    ControlEndpointRights(const QString &endpoint, ControlEndpoint::Scope scope);
    ~ControlEndpointRights();
    ControlEndpointRights(const ControlEndpointRights &) = delete;
    ControlEndpointRights &operator=(const ControlEndpointRights &) = delete;

    bool isValid() const { return error.isEmpty(); }
    QString errorString() const { return error; }
    QLocalServer::SocketOptions socketOptions() const { return options; }

private:
    QLocalServer::SocketOptions options;
    QString error;
    // Windows only: the system pipe's first instance.
    ControlPipeSecurity *pipe = nullptr;
};
