// The uploading thread (see upload_thread.h).
#include "platform/d3d9/upload_thread.h"

#include "platform/d3d9/log.h"
#include "platform/d3d9/texture_memory.h"
#include "platform/switches/switches.h"

namespace d3d9gl {

bool UploadThread::Enabled() {
    return ChoiceSwitch("HALVANE_D3D9_UPLOAD_THREAD", {"0", "1"}) != 0 && TextureThreads() > 1;
}

void UploadThread::Configure(Display* d, GLXFBConfig c, GLXContext s, GLXDrawable w) {
    display = d;
    config = c;
    share = s;
    drawable = w;
}

uint64_t UploadThread::Queue(std::function<void()> work) {
    std::unique_lock<std::mutex> lock(mutex);
    if (!display || failed)
        return 0;
    if (!running) {
        // The last thread has emptied its queue and is ending (or has ended).
        lock.unlock();
        if (worker.joinable())
            worker.join();
        lock.lock();
        running = true;
        worker = std::thread([this] { Run(); });
    }
    queue.push_back(std::move(work));
    changed.notify_all();
    return ++queued;
}

void UploadThread::Wait(uint64_t ticket) {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return done >= ticket; });
}

void UploadThread::Stop() {
    uint64_t last;
    {
        std::lock_guard<std::mutex> lock(mutex);
        last = queued;
    }
    Wait(last);
    if (worker.joinable())
        worker.join();
}

void UploadThread::Run() {
    LowerLoadingPriority();
    GLXContext context = glXCreateNewContext(display, config, GLX_RGBA_TYPE, share, True);
    const bool usable = context && glXMakeCurrent(display, drawable, context);
    if (!usable)
        Fail(0, "IDirect3DTexture9::UnlockRect",
             "the uploading thread cannot make its GL context; textures go in at their first use");
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock<std::mutex> lock(mutex);
            if (!usable)
                failed = true;
            if (queue.empty() || failed) {
                // Work queued before the failure was seen is done where it is waited for.
                done = queued;
                running = false;
                changed.notify_all();
                break;
            }
            work = std::move(queue.front());
            queue.pop_front();
        }
        work();
        glFinish(); // the texels are in place before the device's context reads them
        std::lock_guard<std::mutex> lock(mutex);
        ++done;
        changed.notify_all();
    }
    if (usable)
        glXMakeCurrent(display, None, nullptr);
    if (context)
        glXDestroyContext(display, context);
}

} // namespace d3d9gl
