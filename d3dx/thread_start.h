// The platform half of d3dx/parallel.h: processors and threads.
#pragma once

#include <functional>

// Processors this process may run on (at least 1).
unsigned ProcessorsOfProcess();

// Calls task(k) for k = 0 .. count - 1, task(0) on the calling thread and each
// other on a thread of its own, and returns when all have returned.
void RunOnThreads(int count, const std::function<void(int)>& task);
