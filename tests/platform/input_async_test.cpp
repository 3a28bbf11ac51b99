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
#include <dirent.h>
#include <future>
#include <sys/stat.h>
#include <thread>

#include "platform/win32/key_record.h"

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

// Sockets the process holds open: the record's two X connections among them
// while it runs.
int OpenSockets() {
    int sockets = 0;
    if (DIR* fds = opendir("/proc/self/fd")) {
        while (dirent* entry = readdir(fds)) {
            struct stat info;
            std::string path = std::string("/proc/self/fd/") + entry->d_name;
            if (stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode))
                ++sockets;
        }
        closedir(fds);
    }
    return sockets;
}

// The record runs only while someone asks: once no call has come for a
// short while it is taken down (context freed, connections closed), and the
// keys typed then reach the process by no way at all.
TEST_F(AsyncInputTest, TheRecordEndsWhenNobodyAsks) {
    // Whatever an earlier test started has ended once the sockets settle.
    const auto settled = [] {
        int before = OpenSockets();
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        return before == OpenSockets();
    };
    for (int i = 0; i < 20 && !settled(); ++i) {
    }
    const int idleSockets = OpenSockets();
    TapUntilSeen(XK_y, 'Y');
    EXPECT_EQ(OpenSockets(), idleSockets + 2) << "the record's control and stream connections";
    const unsigned long whileAsked = KeyEventsRecorded();
    EXPECT_GT(whileAsked, 0u);

    // Nobody asks now: the connections go within a bounded wait.
    for (int i = 0; i < 50 && OpenSockets() != idleSockets; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(OpenSockets(), idleSockets) << "the record's connections are still open";
    for (int i = 0; i < 5; ++i) {
        Key(XK_z, true);
        Key(XK_z, false);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // a running record delivers in ms
    EXPECT_EQ(KeyEventsRecorded(), whileAsked) << "keys reached the process with nobody asking";

    // Asking again starts it afresh; a key held down then reads as down.
    Key(XK_Shift_L, true);
    EXPECT_EQ(GetAsyncKeyState(VK_SHIFT) & 0xFFFF, 0x8000) << "down from the keymap, no new press";
    Key(XK_Shift_L, false);
    for (int i = 0; i < 100 && (GetAsyncKeyState(VK_SHIFT) & 0x8000); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(GetAsyncKeyState(VK_SHIFT), 0);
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
