// Early decoding of large JPEG resources; the guide is in jpeg_prefetch.h.
#include "d3dx/windows/jpeg_prefetch.h"

#include <windows.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Smaller pictures decode in a few milliseconds: not worth a thread.
constexpr DWORD kPrefetchMinBytes = 256 * 1024;

// One early decode, shared by the loading thread and a decode thread. The decode thread writes
// picture, error and ok; the taker reads them only after done is set, so these fields need no
// lock. The source bytes are borrowed and must outlive the decode.
struct PrefetchJob {
    const void* data = nullptr;
    size_t size = 0;
    HANDLE done = nullptr; // set when the decode has finished
    Picture picture;
    std::string error;
    bool ok = false;
};

// Set up on first use, from the loading thread, before any decode thread runs.
CRITICAL_SECTION& JobsLock() {
    static CRITICAL_SECTION lock;
    // The comma expression runs the initialisation once, as part of setting up the static.
    static const bool ready = (InitializeCriticalSection(&lock), true);
    (void)ready;
    return lock;
}
std::vector<std::unique_ptr<PrefetchJob>> jobs; // under JobsLock()
bool started = false;                           // only the first caller starts

DWORD WINAPI DecodeJob(LPVOID parameter) {
    PrefetchJob* job = static_cast<PrefetchJob*>(parameter);
    job->ok = DecodeJpegWithWic(job->data, job->size, &job->picture, &job->error);
    // This must be the last use of job: once the event is set, the taker may close the handle and
    // free the job.
    SetEvent(job->done);
    return 0;
}

bool PrefetchTurnedOff() {
    char value[8] = {};
    DWORD length = GetEnvironmentVariableA("HALVANE_JPEG_PREFETCH", value, sizeof value);
    // An unset variable gives 0, and a value too long for the buffer gives the size it needs, at
    // least 9 here, so neither is compared. Case is ignored, so OFF works too.
    return length > 0 && length < sizeof value && lstrcmpiA(value, "off") == 0;
}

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
    // Raw data resources can hold anything, so the first three bytes are checked for a JPEG start.
    // The size test comes before them and guarantees that they exist.
    if (bytes && bytes != context->skip && size >= kPrefetchMinBytes && bytes[0] == 0xFF &&
        bytes[1] == 0xD8 && bytes[2] == 0xFF)
        context->found.emplace_back(bytes, size);
    // TRUE keeps the enumeration going, whether or not this resource was taken.
    return TRUE;
}

} // namespace

void StartJpegPrefetch(const void* data) {
    // Testing and setting the flag under one lock lets a single caller through. The flag stays set
    // even if the search then finds nothing, so it is not repeated.
    EnterCriticalSection(&JobsLock());
    bool first = !started;
    started = true;
    LeaveCriticalSection(&JobsLock());
    if (!first || PrefetchTurnedOff())
        return;

    // The flags make the call read data as an address inside a module, not as a name, and leave
    // the module's reference count alone, so there is nothing to free.
    HMODULE module = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCSTR>(data), &module))
        return; // not a resource: nothing to look for
    EnumContext context{data, {}};
    EnumResourceNamesA(module, MAKEINTRESOURCEA(10) /* RT_RCDATA */, CollectJpeg,
                       reinterpret_cast<LONG_PTR>(&context));

    EnterCriticalSection(&JobsLock());
    for (const auto& [bytes, size] : context.found) {
        auto job = std::make_unique<PrefetchJob>();
        job->data = bytes;
        job->size = size;
        // The manual-reset event starts unset and stays set once signalled, so a decode that ends
        // before anyone waits is not missed.
        job->done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        HANDLE thread =
            job->done ? CreateThread(nullptr, 0, DecodeJob, job.get(), 0, nullptr) : nullptr;
        if (!thread) {
            if (job->done)
                CloseHandle(job->done);
            continue; // decoded when asked for, as without the prefetch
        }
        // Closing the handle does not stop the thread; its end is announced through done.
        CloseHandle(thread);
        // Moving the pointer leaves the job at the same address, which the running thread already
        // holds.
        jobs.push_back(std::move(job));
    }
    LeaveCriticalSection(&JobsLock());
}

bool TakePrefetchedJpeg(const void* data, size_t size, Picture* out, std::string* error, bool* ok) {
    std::unique_ptr<PrefetchJob> job;
    EnterCriticalSection(&JobsLock());
    for (auto it = jobs.begin(); it != jobs.end(); ++it) {
        // Matching is by address and size, not by content, so a copy of the same picture is not
        // found.
        if ((*it)->data == data && (*it)->size == size) {
            // Taking the job out under the lock hands it to one caller only; a later request for
            // the same picture finds none and decodes it anew.
            job = std::move(*it);
            jobs.erase(it);
            break;
        }
    }
    LeaveCriticalSection(&JobsLock());
    if (!job)
        return false;
    // The wait happens outside the lock, so a long decode does not block other users of the list.
    WaitForSingleObject(job->done, INFINITE);
    CloseHandle(job->done);
    *ok = job->ok;
    if (job->ok)
        *out = std::move(job->picture);
    else if (error)
        *error = job->error;
    return true;
}
