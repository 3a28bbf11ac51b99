// The platform half of d3dx/parallel.h: processors and threads.
#pragma once

#include <functional>

// Processors this process may run on (at least 1).
unsigned ProcessorsOfProcess();

// Calls task(k) for k = 0 .. count - 1, task(0) on the calling thread and each
// other on a thread of its own, and returns when all have returned.
void RunOnThreads(int count, const std::function<void(int)>& task);

// Work started on a thread of its own, waited for later: FinishWork returns
// once it has run, and frees it. Null when no thread could be had (the work
// has not run).
struct StartedWork;
StartedWork* StartWork(std::function<void()> work);
void FinishWork(StartedWork* work);
