// The program's one pseudo-random generator: a 15-bit linear congruential
// generator with a 32-bit state, the same sequence on every platform.
//
// Each call sets s = s * 214013 + 2531011 (mod 2^32) and returns
// (s >> 16) & 0x7FFF, a whole number 0..32767. The flight, the path walker and
// the sun's starting angle all draw from this one sequence, in the order the
// frames make their calls. It lives in namespace halvane so that it can never
// be mistaken for the C library's generator, which differs between platforms.
#pragma once

#include <functional>

namespace halvane {

// Largest value rand() returns.
constexpr int kRandMax = 32767;

// Sets the generator's state.
void srand(unsigned int seed);
// Advances the state and returns its next value, 0..kRandMax.
int rand();

// A fresh value divided by 32767.0: 0 to 1 with both ends possible.
inline double UnitRandom() {
    return rand() / 32767.0;
}

// The saver's start-up seeding: seed with `seed` and discard 20 values.
void SeedAndDiscard(unsigned int seed);
// SeedAndDiscard with the current time in seconds, as the saver object does.
void SeedFromClock();

// Test hook: while set, rand() returns the source's values instead of the
// generator's. Pass an empty function to go back to the generator.
void SetRandomSourceForTesting(std::function<int()> source);

} // namespace halvane
