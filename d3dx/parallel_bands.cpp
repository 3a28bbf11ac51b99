// Splitting a row loop into bands; the threads themselves are the platform's
// (linux/threads.cpp, windows/threads.cpp).
#include "d3dx/parallel.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "d3dx/thread_start.h"
#include "platform/switches/switches.h"

namespace {

// Splits a range of rows into contiguous bands and runs them through RunOnThreads, or directly on
// the caller when one band is enough. The thread count is chosenThreads if nonzero, else a default
// worked out once.
std::atomic<unsigned> chosenThreads{0};

} // namespace

unsigned ParallelThreads() {
    if (unsigned n = chosenThreads.load())
        return n;
    static const unsigned fromEnvironment = [] {
        unsigned long long asked = 0;
        return WholeSwitch("HALVANE_D3DX_THREADS", 1, 1024, &asked) ? unsigned(asked)
                                                                    : ProcessorsOfProcess();
    }();
    return fromEnvironment;
}

void SetParallelThreads(unsigned n) {
    chosenThreads = n;
}

void ForEachBand(int count, int minimumPerBand, const std::function<void(int, int)>& work) {
    if (count <= 0)
        return;
    const int most = std::max(1, count / std::max(1, minimumPerBand));
    const int bands = std::min<int>(most, int(std::min(ParallelThreads(), 64u)));
    if (bands <= 1) {
        work(0, count);
        return;
    }
    // Each band ends where the next begins, so no row is skipped or repeated: 10 rows in 3 bands
    // give 0-3, 3-6 and 6-10.
    RunOnThreads(bands, [&](int k) {
        work(int(long(count) * k / bands), int(long(count) * (k + 1) / bands));
    });
}
