/*
 * Keeps a token bucket: elapsed time refills it up to burst, each granted kick spends one.
 */
#include "control/kickratelimit.h"

#include <algorithm>

KickRateLimit::KickRateLimit()
{
    since.start();
}

bool KickRateLimit::take()
{
    tokens = std::min<double>(burst, tokens + since.restart() * (perSecond / 1000.0));
    if (tokens < 1)
        return false;
    tokens -= 1;
    return true;
}
