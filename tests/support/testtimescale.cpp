/*
 * Returns the bound unchanged for an unset, non-numeric, zero or negative factor; a factor of 3
 * turns 5000 into 15000.
 */
#include "testtimescale.h"

#include <QtGlobal>

int scaledWaitMs(int ms)
{
    bool ok = false;
    const int factor = qEnvironmentVariableIntValue("TARVELLE_TEST_TIME_SCALE", &ok);
    return ok && factor > 1 ? ms * factor : ms;
}
