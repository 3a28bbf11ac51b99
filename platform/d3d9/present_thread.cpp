// The presenting thread (see present_thread.h).
#include "platform/d3d9/present_thread.h"

#include <cstdlib>
#include <cstring>

#include "platform/d3d9/log.h"
#include "platform/switches/switches.h"

namespace d3d9gl {

bool PresentThread::Enabled() {
    return ChoiceSwitch("HALVANE_D3D9_PRESENT_THREAD", {"0", "1"}) != 0;
}

bool PresentThread::Start(Display* d, GLXFBConfig config, GLXContext share, GLXDrawable w,
                          GLXDrawable p) {
    display = d;
    window = w;
    context = glXCreateNewContext(display, config, GLX_RGBA_TYPE, share, True);
    if (!context)
        return false;
    if (WindowImage::Enabled())
        image.Open(display, window);
    parking = image.IsOpen() ? p : 0;
    current = parking ? parking : window;
    stopping = false;
    worker = std::thread([this] { Run(); });
    return true;
}

void PresentThread::Submit(GLuint picture, GLint width, GLint height, GLint windowWidth,
                           GLint windowHeight, GLsync fence) {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return !hasFrame && !busy; });
    pending = {picture, width, height, windowWidth, windowHeight, fence};
    hasFrame = true;
    changed.notify_all();
}

void PresentThread::Wait() {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return !hasFrame && !busy; });
}

void PresentThread::Stop() {
    if (!worker.joinable())
        return;
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return !hasFrame && !busy; });
        stopping = true;
        changed.notify_all();
    }
    worker.join();
    image.Close();
    glXDestroyContext(display, context);
    context = nullptr;
}

void PresentThread::Run() {
    if (!glXMakeCurrent(display, current, context)) {
        Fail(0, "IDirect3DDevice9::Present", "the presenting thread cannot use its context");
        // Frames handed over are then dropped, so that nobody waits forever.
    } else {
        glGenFramebuffers(1, &readFramebuffer);
        const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        packInvert = extensions && std::strstr(extensions, "GL_MESA_pack_invert");
    }
    const bool usable = readFramebuffer != 0;
    for (;;) {
        Frame frame;
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [this] { return hasFrame || stopping; });
            if (!hasFrame)
                break;
            frame = pending;
            hasFrame = false;
            busy = true;
        }
        if (usable)
            Show(frame);
        else
            glDeleteSync(frame.fence);
        std::lock_guard<std::mutex> lock(mutex);
        busy = false;
        changed.notify_all();
    }
    if (usable) {
        glDeleteFramebuffers(1, &readFramebuffer);
        readFramebuffer = 0;
        glXMakeCurrent(display, None, nullptr);
    }
}

void PresentThread::Show(const Frame& frame) {
    // The fence stands after the frame's drawing in the device's context.
    const GLuint64 kSecond = 1000000000;
    while (glClientWaitSync(frame.fence, 0, kSecond) == GL_TIMEOUT_EXPIRED) {
    }
    glDeleteSync(frame.fence);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer);
    // Attached anew for every frame: the device alternates two buffers.
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                              frame.picture);
    if (PutOnWindow(frame)) {
        glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
        // Back off the window: once no context is current on it, the GL
        // frees the window's buffer.
        if (parking && current != parking && glXMakeCurrent(display, parking, context))
            current = parking;
        return;
    }
    // The window's own buffer takes this frame (it is made now if need be).
    if (current != window && glXMakeCurrent(display, window, context))
        current = window;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    const bool sameSize = frame.width == frame.windowWidth && frame.height == frame.windowHeight;
    // The picture is stored as the window shows it, bottom row first (as
    // Device::CopyToWindow copies it).
    glBlitFramebuffer(0, 0, frame.width, frame.height, 0, 0, frame.windowWidth, frame.windowHeight,
                      GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
    glXSwapBuffers(display, window);
    // The buffer is free again only once the copy has read it.
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
    glFinish();
}

bool PresentThread::PutOnWindow(const Frame& frame) {
    if (!packInvert || frame.width != frame.windowWidth || frame.height != frame.windowHeight)
        return false;
    uint8_t* pixels = image.Pixels(frame.width, frame.height);
    if (!pixels)
        return false;
    // The picture is stored as the window shows it, bottom row first; the
    // image wants the top row first.
    glPixelStorei(GL_PACK_INVERT_MESA, GL_TRUE);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, image.Pitch() / 4);
    // Returns once the pixels are read: the buffer is free again after it.
    glReadPixels(0, 0, frame.width, frame.height, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_PACK_INVERT_MESA, GL_FALSE);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    image.Put();
    return true;
}

} // namespace d3d9gl
