// GetAsyncKeyState and GetCursorPos of the layer on a real display: they see
// keys another window has grabbed, from any thread, and the pointer where the
// server has it.
#include <windows.h>

// GoogleTest first: X11 defines macros (None, Bool) that clash with its names.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <X11/keysym.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

namespace {

class AsyncInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY") || !(display = XOpenDisplay(nullptr)))
            GTEST_SKIP() << "no X display";
        // A window of another connection takes the keyboard, as the saver's does.
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 200, 200, 0, 0, 0);
        XMapRaised(display, window);
        XSync(display, False);
        for (int i = 0; i < 100 && XGrabKeyboard(display, window, True, GrabModeAsync,
                                                 GrabModeAsync, CurrentTime) != GrabSuccess;
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        XSync(display, False);
    }
    void TearDown() override {
        if (!display)
            return;
        XUngrabKeyboard(display, CurrentTime);
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }
    void Key(KeySym symbol, bool down) {
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, symbol), down, CurrentTime);
        XSync(display, False);
    }
    // Taps the key until the state read on another thread shows it pressed:
    // recording starts with the first call, so the first taps may come before.
    SHORT TapUntilSeen(KeySym symbol, int virtualKey) {
        SHORT state = 0;
        for (int i = 0; i < 200 && !(state & 1); ++i) {
            Key(symbol, true);
            Key(symbol, false);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            state = std::async(std::launch::async, [virtualKey] {
                        return GetAsyncKeyState(virtualKey);
                    }).get();
        }
        return state;
    }

    Display* display = nullptr;
    Window window = 0;
};

TEST_F(AsyncInputTest, GrabbedKeysAreSeenOnAnyThread) {
    SHORT tapped = TapUntilSeen(XK_x, 'X');
    EXPECT_EQ(tapped & 0xFFFF, 0x0001) << "a tap: pressed since the last call, up now";
    EXPECT_EQ(GetAsyncKeyState('X'), 0) << "the press is reported once";

    Key(XK_Shift_L, true);
    for (int i = 0; i < 100 && !(GetAsyncKeyState(VK_SHIFT) & 0x8000); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(GetAsyncKeyState(VK_SHIFT) & 0xFFFF, 0x8000) << "held: down, no new press";
    Key(XK_Shift_L, false);
    for (int i = 0; i < 100 && (GetAsyncKeyState(VK_SHIFT) & 0x8000); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(GetAsyncKeyState(VK_SHIFT), 0);
    EXPECT_EQ(GetAsyncKeyState(0), 0);
    EXPECT_EQ(GetAsyncKeyState(0x100), 0);
}

TEST_F(AsyncInputTest, CursorIsWhereTheServerHasIt) {
    for (POINT target : {POINT{123, 45}, POINT{0, 0}, POINT{700, 500}}) {
        XTestFakeMotionEvent(display, DefaultScreen(display), target.x, target.y, CurrentTime);
        XSync(display, False);
        POINT seen = {-1, -1};
        ASSERT_TRUE(std::async(std::launch::async, [&seen] { return GetCursorPos(&seen); }).get());
        EXPECT_EQ(seen.x, target.x);
        EXPECT_EQ(seen.y, target.y);
    }
    EXPECT_FALSE(GetCursorPos(nullptr));
}

} // namespace
