// A hidden cursor really hides: with the display counter below 0 the X
// server shows an empty cursor over the saver window (read back with XFixes).
#include "shell/saver.h"
#include "tests/shell/device_doubles.h"

// GoogleTest first: X11 defines macros (None, Bool) that clash with its names.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <memory>

namespace {

// Whether the cursor the server shows now has any visible pixel.
bool CursorVisible(Display* display) {
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (!image)
        return true;
    bool visible = false;
    for (int i = 0; i < image->width * image->height; ++i)
        if (image->pixels[i] >> 24)
            visible = true;
    XFree(image);
    return visible;
}

void Pump() {
    MSG message;
    for (int i = 0; i < 20; ++i) {
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
        Sleep(10);
    }
}

TEST(Cursor, HiddenOverTheSaverWindowAndBackAfterShutdown) {
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    int eventBase = 0, errorBase = 0;
    ASSERT_TRUE(XFixesQueryExtension(display, &eventBase, &errorBase));

    auto saver = std::make_unique<RSaver>();
    saver->mode = RunMode::Saver;
    saver->displayCount = 1;
    saver->displays[0].monitor = reinterpret_cast<HMONITOR>(1);
    ASSERT_TRUE(saver->CreateSaverWindows());
    XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, 300, 200);
    XSync(display, False);
    Pump();
    XSync(display, False);
    EXPECT_FALSE(CursorVisible(display));

    saver->Shutdown(); // shows the cursor again and takes the window away
    Pump();
    XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, 310, 210);
    XSync(display, False);
    EXPECT_TRUE(CursorVisible(display)) << "the root window's cursor shows again";
    XCloseDisplay(display);
}

} // namespace
