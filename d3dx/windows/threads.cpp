// Threads and processors for the D3DX subset on Windows.
#include <windows.h>

#include <utility>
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

struct StartedWork {
    std::function<void()> work;
    HANDLE thread = nullptr;
};

namespace {

DWORD WINAPI RunStartedWork(LPVOID parameter) {
    static_cast<StartedWork*>(parameter)->work();
    return 0;
}

} // namespace

StartedWork* StartWork(std::function<void()> work) {
    StartedWork* started = new StartedWork();
    started->work = std::move(work);
    started->thread = CreateThread(nullptr, 0, RunStartedWork, started, 0, nullptr);
    if (!started->thread) {
        delete started;
        return nullptr;
    }
    return started;
}

void FinishWork(StartedWork* work) {
    WaitForSingleObject(work->thread, INFINITE);
    CloseHandle(work->thread);
    delete work;
}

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
