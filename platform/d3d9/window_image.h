// A window's picture written by the CPU and put on the window through a
// shared-memory image (MIT-SHM): how the presenting thread shows a frame on a
// GL that rasterises in software (see present_thread.h).
//
// Why: on such a GL, copying the back buffer into the window's own GL buffer
// and swapping is a textured draw of every pixel on the rasteriser's threads
// plus the swap's own copy (at 1920 x 1080 on two cores about 8 CPU-ms a
// frame). Reading the picture into this image is one pass over it on the
// presenting thread (about 1.5 ms), and the X server copies it from shared
// memory as it does for the GL's own swap.
//
// How: Open checks that the window's visual takes 32-bit pixels in the byte
// order of GL_BGRA and that the server shares memory, and attaches one
// segment of the screen's size, so that later sizes (a host's window that
// changes size) need no new segment. Pixels gives an image of the asked size
// over that segment; Put puts it on the window and returns once the server
// has taken it, so that the memory may be written again.
//
// Who waits for it: only the presenting thread, in Put. Turning it off for a
// test: HALVANE_D3D9_PRESENT_PUT=0 (the thread then copies through the GL and
// swaps).
#pragma once

#include <cstdint>

#include "platform/d3d9/gl_api.h"

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

namespace d3d9gl {

class WindowImage {
public:
    WindowImage() = default;
    ~WindowImage() { Close(); }
    WindowImage(const WindowImage&) = delete;
    WindowImage& operator=(const WindowImage&) = delete;

    // True when HALVANE_D3D9_PRESENT_PUT does not turn the image off.
    static bool Enabled();

    // Readies the image for `window`; false (and no image) when the window's
    // visual or the server does not allow it.
    bool Open(Display* display, Window window);
    // Detaches and frees the segment.
    void Close();
    bool IsOpen() const { return segment.shmaddr != nullptr; }

    // Memory for a width x height picture, top row first, rows Pitch() bytes
    // apart, 4 bytes a pixel in GL_BGRA order; null when it does not fit.
    uint8_t* Pixels(int width, int height);
    int Pitch() const { return image ? image->bytes_per_line : 0; }
    // Puts the picture last given by Pixels on the window; returns once the
    // server has it.
    void Put();

private:
    Display* display = nullptr;
    Window window = 0;
    Visual* visual = nullptr;
    int depth = 0;
    GC gc = nullptr;
    XShmSegmentInfo segment = {};
    size_t segmentBytes = 0;
    XImage* image = nullptr; // over the segment, at the size last asked for
};

} // namespace d3d9gl
