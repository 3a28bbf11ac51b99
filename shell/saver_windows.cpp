// RSaver::CreateSaverWindows and the window procedure registered for them.
#include "shell/saver_windows.h"

#include "shell/saver.h"

#include <cstring>

namespace {

void RegisterSaverClass(const char* name, HINSTANCE instance) {
    WNDCLASSA windowClass = {};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    // All three window classes share this procedure, so a message's handling depends on the
    // saver's mode and not on the class.
    windowClass.lpfnWndProc = SaverWindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(kSaverIcon));
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = name;
    RegisterClassA(&windowClass); // a class left from before is as good
}

} // namespace

bool DrawsOnItsOwnScreen(HWND window) {
    return window && GetAncestor(window, GA_PARENT) == GetDesktopWindow();
}

// Messages get 0, not DefWindowProc's answer, both before CreateSaverWindows sets the flag and
// after Shutdown clears it.
LRESULT CALLBACK SaverWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!windowProcEnabled || !theSaver)
        return 0;
    return theSaver->WindowProc(window, message, wParam, lParam);
}

bool RSaver::CreateSaverWindows() {
    // Must precede window creation: with the flag clear, WM_NCCREATE would be answered with 0,
    // which makes CreateWindowExA fail.
    windowProcEnabled = true;
#ifndef HALVANE_STUB
    // Every DWORD in the three caches becomes 0xFFFFFFFF. The members have no initialiser, so
    // until here their contents are undefined.
    std::memset(renderStateCache, 0xFF, sizeof renderStateCache);
    std::memset(samplerStateCache, 0xFF, sizeof samplerStateCache);
    std::memset(textureStageStateCache, 0xFF, sizeof textureStageStateCache);
#endif

    // With no parent window the reference stays 400 wide, above kWidePreview, so a Saver run takes
    // the screen's size. A preview host 152 wide leaves width and height as they were.
    RECT reference = {0, 0, 400, 400};
    if (parentWindow)
        GetClientRect(parentWindow, &reference);
    if ((mode == RunMode::Preview || mode == RunMode::Saver) &&
        reference.right - reference.left > kWidePreview) {
        width = static_cast<DWORD>(GetSystemMetrics(SM_CXSCREEN));
        height = static_cast<DWORD>(GetSystemMetrics(SM_CYSCREEN));
    }

    const char* className = mode == RunMode::Saver     ? kSaverClass
                            : mode == RunMode::Preview ? kPreviewClass
                                                       : kTestClass;
    RegisterSaverClass(className, instance);
    rendering = false;

    if (mode == RunMode::Test) {
        // A client area of 600 by 400 at (50, 50); AdjustWindowRect enlarges the rectangle by
        // caption and borders so that the client area keeps that size.
        RECT frame = {50, 50, 650, 450};
        AdjustWindowRect(&frame, kTestStyle, FALSE);
        mainWindow = CreateWindowExA(0, kTestClass, kTestTitle, kTestStyle, frame.left, frame.top,
                                     frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                     nullptr, instance, this);
    } else if (mode == RunMode::Saver) {
        rendering = true;
        // Null here makes the first window created below the unowned main one.
        mainWindow = nullptr;
        if (displayCount > kMaxSaverWindows)
            displayCount = kMaxSaverWindows;
        for (DWORD i = 0; i < displayCount; ++i) {
            DisplayInfo& display = displays[i];
            if (!display.monitor)
                continue;
            int left = 0, top = 0;
            int w = static_cast<int>(width), h = static_cast<int>(height);
            if (i > 0) {
                // Against the primary screen's right edge, at the display's own
                // height, whatever its left coordinate says.
                left = static_cast<int>(width);
                top = display.rect.top;
                // A second display spanning 1920 to 3200 across and 0 to 1024 down gets a window
                // of 1280 by 1024.
                w = display.rect.right - display.rect.left;
                h = display.rect.bottom - display.rect.top;
            }
            // For a popup the parent argument names its owner, so destroying mainWindow in
            // Shutdown also destroys a second window.
            display.window = CreateWindowExA(WS_EX_TOPMOST, kSaverClass, kSaverTitle, kSaverStyle,
                                             left, top, w, h, mainWindow, nullptr, instance, this);
            // One failed window fails the whole start, before the cursor has been hidden.
            if (!display.window)
                return false;
            if (!mainWindow)
                mainWindow = display.window;
        }
        // ShowCursor keeps a count; Shutdown's ShowCursor(TRUE) undoes this one step.
        ShowCursor(FALSE);
    } else if (mode == RunMode::Preview) {
        RECT client = {};
        GetClientRect(parentWindow, &client);
        if (client.right - client.left >= kWidePreview)
            ShowCursor(FALSE);
        AdjustWindowRect(&client, kPreviewStyle, FALSE);
        mainWindow =
            CreateWindowExA(0, kPreviewClass, kPreviewTitle, kPreviewStyle, client.left, client.top,
                            client.right - client.left, client.bottom - client.top, parentWindow,
                            nullptr, instance, this);
    }
    // Also false in Saver mode when no display entry had a monitor, since the loop then creates
    // nothing.
    return mainWindow != nullptr;
}
