#pragma once

// The bound of a test's wait, multiplied by TARVELLE_TEST_TIME_SCALE when it
// is set (a whole number; tools/sanitize.sh sets it: ThreadSanitizer slows
// the programs several times). Bounds that hold a program to its pace are
// stretched with the rest, so such a run judges behaviour, not speed; every
// other run keeps the factor 1.
int scaledWaitMs(int ms);
