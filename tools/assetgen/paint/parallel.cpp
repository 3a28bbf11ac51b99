/*
 * Threads draw row numbers from one shared counter, so a slow row holds up only the thread that
 * took it.
 */
#include "tools/assetgen/paint/parallel.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

void ParallelRows(int rows, const std::function<void(int row)>& paintRow) {
    int threads = int(std::max(1u, std::thread::hardware_concurrency()));
    // Few rows, few threads: 10 rows give at most 2.
    threads = std::min(threads, std::max(1, rows / 4));
    std::atomic<int> next{0};
    auto work = [&] {
        for (int row = next++; row < rows; row = next++)
            paintRow(row);
    };
    std::vector<std::thread> pool;
    for (int i = 1; i < threads; ++i)
        pool.emplace_back(work);
    work();
    for (auto& t : pool)
        t.join();
}
