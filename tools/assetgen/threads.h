// Runs independent pieces of work on all cores. Each piece is computed from
// its index alone, so results never depend on the number of threads.
#pragma once

#include <functional>

// Calls work(i) for i = 0 .. count - 1, spread over the machine's cores.
void ForEachInParallel(int count, const std::function<void(int index)>& work);
