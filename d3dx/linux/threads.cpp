// Threads, processors and memory hand-back for the D3DX subset on Linux.
#include <malloc.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "d3dx/parallel.h"
#include "d3dx/thread_start.h"
#include "platform/switches/switches.h"

unsigned ProcessorsOfProcess() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return unsigned(CPU_COUNT(&set));
    unsigned n = std::thread::hardware_concurrency();
    return n ? n : 1;
}

void RunOnThreads(int count, const std::function<void(int)>& task) {
    std::vector<std::thread> helpers;
    for (int k = 1; k < count; ++k)
        helpers.emplace_back(task, k);
    task(0);
    for (std::thread& helper : helpers)
        helper.join();
}

struct StartedWork {
    std::thread thread;
};

namespace {

// Nice values are per thread on Linux, and a new thread starts with its
// creator's. Lowering one needs no privilege; a failure leaves it as it was.
void LowerThisThreadsPriority() {
    if (ChoiceSwitch("HALVANE_LOADING_PRIORITY", {"low", "normal"}) == 1)
        return;
    const id_t thread = id_t(syscall(SYS_gettid));
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, thread);
    if (errno == 0)
        setpriority(PRIO_PROCESS, thread, std::min(nice + kLoadingNiceSteps, 19));
}

} // namespace

StartedWork* StartWork(std::function<void()> work) {
    StartedWork* started = new StartedWork();
    try {
        started->thread = std::thread([work = std::move(work)] {
            LowerThisThreadsPriority();
            work();
        });
    } catch (const std::system_error&) {
        delete started;
        return nullptr;
    }
    return started;
}

void FinishWork(StartedWork* work) {
    work->thread.join();
    delete work;
}

void ReturnFreeMemory() {
    malloc_trim(0);
}

void ReleaseResourcePages(const void* data, size_t size) {
    // Whole pages inside the bytes only; MADV_PAGEOUT keeps the contents (it
    // never discards what only memory holds), so it is safe on any mapping.
    // Below a megabyte it is not worth a call; above, the system takes some
    // milliseconds over it, on a thread of its own that nothing waits for.
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (uintptr_t(data) + page - 1) & ~(page - 1);
    const uintptr_t end = (uintptr_t(data) + size) & ~(page - 1);
#ifdef MADV_PAGEOUT
    if (end > begin && end - begin >= (1u << 20))
        std::thread([begin, end] {
            madvise(reinterpret_cast<void*>(begin), end - begin, MADV_PAGEOUT);
        }).detach();
#endif
}
