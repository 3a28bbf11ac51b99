// Early decoding of large JPEG resources; the guide is in jpeg_prefetch.h.
#include "d3dx/jpeg_prefetch.h"

#include <memory>
#include <utility>
#include <vector>

#include "d3dx/thread_start.h"
#include "platform/switches/switches.h"

namespace {

// Smaller pictures decode in a few milliseconds: not worth a thread.
constexpr DWORD kPrefetchMinBytes = 256 * 1024;

struct PrefetchJob {
    const void* data = nullptr;
    size_t size = 0;
    StartedWork* work = nullptr; // done once FinishWork returns
    Picture picture;
    D3DXIMAGE_INFO info = {};
    std::string error;
    bool ok = false;
};

// Set up on first use, from the loading thread, before any decode thread
// runs. Never destroyed: a decode still running when the process ends writes
// into its job until the end.
CRITICAL_SECTION& JobsLock() {
    static CRITICAL_SECTION lock;
    static const bool ready = (InitializeCriticalSection(&lock), true);
    (void)ready;
    return lock;
}
std::vector<PrefetchJob*>& Jobs() { // under JobsLock()
    static std::vector<PrefetchJob*>* jobs = new std::vector<PrefetchJob*>();
    return *jobs;
}
bool started = false; // only the first caller starts; under JobsLock()

struct EnumContext {
    const void* skip; // the picture being decoded by the caller right now
    std::vector<std::pair<const void*, DWORD>> found;
};

BOOL CALLBACK CollectJpeg(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR parameter) {
    EnumContext* context = reinterpret_cast<EnumContext*>(parameter);
    HRSRC resource = FindResourceA(module, name, type);
    HGLOBAL loaded = resource ? LoadResource(module, resource) : nullptr;
    const unsigned char* bytes =
        loaded ? static_cast<const unsigned char*>(LockResource(loaded)) : nullptr;
    DWORD size = resource ? SizeofResource(module, resource) : 0;
    if (bytes && bytes != context->skip && size >= kPrefetchMinBytes && bytes[0] == 0xFF &&
        bytes[1] == 0xD8 && bytes[2] == 0xFF)
        context->found.emplace_back(bytes, size);
    return TRUE;
}

} // namespace

void StartJpegPrefetch(HMODULE module, const void* loading) {
    EnterCriticalSection(&JobsLock());
    bool first = !started;
    started = true;
    LeaveCriticalSection(&JobsLock());
    if (!first || ChoiceSwitch("HALVANE_JPEG_PREFETCH", {"on", "off"}) == 1)
        return;

    EnumContext context{loading, {}};
    EnumResourceNamesA(module, RT_RCDATA, CollectJpeg, reinterpret_cast<LONG_PTR>(&context));

    EnterCriticalSection(&JobsLock());
    for (const auto& [bytes, size] : context.found) {
        PrefetchJob* job = new PrefetchJob();
        job->data = bytes;
        job->size = size;
        job->work = StartWork([job] {
            job->ok =
                DecodePictureFile(job->data, job->size, &job->picture, &job->info, &job->error);
        });
        if (job->work)
            Jobs().push_back(job);
        else
            delete job; // decoded when asked for, as without the prefetch
    }
    LeaveCriticalSection(&JobsLock());
}

bool TakePrefetchedPicture(const void* data, size_t size, Picture* picture, D3DXIMAGE_INFO* info,
                           std::string* error, bool* ok) {
    std::unique_ptr<PrefetchJob> job;
    EnterCriticalSection(&JobsLock());
    std::vector<PrefetchJob*>& jobs = Jobs();
    for (auto it = jobs.begin(); it != jobs.end(); ++it) {
        if ((*it)->data == data && (*it)->size == size) {
            job.reset(*it);
            jobs.erase(it);
            break;
        }
    }
    LeaveCriticalSection(&JobsLock());
    if (!job)
        return false;
    FinishWork(job->work);
    *ok = job->ok;
    if (job->ok) {
        *picture = std::move(job->picture);
        if (info)
            *info = job->info;
    } else if (error) {
        *error = job->error;
    }
    return true;
}
