// The shared-memory window image (see window_image.h).
#include "platform/d3d9/window_image.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>
#include <cstring>

namespace d3d9gl {

namespace {

int attachError = 0;
int RecordAttachError(Display*, XErrorEvent* event) {
    attachError = event->error_code;
    return 0;
}

} // namespace

bool WindowImage::Enabled() {
    const char* setting = std::getenv("HALVANE_D3D9_PRESENT_PUT");
    return !setting || std::strcmp(setting, "0") != 0;
}

bool WindowImage::Open(Display* d, Window w) {
    Close();
    XWindowAttributes attributes = {};
    if (!XShmQueryExtension(d) || !XGetWindowAttributes(d, w, &attributes))
        return false;
    // 0x00RRGGBB pixels stored least significant byte first are B, G, R, X in
    // memory: what GL_BGRA reads.
    const Visual* v = attributes.visual;
    if (v->c_class != TrueColor || v->red_mask != 0xFF0000 || v->green_mask != 0xFF00 ||
        v->blue_mask != 0xFF || (attributes.depth != 24 && attributes.depth != 32) ||
        ImageByteOrder(d) != LSBFirst)
        return false;
    display = d;
    window = w;
    visual = attributes.visual;
    depth = attributes.depth;

    // One segment for the largest window the screen shows.
    const Screen* screen = attributes.screen;
    segmentBytes = size_t(WidthOfScreen(screen)) * size_t(HeightOfScreen(screen)) * 4;
    segment.shmid = shmget(IPC_PRIVATE, segmentBytes, IPC_CREAT | 0600);
    if (segment.shmid < 0)
        return false;
    void* address = shmat(segment.shmid, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        shmctl(segment.shmid, IPC_RMID, nullptr);
        return false;
    }
    segment.shmaddr = static_cast<char*>(address);
    segment.readOnly = True;
    // A server on another machine offers the extension but cannot attach.
    XSync(display, False);
    attachError = 0;
    auto previous = XSetErrorHandler(RecordAttachError);
    const Bool attached = XShmAttach(display, &segment);
    XSync(display, False);
    XSetErrorHandler(previous);
    // Marked for removal now: it goes once both sides have detached.
    shmctl(segment.shmid, IPC_RMID, nullptr);
    if (!attached || attachError) {
        shmdt(segment.shmaddr);
        segment = {};
        return false;
    }
    gc = XCreateGC(display, window, 0, nullptr);
    return true;
}

void WindowImage::Close() {
    if (image) {
        image->data = nullptr; // the segment is not the image's to free
        XDestroyImage(image);
        image = nullptr;
    }
    if (segment.shmaddr) {
        XShmDetach(display, &segment);
        XSync(display, False);
        shmdt(segment.shmaddr);
        segment = {};
    }
    if (gc) {
        XFreeGC(display, gc);
        gc = nullptr;
    }
}

uint8_t* WindowImage::Pixels(int width, int height) {
    if (!segment.shmaddr || width < 1 || height < 1)
        return nullptr;
    if (!image || image->width != width || image->height != height) {
        if (image) {
            image->data = nullptr;
            XDestroyImage(image);
        }
        image = XShmCreateImage(display, visual, unsigned(depth), ZPixmap, segment.shmaddr,
                                &segment, unsigned(width), unsigned(height));
        if (image && (image->bits_per_pixel != 32 ||
                      size_t(image->bytes_per_line) * size_t(height) > segmentBytes)) {
            image->data = nullptr;
            XDestroyImage(image);
            image = nullptr;
        }
    }
    return image ? reinterpret_cast<uint8_t*>(image->data) : nullptr;
}

void WindowImage::Put() {
    if (!image)
        return;
    XShmPutImage(display, window, gc, image, 0, 0, 0, 0, unsigned(image->width),
                 unsigned(image->height), False);
    // The server has copied the picture once it has answered.
    XSync(display, False);
}

} // namespace d3d9gl
