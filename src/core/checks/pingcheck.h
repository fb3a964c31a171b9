#pragma once

#include "core/checks/check.h"

// The heartbeat's ping and TCP targets (the Ping_mode keys) as the check
// named "ping": run by the heartbeat on every tick, one failed tick enough,
// as it always was. It is here to be listed, counted and journaled like
// every other check; the heartbeat records its results.
class PingCheck : public Check
{
    Q_OBJECT

public:
    // kind: "ping", or "tcp" when every target is a TCP one.
    explicit PingCheck(const QString &kind, QObject *parent = nullptr);

    // The kind a list of targets makes.
    static QString kindOf(const QString &targets);

protected:
    Job job() const override;
};
