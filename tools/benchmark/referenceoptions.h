#pragma once

#include <QString>
#include <QStringList>

// What the bare Qt references are told on their command line, and the
// figures they share with the programs they stand beside.
class ReferenceOptions
{
public:
    static constexpr int intervalMs = 3000;
    // As long as the programs wait for a reply.
    static constexpr int replyWaitMs = 50;
    // The quiet gap that ends a reply in the programs' serial worker.
    static constexpr int quietMs = 10;
    static constexpr int pingWaitMs = 1000;

    QString port;
    QString tcpHost;
    int tcpPort = 0;
    QString pingHost;

    // --port PATH [--tcp HOST:PORT | --ping HOST]; port stays empty on a
    // command line it does not understand.
    static ReferenceOptions parse(const QStringList &arguments);
};
