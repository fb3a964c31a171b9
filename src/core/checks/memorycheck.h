#pragma once

#include "core/checks/check.h"

class CheckKeys;

// Memory the machine is out of: MemAvailable (what can be had without
// swapping, not MemFree) below a percentage of MemTotal, or, where the
// kernel has it, memory pressure (PSI "full avg60": the share of the last
// minute all tasks stalled on memory) above one. Where the system tells its
// memory itself (Windows), its reading stands for MemAvailable, and there is
// no pressure to judge.
// Keys: Min_available_pct (5 unless set; 0: not judged), Max_pressure_pct
// (unset: not judged).
class MemoryCheck : public Check
{
    Q_OBJECT

public:
    MemoryCheck(const Common &common, CheckKeys &keys, QObject *parent = nullptr);

protected:
    Job job() const override;

private:
    double minAvailablePercent = 5;
    double maxPressurePercent = -1;
};
