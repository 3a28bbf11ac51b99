// The window contexts are current on when they draw into no window (see parking_window.h).
#include "platform/d3d9/parking_window.h"

namespace d3d9gl {

bool ParkingWindow::Create(Display* d, GLXFBConfig config) {
    Destroy();
    XVisualInfo* visual = glXGetVisualFromFBConfig(d, config);
    if (!visual)
        return false;
    display = d;
    const Window root = RootWindow(display, visual->screen);
    XSetWindowAttributes attributes = {};
    colormap = XCreateColormap(display, root, visual->visual, AllocNone);
    attributes.colormap = colormap;
    window = XCreateWindow(display, root, 0, 0, 1, 1, 0, visual->depth, InputOutput, visual->visual,
                           CWColormap, &attributes);
    XFree(visual);
    return window != 0;
}

void ParkingWindow::Destroy() {
    if (window)
        XDestroyWindow(display, window);
    if (colormap)
        XFreeColormap(display, colormap);
    window = 0;
    colormap = 0;
}

} // namespace d3d9gl
