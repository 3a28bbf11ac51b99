// Test helpers that feed chosen values to halvane::rand(), and find the value
// that makes a truncated draw land where a test wants it.
#pragma once

#include <cmath>
#include <cstddef>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "flight/random.h"

// While alive, rand() returns the given values in order; running out throws,
// so a loop that draws more than the test planned fails instead of spinning.
class ScriptedRandom {
public:
    explicit ScriptedRandom(std::vector<int> values) : queue(values.begin(), values.end()) {
        halvane::SetRandomSourceForTesting([this] {
            if (queue.empty()) {
                throw std::runtime_error("scripted random values ran out");
            }
            const int v = queue.front();
            queue.pop_front();
            return v;
        });
    }
    ~ScriptedRandom() { halvane::SetRandomSourceForTesting(nullptr); }
    ScriptedRandom(const ScriptedRandom&) = delete;
    ScriptedRandom& operator=(const ScriptedRandom&) = delete;

    // Appends more values.
    void Add(const std::vector<int>& values) {
        queue.insert(queue.end(), values.begin(), values.end());
    }
    // Values not drawn yet.
    size_t Left() const { return queue.size(); }

private:
    std::deque<int> queue;
};

// While alive, rand() always returns one value.
class ConstantRandom {
public:
    explicit ConstantRandom(int value) {
        halvane::SetRandomSourceForTesting([value] { return value; });
    }
    ~ConstantRandom() { halvane::SetRandomSourceForTesting(nullptr); }
    ConstantRandom(const ConstantRandom&) = delete;
    ConstantRandom& operator=(const ConstantRandom&) = delete;
};

// The smallest rand() value r for which trunc(r / 32767.0 * scale + base)
// equals want; throws when none does.
inline int RandFor(float scale, int base, int want) {
    for (int r = 0; r <= halvane::kRandMax; ++r) {
        if (static_cast<int>(r / 32767.0 * scale + base) == want) {
            return r;
        }
    }
    throw std::runtime_error("no rand value gives " + std::to_string(want));
}
