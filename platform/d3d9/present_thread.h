// The presenting thread: on a GL that rasterises in software, Present hands
// the finished frame to a thread of the layer and returns, as a hardware
// device's Present returns once the frame is queued.
//
// Why: a CPU rasteriser draws the frame on its own threads while the
// program's thread goes on submitting; the copy to the window, though, needs
// the finished picture, so a Present that copied would wait for all of it.
// With the copy on this thread, the rasteriser finishes the frame while the
// program sleeps or prepares the next one.
//
// How: the device draws into one of two colour buffers. Present sets a
// fence after the frame's drawing and hands that buffer to this thread,
// whose context shares it; the device draws the next frame into the other.
// The thread waits for the fence and reads the buffer into a shared-memory
// image that it puts on the window (window_image.h). Where that image cannot
// be had (another visual, no shared memory, a window of another size than
// the buffer), it copies the buffer into the window's GL buffer, scaled when
// the sizes differ, and swaps. This is the discard swap effect: after Present the back buffer
// holds an older frame. A multisampled back buffer stays one buffer: Present
// resolves it into one of two single-sampled buffers and hands that over.
// Other swap effects keep the copy inside Present.
//
// Who waits for it:
//   - EndScene waits until the previous frame is on the window before it
//     hands the new frame's drawing to the GL. Mesa's CPU rasteriser works
//     through the queued work of all contexts in order, and the waits inside
//     the thread's swap wait for the last work queued by any context: a
//     frame queued before the copy was done held the copy back by a whole
//     frame, and the window then showed two frames 1-2 ms apart after a gap
//     of two. The device's next frame is still prepared while the previous
//     one is drawn; it is only queued behind the copy.
//   - Present waits until the previous frame is on the window before it
//     hands over the next: at most one frame is in flight, and the buffer
//     the device draws in next is free.
//   - Reset and releasing the device wait until the frame in flight is on
//     the window before the buffers go away.
//   - Reading the back buffer (GetRenderTargetData) needs no wait: it runs
//     in the device's context, after the drawing it reads.
//
// Turning it off for a test: HALVANE_D3D9_PRESENT_THREAD=0 (Present then
// copies to the window and swaps itself, as on an accelerated GL);
// HALVANE_D3D9_PRESENT_PUT=0 keeps the thread but has it copy through the GL.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/d3d9/gl_api.h"
#include "platform/d3d9/window_image.h"

namespace d3d9gl {

class PresentThread {
public:
    PresentThread() = default;
    ~PresentThread() { Stop(); }
    PresentThread(const PresentThread&) = delete;
    PresentThread& operator=(const PresentThread&) = delete;

    // True when HALVANE_D3D9_PRESENT_THREAD does not turn the thread off.
    static bool Enabled();

    // Starts the thread with a context of `config` that shares objects with
    // `share`, presenting into `window`. While frames go through the window
    // image, the context is current on `parking` (parking_window.h) when one
    // is given. False (and no thread) when the context cannot be made.
    bool Start(Display* display, GLXFBConfig config, GLXContext share, GLXDrawable window,
               GLXDrawable parking);
    bool Running() const { return worker.joinable(); }
    // Whether frames are put on the window through the shared-memory image.
    bool PutsImages() const { return Running() && image.IsOpen(); }

    // Hands over the colour renderbuffer `picture` (width x height): once
    // `fence` has signalled, it is copied to the window's windowWidth x
    // windowHeight (scaled when the sizes differ) and swapped. The fence is
    // deleted here.
    void Submit(GLuint picture, GLint width, GLint height, GLint windowWidth, GLint windowHeight,
                GLsync fence);
    // Returns once every frame handed over is on the window.
    void Wait();
    // Waits, then ends the thread and deletes its context.
    void Stop();

private:
    struct Frame {
        GLuint picture = 0;
        GLint width = 0, height = 0, windowWidth = 0, windowHeight = 0;
        GLsync fence = nullptr;
    };
    void Run();
    void Show(const Frame& frame);
    // Reads the picture into the window image and puts it on the window;
    // false when the image cannot take it.
    bool PutOnWindow(const Frame& frame);

    Display* display = nullptr;
    GLXDrawable window = 0;
    GLXDrawable parking = 0; // current while frames go through the image; 0: always the window
    GLXDrawable current = 0; // the drawable the thread's context is current on
    GLXContext context = nullptr;
    GLuint readFramebuffer = 0;
    WindowImage image;
    bool packInvert = false; // GL_MESA_pack_invert: read rows top first

    std::thread worker;
    std::mutex mutex;
    std::condition_variable changed;
    Frame pending;
    bool hasFrame = false, busy = false, stopping = false;
};

} // namespace d3d9gl
