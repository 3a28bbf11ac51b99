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
//
// On Linux the thread, and the threads it starts, run below the caller's
// priority (kLoadingNiceSteps more nice): the work reads ahead what the
// program needs only later, so what it needs now (its own thread, the GL's
// drawing and the frame being presented) goes first, and a thread waiting for
// the work leaves the processor to it. HALVANE_LOADING_PRIORITY=normal keeps
// the caller's priority, for a timing without it. On Windows the thread keeps
// it: that scheduler runs a lower thread only when no other is ready.
struct StartedWork;
StartedWork* StartWork(std::function<void()> work);
void FinishWork(StartedWork* work);
constexpr int kLoadingNiceSteps = 10;
