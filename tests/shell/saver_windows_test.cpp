// The saver windows and their window procedure, made for real on the display
// (X11 through our layer on Linux, Win32 under Wine for the Windows build),
// with the device and scene replaced by doubles that draw nothing.
#include "shell/mouse_rule.h"
#include "shell/saver.h"
#include "shell/saver_windows.h"
#include "tests/shell/device_doubles.h"
#include "tests/shell/preview_checks.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Counts the messages the saver windows were sent.
class CountingSaver : public RSaver {
public:
    // Counts on the way in, then lets the real procedure do its work. The close request is posted,
    // not sent, so the paint is finished before the window can be destroyed.
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_USER)
            ++userMessages;
        if (message == WM_PAINT)
            ++paints;
        LRESULT result = RSaver::WindowProc(window, message, wParam, lParam);
        if (message == WM_PAINT && closeAfterPaint)
            PostMessageA(window, WM_CLOSE, 0, 0);
        return result;
    }
    int userMessages = 0;
    int paints = 0;
    bool closeAfterPaint = false;
};

// Made-up handles that differ from null, because a null monitor marks an entry that gets no
// window.
HMONITOR FakeMonitor(int n) {
    return reinterpret_cast<HMONITOR>(static_cast<UINT_PTR>(0x100 + n));
}

// Reads what is queued, up to and including a quit request.
bool DrainUntilQuit() {
    MSG message;
    // Messages may still be on their way from the display, so the queue is read again after each
    // short sleep. False means that no quit request came in 1000 passes.
    for (int pass = 0; pass < 1000; ++pass) {
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT)
                return true;
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        Sleep(1);
    }
    return false;
}

// The cursor's display counter, read without changing it.
int CursorCounter() {
    // ShowCursor returns the counter after its change, so one step up and one step down return the
    // value it had before.
    ShowCursor(TRUE);
    return ShowCursor(FALSE);
}

class SaverWindows : public ::testing::Test {
protected:
    void SetUp() override {
        // These are globals shared by all tests in the process, so each test starts them afresh.
        // MousePosition() is the start value that no real first position should repeat.
        deviceDoubles = DeviceDoubles();
        saverError = SaverErrorNone;
        exitOnMouse = false;
        lastMousePosition = MousePosition();
        saver = std::make_unique<CountingSaver>();
        saver->instance = GetModuleHandleA(nullptr);
        // Taken before any window exists; tests compare with it, and TearDown brings the counter
        // back to it.
        cursorAtStart = CursorCounter();
    }
    void TearDown() override {
        // Whatever a test left: the windows go, the cursor counter comes back.
        if (saver->mainWindow && IsWindow(saver->mainWindow))
            DestroyWindow(saver->mainWindow);
        // DestroyWindow sends its messages before it returns, so the procedure stays enabled until
        // the window is gone.
        windowProcEnabled = false;
        while (CursorCounter() < cursorAtStart)
            ShowCursor(TRUE);
        while (CursorCounter() > cursorAtStart)
            ShowCursor(FALSE);
        // Messages are thrown away without dispatch. A quit request left in the queue would end
        // the next test's loop at once.
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        }
        saver.reset();
        // The saver is deleted by now, so the global must not go on pointing at it.
        theSaver = nullptr;
    }

    // A full-screen saver over the given display entries.
    void MakeSaverWindows(std::initializer_list<DisplayInfo> entries) {
        saver->mode = RunMode::Saver;
        saver->displayCount = 0;
        // The count grows with each entry copied, so displays[] is filled from index 0 without
        // gaps, entries with a null monitor included.
        for (const DisplayInfo& entry : entries)
            saver->displays[saver->displayCount++] = entry;
        ASSERT_TRUE(saver->CreateSaverWindows());
    }
    void MakeOneSaverWindow() { MakeSaverWindows({{FakeMonitor(0), {0, 0, 800, 600}, nullptr}}); }

    std::unique_ptr<CountingSaver> saver;
    int cursorAtStart = 0;
};

// The third display gets no window and the count is cut from 3 to 2. The saver's width is that of
// the primary screen, not the 800 of the first entry.
TEST_F(SaverWindows, ThreeDisplaysGiveTwoWindows) {
    MakeSaverWindows({{FakeMonitor(0), {0, 0, 800, 600}, nullptr},
                      {FakeMonitor(1), {-640, 100, 0, 580}, nullptr},
                      {FakeMonitor(2), {800, 0, 1600, 600}, nullptr}});
    EXPECT_EQ(saver->displayCount, 2u);
    ASSERT_NE(saver->displays[0].window, nullptr);
    ASSERT_NE(saver->displays[1].window, nullptr);
    EXPECT_EQ(saver->displays[2].window, nullptr);
    EXPECT_EQ(saver->mainWindow, saver->displays[0].window);
    EXPECT_TRUE(saver->rendering);
    // The cursor is hidden once for the whole saver, not once for each window.
    EXPECT_EQ(CursorCounter(), cursorAtStart - 1);
    EXPECT_EQ(saver->width, static_cast<DWORD>(GetSystemMetrics(SM_CXSCREEN)));

    RECT first = {}, second = {};
    GetWindowRect(saver->displays[0].window, &first);
    GetWindowRect(saver->displays[1].window, &second);
    EXPECT_EQ(first.left, 0);
    EXPECT_EQ(first.right - first.left, GetSystemMetrics(SM_CXSCREEN));
    // The second window sits against the primary screen's right edge at the
    // display's own height and size, whatever the display's left says.
    EXPECT_EQ(second.left, static_cast<LONG>(saver->width));
    EXPECT_EQ(second.top, 100);
    // From {-640, 100, 0, 580}: 0 - (-640) = 640 wide and 580 - 100 = 480 high.
    EXPECT_EQ(second.right - second.left, 640);
    EXPECT_EQ(second.bottom - second.top, 480);

    // The owned window goes with the main window.
    HWND owned = saver->displays[1].window;
    DestroyWindow(saver->mainWindow);
    EXPECT_FALSE(IsWindow(owned));
}

// A skipped entry keeps its place in the array, and the first window really made becomes the main
// window, here the one at index 1.
TEST_F(SaverWindows, EntryWithoutMonitorGetsNoWindow) {
    MakeSaverWindows(
        {{nullptr, {0, 0, 0, 0}, nullptr}, {FakeMonitor(1), {0, 0, 640, 480}, nullptr}});
    EXPECT_EQ(saver->displays[0].window, nullptr);
    ASSERT_NE(saver->displays[1].window, nullptr);
    EXPECT_EQ(saver->mainWindow, saver->displays[1].window);
}

// With no usable entry there is no window to be the main one, so the call reports failure to its
// caller.
TEST_F(SaverWindows, NoMonitorAtAllFails) {
    saver->mode = RunMode::Saver;
    saver->displayCount = 1;
    saver->displays[0] = {nullptr, {0, 0, 0, 0}, nullptr};
    EXPECT_FALSE(saver->CreateSaverWindows());
}

// The search goes by class and title together, so both must stay the constants that the window was
// created with.
TEST_F(SaverWindows, SecondStartFindsTheSaverWindow) {
    MakeOneSaverWindow();
    EXPECT_EQ(FindWindowA(kSaverClass, kSaverTitle), saver->mainWindow);
}

// The 600 x 400 size is that of the client area, so the outer window must be larger by its frame.
// Test mode also leaves rendering off and the cursor shown.
TEST_F(SaverWindows, TestWindowHasItsClientArea) {
    saver->mode = RunMode::Test;
    ASSERT_TRUE(saver->CreateSaverWindows());
    RECT client = {};
    GetClientRect(saver->mainWindow, &client);
    EXPECT_EQ(client.right, 600);
    EXPECT_EQ(client.bottom, 400);
    EXPECT_FALSE(saver->rendering);
    EXPECT_EQ(CursorCounter(), cursorAtStart);
    EXPECT_EQ(FindWindowA(kTestClass, kTestTitle), saver->mainWindow);
}

// The two limits are one pixel apart. At 299 nothing changes, at 300 the cursor is hidden, and
// only at 301 does the saver also take a size for its buffer.
TEST_F(SaverWindows, NarrowPreviewHostKeepsTheCursor) {
    struct Case {
        int width;
        int cursorChange;
        bool screenSizedBuffer;
    } cases[] = {{152, 0, false}, {299, 0, false}, {300, -1, false}, {301, -1, true}};
    for (const Case& c : cases) {
        HWND host = MakePreviewHost(c.width, 112);
        ASSERT_NE(host, nullptr);
        saver->mode = RunMode::Preview;
        saver->parentWindow = host;
        // Zeroed for each case, so a width other than 0 afterwards was set by this call and not
        // left over from the case before.
        saver->width = saver->height = 0;
        int before = CursorCounter();
        ASSERT_TRUE(saver->CreateSaverWindows()) << c.width;
        EXPECT_EQ(CursorCounter() - before, c.cursorChange) << c.width;
        EXPECT_EQ(saver->width != 0, c.screenSizedBuffer) << c.width;
        RECT client = {};
        GetClientRect(saver->mainWindow, &client);
        EXPECT_EQ(client.right, c.width);
        EXPECT_EQ(client.bottom, 112);
        // Undoes the hiding of the wider cases, so that the next case measures its change from the
        // same counter.
        while (CursorCounter() < before)
            ShowCursor(TRUE);
        DestroyWindow(host); // the preview child goes with it
        EXPECT_FALSE(IsWindow(saver->mainWindow));
        // The quit request must also be taken out of the queue here, or the next case would find
        // this one's.
        EXPECT_TRUE(DrainUntilQuit()) << "the preview's WM_DESTROY posts the quit message";
        // The window is gone, so the stale handle is cleared before the next case or TearDown
        // looks at it.
        saver->mainWindow = nullptr;
    }
}

// The watchdog runs only where the saver has the screen of its own: its
// full-screen window is top-level, a preview sits in its host.
TEST_F(SaverWindows, OnlyTheFullScreenWindowDrawsOnItsOwnScreen) {
    MakeOneSaverWindow();
    EXPECT_EQ(GetAncestor(saver->mainWindow, GA_PARENT), GetDesktopWindow());
    EXPECT_TRUE(DrawsOnItsOwnScreen(saver->mainWindow));
    DestroyWindow(saver->mainWindow);
    saver->mainWindow = nullptr;
    EXPECT_FALSE(DrawsOnItsOwnScreen(nullptr));

    HWND host = MakePreviewHost(400, 300);
    ASSERT_NE(host, nullptr);
    saver->mode = RunMode::Preview;
    saver->parentWindow = host;
    ASSERT_TRUE(saver->CreateSaverWindows());
    EXPECT_EQ(GetAncestor(saver->mainWindow, GA_PARENT), host);
    EXPECT_FALSE(DrawsOnItsOwnScreen(saver->mainWindow));
    DestroyWindow(host);
    EXPECT_TRUE(DrainUntilQuit());
    saver->mainWindow = nullptr;
}

// Preview mode makes a child window, which cannot exist without its host.
TEST_F(SaverWindows, PreviewWithAMissingHostFails) {
    saver->mode = RunMode::Preview;
    saver->parentWindow = nullptr;
    EXPECT_FALSE(saver->CreateSaverWindows());
}

// SendMessageA returns only when the message has been handled, so the checks below see its full
// effect. None of these system keys, commands, close requests or mouse buttons may end the saver.
TEST_F(SaverWindows, AnyKeyEndsTheSaverButSystemKeysDoNot) {
    MakeOneSaverWindow();
    HWND window = saver->mainWindow;
    SendMessageA(window, WM_SYSKEYDOWN, VK_F10, 0);
    // Bit 29 of lParam is set while Alt is held down.
    SendMessageA(window, WM_SYSKEYDOWN, 'X', 1L << 29);
    SendMessageA(window, WM_SYSKEYDOWN, VK_F1 + 3, 1L << 29); // Alt+F4: close, swallowed
    SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    SendMessageA(window, WM_SYSCOMMAND, SC_SCREENSAVE, 0);
    SendMessageA(window, WM_CLOSE, 0, 0);
    SendMessageA(window, WM_LBUTTONDOWN, 0, 0);
    SendMessageA(window, WM_RBUTTONDOWN, 0, 0);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_TRUE(windowProcEnabled);

    // One plain key runs the whole shutdown: the window goes, the procedure is disabled, rendering
    // stops, the scene is released once, the cursor returns and a quit request is posted.
    SendMessageA(window, WM_KEYDOWN, 'Q', 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(windowProcEnabled);
    EXPECT_FALSE(saver->rendering);
    EXPECT_EQ(deviceDoubles.releaseSceneCalls, 1);
    EXPECT_EQ(CursorCounter(), cursorAtStart);
    EXPECT_TRUE(DrainUntilQuit());
}

// Test mode ignores even Escape, which in saver mode would end the run like other plain keys.
TEST_F(SaverWindows, KeysDoNotEndTheTestWindow) {
    saver->mode = RunMode::Test;
    ASSERT_TRUE(saver->CreateSaverWindows());
    SendMessageA(saver->mainWindow, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(IsWindow(saver->mainWindow));
}

// The mouse ends the saver only with exitOnMouse set, and not while the error is NoDirect3D.
// DeviceFailed does not hold it back.
TEST_F(SaverWindows, MouseRuleWithExitOnMouse) {
    struct Case {
        bool exitOnMouse;
        SaverError error;
        bool ends;
    } cases[] = {{true, SaverErrorNone, true},
                 {false, SaverErrorNone, false},
                 {true, NoDirect3D, false},
                 {true, DeviceFailed, true}};
    for (const Case& c : cases) {
        saver = std::make_unique<CountingSaver>();
        // The last position is a global that outlives the replaced saver. Without this reset the
        // case would start from the position where the previous one stopped.
        lastMousePosition = MousePosition();
        exitOnMouse = c.exitOnMouse;
        saverError = c.error;
        MakeOneSaverWindow();
        HWND window = saver->mainWindow;
        // Repeats do not count; the first message does.
        int positions[][2] = {{0, 0}, {0, 0}, {1, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 0}, {4, 0}};
        for (auto& p : positions)
            SendMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(p[0], p[1]));
        EXPECT_TRUE(IsWindow(window)) << "five distinct positions never end it";
        SendMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(5, 0));
        EXPECT_EQ(!IsWindow(window), c.ends) << c.exitOnMouse << " " << c.error;
        // Cases that do not end the saver leave their window up. It is destroyed here, and the
        // quit request is drained below, so that the next case starts without either.
        if (IsWindow(window))
            DestroyWindow(window);
        DrainUntilQuit();
        saverError = SaverErrorNone;
        saver->mainWindow = nullptr;
    }
}

// A power broadcast with another event must leave the window alone; the suspend event destroys it.
TEST_F(SaverWindows, SuspendEndsTheSaver) {
    MakeOneSaverWindow();
    SendMessageA(saver->mainWindow, WM_POWERBROADCAST, 10 /* PBT_APMRESUMEAUTOMATIC... */, 0);
    EXPECT_TRUE(IsWindow(saver->mainWindow));
    HWND window = saver->mainWindow;
    SendMessageA(window, WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(SaverWindows, TheWindowsNewSizeIsKeptForTheNextFrame) {
    MakeOneSaverWindow();
    ASSERT_TRUE(SetWindowPos(saver->mainWindow, nullptr, 0, 0, 320, 200,
                             SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&message);
    EXPECT_EQ(saver->windowWidth, 320u);
    EXPECT_EQ(saver->windowHeight, 200u);
    // A minimised window, or one of no size, keeps the size it had.
    SendMessageA(saver->mainWindow, WM_SIZE, SIZE_MINIMIZED, 0);
    SendMessageA(saver->mainWindow, WM_SIZE, SIZE_RESTORED, MAKELPARAM(0, 0));
    EXPECT_EQ(saver->windowWidth, 320u);
    EXPECT_EQ(saver->windowHeight, 200u);
}

// A preview obeys WM_CLOSE while its host is still there, and its destruction posts the quit
// request that ends the preview's loop.
TEST_F(SaverWindows, CloseDestroysAPreviewButNotTheSaver) {
    HWND host = MakePreviewHost(200, 150);
    saver->mode = RunMode::Preview;
    saver->parentWindow = host;
    ASSERT_TRUE(saver->CreateSaverWindows());
    SendMessageA(saver->mainWindow, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(saver->mainWindow));
    EXPECT_TRUE(DrainUntilQuit());
    DestroyWindow(host);
    saver->mainWindow = nullptr;
}

// After Shutdown the procedure returns 0 without using the window, which is why a null handle can
// be passed here.
TEST_F(SaverWindows, NothingAnswersAfterShutdown) {
    MakeOneSaverWindow();
    saver->Shutdown();
    EXPECT_FALSE(windowProcEnabled);
    EXPECT_EQ(SaverWindowProc(nullptr, WM_SETCURSOR, 0, 0), 0);
    EXPECT_TRUE(DrainUntilQuit());
}

// All 200 posted messages must be handled before the first frame, since the loop prefers a waiting
// message to a frame that is due. The device and the projection are set up once for the run, not
// once per frame.
TEST_F(SaverWindows, StreamOfMessagesDelaysFramesAndNoFrameAfterShutdown) {
    MakeOneSaverWindow();
    const int kMessages = 200;
    for (int i = 0; i < kMessages; ++i)
        PostMessageA(saver->mainWindow, WM_USER, 0, 0);
    int handledAtFirstFrame = -1;
    // The double counts a frame before it calls this, so frames is 1 during the first one. Ending
    // the saver inside frame 3 must leave the count at 3.
    deviceDoubles.onFrame = [&](RSaver&) {
        if (deviceDoubles.frames == 1)
            handledAtFirstFrame = saver->userMessages;
        if (deviceDoubles.frames == 3)
            saver->EndSaver();
    };
    // Puts the last frame a second back, so a frame is due at once and only the queued messages
    // can hold it up.
    saver->lastFrameTick = GetTickCount() - 1000;
    EXPECT_EQ(saver->RunLoop(), 0);
    EXPECT_EQ(deviceDoubles.createDeviceCalls, 1);
    EXPECT_EQ(deviceDoubles.projectionCalls, 1);
    EXPECT_EQ(handledAtFirstFrame, kMessages);
    EXPECT_EQ(deviceDoubles.frames, 3);
    EXPECT_FALSE(saver->rendering);
}

TEST_F(SaverWindows, FramesAreThirtyMillisecondsApart) {
    MakeOneSaverWindow();
    DWORD starts[4] = {};
    // Frame n stores the loop's own tick at index n - 1, and the fourth fills the array and ends
    // the run.
    deviceDoubles.onFrame = [&](RSaver& s) {
        starts[deviceDoubles.frames - 1] = s.lastFrameTick;
        if (deviceDoubles.frames == 4)
            s.EndSaver();
    };
    saver->RunLoop();
    // Unsigned subtraction keeps the gap right even if the tick counter wraps between two frames.
    for (int i = 1; i < 4; ++i)
        EXPECT_GE(starts[i] - starts[i - 1], 30u);
}

// Failure to create the device stops the run before the projection and the first frame. The window
// is hidden and the cursor comes back, yet RunLoop still returns 0.
TEST_F(SaverWindows, DeviceFailureEndsTheLoopBeforeItRuns) {
    MakeOneSaverWindow();
    deviceDoubles.createDevice = false;
    // RunErrorMessage gives null for SceneFailed, so the shell has no text of its own to add.
    deviceDoubles.errorOnFailure = SceneFailed; // the scene has shown its own message
    EXPECT_EQ(saver->RunLoop(), 0);
    EXPECT_FALSE(saver->rendering);
    EXPECT_EQ(deviceDoubles.frames, 0);
    EXPECT_EQ(deviceDoubles.projectionCalls, 0);
    EXPECT_FALSE(IsWindowVisible(saver->mainWindow));
    EXPECT_EQ(CursorCounter(), cursorAtStart);
}

// A preview needs no device and draws no frames; its picture comes from WM_PAINT alone. The loop
// ends through a chain: paint, posted close, destroyed window, quit request.
TEST_F(SaverWindows, PreviewLoopWaitsAndEndsWithItsWindow) {
    HWND host = MakePreviewHost(200, 150);
    saver->mode = RunMode::Preview;
    saver->parentWindow = host;
    ASSERT_TRUE(saver->CreateSaverWindows());
    saver->closeAfterPaint = true; // the loop paints, then the window goes
    EXPECT_EQ(saver->RunLoop(), 0);
    EXPECT_EQ(deviceDoubles.createDeviceCalls, 0);
    EXPECT_EQ(deviceDoubles.frames, 0);
    EXPECT_FALSE(IsWindow(saver->mainWindow));
    EXPECT_GE(saver->paints, 1);
    DestroyWindow(host);
    saver->mainWindow = nullptr;
}

} // namespace

namespace {

// The first pass checks the paint that follows creation, the second one forced by InvalidateRect,
// so a picture drawn only once would fail.
TEST_F(SaverWindows, EveryRepaintStretchesThePictureOverTheWindow) {
    std::vector<BYTE> picture = ProgramBitmapPixels(247);
    ASSERT_FALSE(picture.empty()) << "bitmap 247 is not in the program";
    // Whole multiples of the picture, so that every way of stretching agrees
    // on the centre of each enlarged pixel.
    for (int scale : {1, 2, 3}) {
        HWND host = MakePreviewHost(152 * scale, 112 * scale);
        saver->mode = RunMode::Preview;
        saver->parentWindow = host;
        ASSERT_TRUE(saver->CreateSaverWindows());
        for (int repaint = 0; repaint < 2; ++repaint) {
            if (repaint)
                InvalidateRect(saver->mainWindow, nullptr, TRUE);
            int paintsBefore = saver->paints;
            // Waits for a new paint, for at most 200 passes of 5 ms or more. The paint is counted
            // before it is drawn, but DispatchMessageA returns after the drawing, so the pixels
            // are ready once the loop stops.
            for (int pass = 0; pass < 200 && saver->paints == paintsBefore; ++pass) {
                MSG message;
                while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
                    DispatchMessageA(&message);
                Sleep(5);
            }
            ASSERT_GT(saver->paints, paintsBefore);
            EXPECT_EQ(PictureMismatches(saver->mainWindow, picture, scale), 0)
                << "scale " << scale << " repaint " << repaint;
        }
        DestroyWindow(host);
        // Takes out the quit request posted when the preview went with its host, so that it does
        // not reach the next scale.
        DrainUntilQuit();
        saver->mainWindow = nullptr;
    }
}

} // namespace
