// The tick count's arithmetic, apart from the clock, so that its wrap can be tested.
#pragma once

#include <windows.h>

// Milliseconds of a monotonic clock reading plus `offset`, cut to 32 bits.
DWORD TickCountFromMonotonic(unsigned long long seconds, unsigned long nanoseconds, DWORD offset);
