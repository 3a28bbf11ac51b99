// Threads and processors for the D3DX subset on Windows.
#include <windows.h>

#include <vector>

#include "d3dx/parallel.h"
#include "d3dx/thread_start.h"

namespace {

struct Job {
    const std::function<void(int)>* task;
    int index;
};

DWORD WINAPI RunJob(LPVOID parameter) {
    const Job* job = static_cast<const Job*>(parameter);
    (*job->task)(job->index);
    return 0;
}

} // namespace

unsigned ProcessorsOfProcess() {
    DWORD_PTR process = 0, system = 0;
    unsigned n = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system))
        for (; process; process &= process - 1)
            ++n;
    return n ? n : 1;
}

void RunOnThreads(int count, const std::function<void(int)>& task) {
    std::vector<Job> jobs(static_cast<size_t>(count));
    std::vector<HANDLE> threads;
    for (int k = 1; k < count; ++k) {
        jobs[size_t(k)] = {&task, k};
        HANDLE thread = CreateThread(nullptr, 0, RunJob, &jobs[size_t(k)], 0, nullptr);
        if (thread)
            threads.push_back(thread);
        else
            task(k); // no thread to be had: do the band here
    }
    task(0);
    for (HANDLE thread : threads) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
}

// The system heap hands large blocks back as they are freed.
void ReturnFreeMemory() {}

// Resource pages are the module's image; the system trims them as it needs.
void ReleaseResourcePages(const void*, size_t) {}
