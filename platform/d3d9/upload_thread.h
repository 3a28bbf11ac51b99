// The uploading thread: on a GL that rasterises in software, a managed
// texture goes into the GL on a thread of the layer while the program goes on
// loading, instead of at the first draw that uses it.
//
// Why: a CPU GL copies every texel into its own memory when a texture is
// uploaded, tens of milliseconds for a 4096 x 2048 chain, on the thread that
// calls it. At the first draw that is the program's thread, right when the
// first picture is due; here it runs beside the program's later loading work
// and its wait before the first frame.
//
// How: when the last level of a managed texture is unlocked before the
// texture was ever used, the device hands the making of the GL texture and
// its storage (which the GL clears as it takes it) and the filling of its
// levels (waiting for their DXT decoding where they are decoded) to this
// thread, whose context shares the device's objects. The
// thread makes its context when work arrives and lets it go when the queue is
// empty, so that it holds no GL memory while the program runs. It runs below
// the program's priority (texture_memory.h): the loading screen's frames and
// the program's own loading go first.
//
// Who waits for it:
//   - Every call that reads or changes such a texture (its first draw,
//     LockRect, eviction, UpdateTexture, releasing it) waits first for that
//     texture's upload, and only then does what it would have done; so every
//     call sees the texture as written. The texture memory it counts is
//     counted at the first use, as before; the layer's copies of levels the
//     GL gives back exactly go as soon as the GL has them (texture_memory.h),
//     so that they are not held beside the GL's while loading goes on.
//   - Releasing the device waits for all of it.
//
// Turning it off for a test: HALVANE_D3D9_UPLOAD_THREAD=0 (uploads then
// happen at the first draw, on the program's thread), or
// HALVANE_D3D9_TEXTURE_THREADS=1.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/d3d9/gl_api.h"

namespace d3d9gl {

class UploadThread {
public:
    UploadThread() = default;
    ~UploadThread() { Stop(); }
    UploadThread(const UploadThread&) = delete;
    UploadThread& operator=(const UploadThread&) = delete;

    // True when neither HALVANE_D3D9_UPLOAD_THREAD=0 nor a single texture
    // thread turns it off.
    static bool Enabled();

    // Where the thread's contexts come from: `config`, sharing objects with
    // `share`, current on `drawable`.
    void Configure(Display* display, GLXFBConfig config, GLXContext share, GLXDrawable drawable);
    bool Configured() const { return display != nullptr; }

    // Queues `work`, run on the thread with its context current and followed
    // by glFinish; returns the ticket to wait for, or 0 when there is no
    // thread. Work may still be dropped unrun (the thread could not make its
    // context): the caller tells by what the work records, and then does it
    // itself.
    uint64_t Queue(std::function<void()> work);
    // Waits until the work of `ticket` is done.
    void Wait(uint64_t ticket);
    // Waits for all work and ends the thread.
    void Stop();

private:
    void Run();

    Display* display = nullptr;
    GLXFBConfig config = nullptr;
    GLXContext share = nullptr;
    GLXDrawable drawable = 0;

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::function<void()>> queue; // under mutex
    uint64_t queued = 0, done = 0;           // tickets, under mutex
    bool running = false;                    // the thread takes work, under mutex
    bool failed = false;                     // it could not make its context
    std::thread worker;
};

} // namespace d3d9gl
