// Early reading of large resources; the guide is in resource_prefetch.h.
#include "d3dx/resource_prefetch.h"

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "d3dx/thread_start.h"
#include "platform/switches/switches.h"

namespace {

// Smaller files are read in a few milliseconds: not worth a thread.
constexpr DWORD kPrefetchMinBytes = 256 * 1024;

enum class Kind { Picture, Mesh };

struct PrefetchJob {
    Kind kind = Kind::Picture;
    const void* data = nullptr;
    size_t size = 0;
    StartedWork* work = nullptr; // done once FinishWork returns
    Picture picture;
    D3DXIMAGE_INFO info = {};
    XMesh mesh;
    std::string error;
    bool ok = false;
};

// Set up on first use, from the loading thread, before any reading thread
// runs. Never destroyed: a read still running when the process ends writes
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

struct Found {
    Kind kind;
    const void* data;
    DWORD size;
};

struct EnumContext {
    const void* skip; // the resource being read by the caller right now
    std::vector<Found> found;
};

BOOL CALLBACK CollectLarge(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR parameter) {
    EnumContext* context = reinterpret_cast<EnumContext*>(parameter);
    HRSRC resource = FindResourceA(module, name, type);
    HGLOBAL loaded = resource ? LoadResource(module, resource) : nullptr;
    const unsigned char* bytes =
        loaded ? static_cast<const unsigned char*>(LockResource(loaded)) : nullptr;
    DWORD size = resource ? SizeofResource(module, resource) : 0;
    if (!bytes || bytes == context->skip || size < kPrefetchMinBytes)
        return TRUE;
    if (bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        context->found.push_back({Kind::Picture, bytes, size});
    else if (std::memcmp(bytes, "xof ", 4) == 0)
        context->found.push_back({Kind::Mesh, bytes, size});
    return TRUE;
}

void Read(PrefetchJob* job) {
    if (job->kind == Kind::Picture)
        job->ok = DecodePictureFile(job->data, job->size, &job->picture, &job->info, &job->error);
    else
        job->ok = ReadXFile(job->data, job->size, &job->mesh, &job->error);
}

// The job of that kind for `data` and `size`, no longer listed, once it has
// run; null when there is none.
std::unique_ptr<PrefetchJob> TakeJob(Kind kind, const void* data, size_t size) {
    std::unique_ptr<PrefetchJob> job;
    EnterCriticalSection(&JobsLock());
    std::vector<PrefetchJob*>& jobs = Jobs();
    for (auto it = jobs.begin(); it != jobs.end(); ++it) {
        if ((*it)->kind == kind && (*it)->data == data && (*it)->size == size) {
            job.reset(*it);
            jobs.erase(it);
            break;
        }
    }
    LeaveCriticalSection(&JobsLock());
    if (job)
        FinishWork(job->work);
    return job;
}

} // namespace

void StartResourcePrefetch(HMODULE module, const void* loading) {
    EnterCriticalSection(&JobsLock());
    bool first = !started;
    started = true;
    LeaveCriticalSection(&JobsLock());
    if (!first || ChoiceSwitch("HALVANE_RESOURCE_PREFETCH", {"on", "off"}) == 1)
        return;

    EnumContext context{loading, {}};
    EnumResourceNamesA(module, RT_RCDATA, CollectLarge, reinterpret_cast<LONG_PTR>(&context));

    EnterCriticalSection(&JobsLock());
    for (const Found& found : context.found) {
        PrefetchJob* job = new PrefetchJob();
        job->kind = found.kind;
        job->data = found.data;
        job->size = found.size;
        job->work = StartWork([job] { Read(job); });
        if (job->work)
            Jobs().push_back(job);
        else
            delete job; // read when asked for, as without the prefetch
    }
    LeaveCriticalSection(&JobsLock());
}

bool TakePrefetchedPicture(const void* data, size_t size, Picture* picture, D3DXIMAGE_INFO* info,
                           std::string* error, bool* ok) {
    std::unique_ptr<PrefetchJob> job = TakeJob(Kind::Picture, data, size);
    if (!job)
        return false;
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

bool TakePrefetchedMesh(const void* data, size_t size, XMesh* mesh, std::string* error, bool* ok) {
    std::unique_ptr<PrefetchJob> job = TakeJob(Kind::Mesh, data, size);
    if (!job)
        return false;
    *ok = job->ok;
    if (job->ok)
        *mesh = std::move(job->mesh);
    else if (error)
        *error = job->error;
    return true;
}
