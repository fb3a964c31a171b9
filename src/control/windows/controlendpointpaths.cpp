#include "control/controlendpointpaths.h"

// Named pipes: no folder to make, and the service manager gives none.
QString ControlEndpointPaths::systemPath()
{
    return QStringLiteral("tarvelle-monitor-control");
}

QString ControlEndpointPaths::userPath()
{
    return QStringLiteral("tarvelle-monitor-control-") + qEnvironmentVariable("USERNAME");
}

QString ControlEndpointPaths::serviceManagerPath()
{
    return QString();
}

QString ControlEndpointPaths::instancePath()
{
    return QString();
}

bool ControlEndpointPaths::prepareFolder(const QString &, ControlEndpoint::Scope, QString *)
{
    return true;
}
