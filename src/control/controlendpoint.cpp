/*
 * Chooses the paths where an owner listens and where clients look, leaving the places themselves
 * to ControlEndpointPaths. A setting from outside goes first: the service manager's path for the
 * owner, the environment variable for clients.
 */
#include "control/controlendpoint.h"

#include "control/controlendpointpaths.h"

#include <QDir>

QString ControlEndpoint::ownerPath(Scope scope)
{
    const QString given = ControlEndpointPaths::serviceManagerPath();
    if (!given.isEmpty())
        return given;
    return scope == Scope::System ? systemPath() : userPath();
}

QString ControlEndpoint::systemPath()
{
    return ControlEndpointPaths::systemPath();
}

QString ControlEndpoint::userPath()
{
    return ControlEndpointPaths::userPath();
}

QStringList ControlEndpoint::candidates()
{
    const QString chosen = qEnvironmentVariable("TARVELLE_CONTROL_ENDPOINTS");
    // A value of separators alone gives an empty list, not the default places.
    if (!chosen.isEmpty())
        return chosen.split(QDir::listSeparator(), Qt::SkipEmptyParts);
    return {systemPath(), userPath()};
}

QString ControlEndpoint::instancePath()
{
    return ControlEndpointPaths::instancePath();
}

QStringList ControlEndpoint::frontEndCandidates()
{
    const QString own = instancePath();
    // The variable wins over the instance's own path too, since candidates() reads it again.
    if (own.isEmpty() || !qEnvironmentVariableIsEmpty("TARVELLE_CONTROL_ENDPOINTS"))
        return candidates();
    return {own};
}

bool ControlEndpoint::prepareFolder(const QString &endpoint, Scope scope, QString *error)
{
    return ControlEndpointPaths::prepareFolder(endpoint, scope, error);
}
