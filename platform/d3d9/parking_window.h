// A window of 1 x 1 pixel, never shown, for GL contexts that draw nothing
// into their window's own GL buffers.
//
// Why: Mesa's software GL gives a window that a context is made current on a
// back buffer of the window's size (7.9 MiB at 1920 x 1080), held as long as
// any context is current on it. While the presenting thread puts frames on
// the window through the shared-memory image (window_image.h), no context
// draws into that buffer: the device draws into framebuffers of its own and
// the thread reads them. The device's and the threads' contexts are then made
// current on this window instead, and the program's window gets no GL buffer.
//
// Who moves to the program's window: a context that copies a frame into it
// after all (the presenting thread when the image cannot take a frame, the
// device's own copy for swap effects other than discard) makes itself current
// on it first; the GL makes the window's buffer then.
//
// Turning it off for a test: HALVANE_D3D9_PRESENT_PUT=0 (no image, so every
// context is current on the program's window, as without the presenting
// thread).
#pragma once

#include "platform/d3d9/gl_api.h"

namespace d3d9gl {

class ParkingWindow {
public:
    ParkingWindow() = default;
    ~ParkingWindow() { Destroy(); }
    ParkingWindow(const ParkingWindow&) = delete;
    ParkingWindow& operator=(const ParkingWindow&) = delete;

    // Makes the window in `config`'s visual; false (and none) when it cannot be had.
    bool Create(Display* display, GLXFBConfig config);
    // Destroys it; no context may be current on it any more.
    void Destroy();
    // The window, or 0.
    Window Get() const { return window; }

private:
    Display* display = nullptr;
    Window window = 0;
    Colormap colormap = 0;
};

} // namespace d3d9gl
