#pragma once

#include <QElapsedTimer>

// The kicks one connection may send: a burst, then a steady rate. A client
// that kicks faster is answered with an error and costs the owner nothing
// more than the answer.
class KickRateLimit
{
public:
    static constexpr int burst = 20;
    static constexpr int perSecond = 10;

    KickRateLimit();
    // Takes one kick's share; false when none is left.
    bool take();

private:
    QElapsedTimer since;
    double tokens = burst;
};
