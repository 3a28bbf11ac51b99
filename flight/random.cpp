// The 15-bit linear congruential generator and its seeding.
#include "flight/random.h"

#include <cstdint>
#include <ctime>
#include <utility>

namespace halvane {
namespace {

uint32_t state = 1;
std::function<int()> testSource;

} // namespace

void srand(unsigned int seed) {
    state = seed;
}

int rand() {
    if (testSource) {
        // Returns before the state changes, so the generator later resumes where it stopped.
        return testSource();
    }
    state = state * 214013u + 2531011u;
    // From state 1 the step above gives 2745024, and the shift by 16 returns 41.
    return static_cast<int>((state >> 16) & 0x7FFFu);
}

void SeedAndDiscard(unsigned int seed) {
    srand(seed);
    for (int i = 0; i < 20; ++i) {
        // With a test source set, this uses up 20 of its values instead.
        rand();
    }
}

void SeedFromClock() {
    SeedAndDiscard(static_cast<unsigned int>(std::time(nullptr)));
}

void SetRandomSourceForTesting(std::function<int()> source) {
    testSource = std::move(source);
}

} // namespace halvane
