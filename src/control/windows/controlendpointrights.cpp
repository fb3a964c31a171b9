#include "control/controlendpointrights.h"

#include "control/windows/controlpipesecurity.h"

// Qt's options would give everyone full control of the system pipe: its
// rights come from the first instance instead, and Qt adds none.
ControlEndpointRights::ControlEndpointRights(const QString &endpoint, ControlEndpoint::Scope scope)
    : options(scope == ControlEndpoint::Scope::System ? QLocalServer::NoOptions
                                                      : QLocalServer::UserAccessOption)
{
    if (scope != ControlEndpoint::Scope::System)
        return;
    pipe = new ControlPipeSecurity(endpoint);
    if (!pipe->isValid())
        error = pipe->errorString();
}

ControlEndpointRights::~ControlEndpointRights()
{
    delete pipe;
}
