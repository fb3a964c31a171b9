#pragma once

#include "control/controlendpoint.h"

#include <QString>

// What ControlEndpoint needs from the system it runs on, implemented once per
// system (linux/, windows/): the endpoints' default places, the one the
// service manager gave, and the making of their folder.
class ControlEndpointPaths
{
public:
    static QString systemPath();
    static QString userPath();
    // The endpoint in the folder the service manager made for the owner;
    // empty when it made none.
    static QString serviceManagerPath();
    // The endpoint of a run whose settings folder is not the user's default
    // one; empty for a run with the user's own settings, and where settings
    // live elsewhere than in a folder (Windows).
    static QString instancePath();
    static bool prepareFolder(const QString &endpoint, ControlEndpoint::Scope scope,
                              QString *error);
};
