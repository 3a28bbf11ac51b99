// The program's generator: its exact sequence, its range and its seeding.
#include <gtest/gtest.h>

#include <vector>

#include "flight/random.h"

// Seed 1 gives a first state of 214013 + 2531011 = 2745024, and bits 16 to 30 of that make 41, the
// first value expected here.
TEST(Random, FirstValuesAfterSeedOne) {
    halvane::srand(1);
    const std::vector<int> expected = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (int want : expected) {
        EXPECT_EQ(halvane::rand(), want);
    }
}

TEST(Random, FollowsTheRecurrenceFromAnySeed) {
    for (unsigned seed : {0u, 12345u, 0xFFFFFFFFu}) {
        halvane::srand(seed);
        unsigned s = seed;
        for (int i = 0; i < 100; ++i) {
            // The unsigned product and sum wrap modulo 2^32, so the seed 0xFFFFFFFF follows the
            // same rule as a small one.
            s = s * 214013u + 2531011u;
            ASSERT_EQ(halvane::rand(), static_cast<int>((s >> 16) & 0x7FFF)) << "seed " << seed;
        }
    }
}

TEST(Random, CoversZeroTo32767AndNothingElse) {
    halvane::srand(7);
    int lowest = 1 << 30;
    int highest = -1;
    // Two million draws come to about 61 for each of the 32768 values, enough for both ends to
    // turn up, and the fixed seed makes the result the same on every run.
    for (int i = 0; i < 2000000; ++i) {
        const int v = halvane::rand();
        lowest = v < lowest ? v : lowest;
        highest = v > highest ? v : highest;
    }
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, halvane::kRandMax);
}

TEST(Random, SeedAndDiscardSkipsTwentyValues) {
    halvane::srand(99);
    for (int i = 0; i < 20; ++i) {
        halvane::rand();
    }
    const int twentyFirst = halvane::rand();
    halvane::SeedAndDiscard(99);
    EXPECT_EQ(halvane::rand(), twentyFirst);
}

TEST(Random, TestSourceReplacesAndRestoresTheGenerator) {
    halvane::srand(5);
    const int first = halvane::rand();
    halvane::srand(5);
    halvane::SetRandomSourceForTesting([] { return 123; });
    EXPECT_EQ(halvane::rand(), 123);
    halvane::SetRandomSourceForTesting(nullptr);
    // The generator's state did not move while the source was set.
    EXPECT_EQ(halvane::rand(), first);
}
