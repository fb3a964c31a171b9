#pragma once

#include "core/checks/check.h"

class CheckKeys;

// A sensor above a limit, in degrees Celsius. Report-only: a reset cools
// nothing, and one that halts a remote machine strands it.
// Keys: Sensor (a hwmon input such as /sys/class/hwmon/hwmon0/temp1_input,
// or a thermal zone such as /sys/class/thermal/thermal_zone0; unset: the
// hottest thermal zone), Max_celsius.
class TemperatureCheck : public Check
{
    Q_OBJECT

public:
    TemperatureCheck(const Common &common, CheckKeys &keys, QObject *parent = nullptr);

protected:
    Job job() const override;

private:
    QString sensor;
    double maxCelsius = 0;
};
