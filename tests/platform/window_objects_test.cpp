// The layer's window ancestry (GetDesktopWindow, GetAncestor) and its named
// mutexes (CreateMutexA), on a real display: what the saver asks to know
// whether it has the screen of its own, and how it claims it.
#include <windows.h>

// GoogleTest first: X11 defines macros (None, Bool) that clash with its names.
#include <gtest/gtest.h>

#include "platform/win32/named_objects.h"
#include "platform/win32/window_system.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

class LayerWindows : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY") || !win32::XDisplay())
            GTEST_SKIP() << "no X display";
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = PlainProc;
        windowClass.lpszClassName = "HalvaneLayerWindowsTest";
        RegisterClassA(&windowClass);
    }
    void TearDown() override {
        win32::SetHostWindow(0);
        for (HWND window : made)
            if (IsWindow(window))
                DestroyWindow(window);
    }
    HWND Make(DWORD exStyle, DWORD style, HWND parent) {
        HWND window = CreateWindowExA(exStyle, "HalvaneLayerWindowsTest", "test", style, 0, 0, 100,
                                      80, parent, nullptr, nullptr, nullptr);
        made.push_back(window);
        return window;
    }
    std::vector<HWND> made;
};

TEST_F(LayerWindows, TopLevelWindowsHaveTheDesktopAsParent) {
    Display* display = win32::XDisplay();
    HWND desktop = GetDesktopWindow();
    EXPECT_EQ(win32::XWindowOf(desktop), DefaultRootWindow(display));
    EXPECT_EQ(GetAncestor(desktop, GA_PARENT), nullptr);

    HWND popup = Make(WS_EX_TOPMOST, WS_POPUP, nullptr);
    HWND captioned = Make(0, WS_CAPTION | WS_SYSMENU, nullptr);
    HWND owned = Make(0, WS_POPUP, popup);
    HWND child = Make(0, WS_CHILD, captioned);
    ASSERT_TRUE(popup && captioned && owned && child);
    EXPECT_EQ(GetAncestor(popup, GA_PARENT), desktop);
    EXPECT_EQ(GetAncestor(captioned, GA_PARENT), desktop);
    EXPECT_EQ(GetAncestor(owned, GA_PARENT), desktop) << "the owner is not the parent";
    EXPECT_EQ(GetAncestor(child, GA_PARENT), captioned);

    // Another program's windows: a top-level one, and one inside it.
    Window foreign =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 50, 50, 0, 0, 0);
    Window inside = XCreateSimpleWindow(display, foreign, 0, 0, 10, 10, 0, 0, 0);
    XSync(display, False);
    EXPECT_EQ(GetAncestor(win32::HwndOf(foreign), GA_PARENT), desktop);
    EXPECT_EQ(GetAncestor(win32::HwndOf(inside), GA_PARENT), win32::HwndOf(foreign));
    XDestroyWindow(display, foreign);
    XSync(display, False);
    EXPECT_EQ(GetAncestor(win32::HwndOf(inside), GA_PARENT), nullptr) << "no window any more";
    EXPECT_EQ(GetAncestor(popup, 2 /* GA_ROOT */), nullptr) << "only GA_PARENT is offered";
}

// A saver made inside a daemon's window sits in it; on the root window (-root)
// it is as top-level as the saver's own full screen.
TEST_F(LayerWindows, AWindowMadeInsideAHandedOverWindowHasThatWindowAsParent) {
    Display* display = win32::XDisplay();
    Window daemon =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 320, 240, 0, 0, 0);
    XMapWindow(display, daemon);
    XSync(display, False);
    win32::SetHostWindow(daemon);
    HWND hosted = Make(WS_EX_TOPMOST, WS_POPUP | WS_VISIBLE, nullptr);
    ASSERT_NE(hosted, nullptr);
    EXPECT_EQ(GetAncestor(hosted, GA_PARENT), win32::HwndOf(daemon));

    win32::SetHostWindow(DefaultRootWindow(display));
    HWND onRoot = Make(WS_EX_TOPMOST, WS_POPUP | WS_VISIBLE, nullptr);
    ASSERT_NE(onRoot, nullptr);
    EXPECT_EQ(GetAncestor(onRoot, GA_PARENT), GetDesktopWindow());
    DestroyWindow(hosted);
    XDestroyWindow(display, daemon);
    XSync(display, False);
}

// Names become file names; the namespace is the display (its screen number
// aside) and, for a program drawn into a daemon's window, that window.
TEST(NamedObjects, NamesAndNamespacesAsFiles) {
    EXPECT_EQ(ObjectFileName("Local\\HalvaneSaver"), "HalvaneSaver");
    EXPECT_EQ(ObjectFileName("Global\\HalvaneSaver"), "HalvaneSaver");
    EXPECT_EQ(ObjectFileName("a b/c\\..x"), "a%20b%2Fc%5C..x");
    EXPECT_EQ(ObjectNamespace(":0", 0), "display%3A0");
    EXPECT_EQ(ObjectNamespace(":0.1", 0), "display%3A0");
    EXPECT_EQ(ObjectNamespace("host.example:12.0", 0), "displayhost.example%3A12");
    EXPECT_EQ(ObjectNamespace(":5", 0x1a00001), "display%3A5-window27262977");
}

TEST_F(LayerWindows, AMutexExistsWhileAHandleIsOpen) {
    const std::string name = "Local\\HalvaneLayerTest" + std::to_string(getpid());
    HANDLE first = CreateMutexA(nullptr, FALSE, name.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    HANDLE second = CreateMutexA(nullptr, FALSE, name.c_str());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(CloseHandle(first));
    HANDLE third = CreateMutexA(nullptr, FALSE, name.c_str());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS))
        << "the second still holds it";
    EXPECT_TRUE(CloseHandle(second));
    EXPECT_TRUE(CloseHandle(third));
    EXPECT_FALSE(CloseHandle(third)) << "closed twice";
    HANDLE again = CreateMutexA(nullptr, FALSE, name.c_str());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS)) << "gone with its last handle";
    CloseHandle(again);

    EXPECT_EQ(CreateMutexA(nullptr, TRUE, name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(CreateMutexA(nullptr, FALSE, nullptr), nullptr);
}

// The claim of the single-instance rule: processes that make the same name at
// the same instant, many times over, find exactly one of them first.
TEST_F(LayerWindows, OfManyMakingANameAtOnceExactlyOneMakesIt) {
    const int kProcesses = 8, kTrials = 20;
    for (int trial = 0; trial < kTrials; ++trial) {
        const std::string name =
            "Local\\HalvaneRace" + std::to_string(getpid()) + "-" + std::to_string(trial);
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        std::vector<pid_t> children;
        for (int i = 0; i < kProcesses; ++i) {
            pid_t child = fork();
            if (child == 0) {
                char byte;
                close(go[1]);
                if (read(go[0], &byte, 1) != 0)
                    _exit(3);
                HANDLE handle = CreateMutexA(nullptr, FALSE, name.c_str());
                DWORD error = GetLastError();
                usleep(200 * 1000); // hold it while the others try
                _exit(!handle ? 2 : error == ERROR_ALREADY_EXISTS ? 1 : 0);
            }
            children.push_back(child);
        }
        close(go[0]);
        close(go[1]); // every child reads the end of the pipe at once
        int made = 0, found = 0;
        for (pid_t child : children) {
            int status = 0;
            waitpid(child, &status, 0);
            ASSERT_TRUE(WIFEXITED(status));
            made += WEXITSTATUS(status) == 0;
            found += WEXITSTATUS(status) == 1;
        }
        EXPECT_EQ(made, 1) << "trial " << trial;
        EXPECT_EQ(found, kProcesses - 1) << "trial " << trial;
    }
}

// Two daemon windows (two monitors, or the daemon and its settings' preview)
// each have a namespace of their own.
TEST_F(LayerWindows, ADaemonsWindowHasNamesOfItsOwn) {
    const std::string name = "Local\\HalvaneHosted" + std::to_string(getpid());
    HANDLE own = CreateMutexA(nullptr, FALSE, name.c_str());
    ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    win32::SetHostWindow(0x123456);
    HANDLE hosted = CreateMutexA(nullptr, FALSE, name.c_str());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    win32::SetHostWindow(DefaultRootWindow(win32::XDisplay()));
    HANDLE onRoot = CreateMutexA(nullptr, FALSE, name.c_str());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "-root is the display's";
    for (HANDLE handle : {own, hosted, onRoot})
        CloseHandle(handle);
}

} // namespace
