#pragma once

#include "core/checks/check.h"

class CheckKeys;

// The load average per core above a limit: the one-minute average divided
// by the cores the program may run on, so that a limit means the same on a
// 3-core guest as on a 32-core host. Off until the limit is set, and never
// below 1.0 per core (a busy machine is no hung one).
// Key: Max_per_core.
class LoadCheck : public Check
{
    Q_OBJECT

public:
    static constexpr double minPerCore = 1.0;

    LoadCheck(const Common &common, CheckKeys &keys, QObject *parent = nullptr);

protected:
    Job job() const override;

private:
    double maxPerCore = 0;
};
