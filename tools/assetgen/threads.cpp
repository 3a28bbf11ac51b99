// Work sharing by an atomic counter: threads take the next index until none is left.
#include "tools/assetgen/threads.h"

#include <atomic>
#include <thread>
#include <vector>

void ForEachInParallel(int count, const std::function<void(int index)>& work) {
    unsigned cores = std::thread::hardware_concurrency();
    int threads = int(cores == 0 ? 1 : cores);
    if (threads > count)
        threads = count;
    std::atomic<int> next{0};
    auto run = [&] {
        for (int i = next++; i < count; i = next++)
            work(i);
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(run);
    run();
    for (std::thread& thread : pool)
        thread.join();
}
