#include "control/controlendpointrights.h"

// Any local user may connect to the system's socket; who may command is the
// owner's decision, from the peer's credentials.
ControlEndpointRights::ControlEndpointRights(const QString &endpoint, ControlEndpoint::Scope scope)
    : options(scope == ControlEndpoint::Scope::System ? QLocalServer::WorldAccessOption
                                                      : QLocalServer::UserAccessOption)
{
    Q_UNUSED(endpoint)
}

ControlEndpointRights::~ControlEndpointRights() = default;
