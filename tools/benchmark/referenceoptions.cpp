/*
 * Reads the command line as flag and value pairs, a repeated flag overwriting its earlier value.
 */
#include "referenceoptions.h"

ReferenceOptions ReferenceOptions::parse(const QStringList &arguments)
{
    ReferenceOptions options;
    for (int i = 1; i + 1 < arguments.size(); i += 2) {
        const QString &value = arguments.at(i + 1);
        if (arguments.at(i) == QLatin1String("--port")) {
            options.port = value;
        } else if (arguments.at(i) == QLatin1String("--ping")) {
            options.pingHost = value;
        } else if (arguments.at(i) == QLatin1String("--tcp")) {
            // Splitting at the last colon turns "::1:80" into host "::1" and port 80.
            const int colon = value.lastIndexOf(QLatin1Char(':'));
            options.tcpHost = value.left(colon);
            options.tcpPort = value.mid(colon + 1).toInt();
        } else {
            // A fresh object discards any port already read, so both mains exit with 2.
            return ReferenceOptions();
        }
    }
    return options;
}
