// The watchdog's cover window on the system's own calls (watchdog_cover.h).
#include "shell/watchdog_cover.h"

namespace {

const char* const kCoverClass = "RSaverWatchdogClass";
HWND cover = nullptr;
bool shown = false;

LRESULT CALLBACK CoverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND:
        return 1; // the stuck frame stays on view where the system keeps it
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_SETCURSOR:
        SetCursor(nullptr);
        return TRUE;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

HWND MakeCover() {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = CoverProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kCoverClass;
    RegisterClassA(&windowClass);
    return CreateWindowExA(
        WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kCoverClass, "", WS_POPUP,
        GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
        GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN), nullptr,
        nullptr, windowClass.hInstance, nullptr);
}

} // namespace

void CoverWhileStuck(bool stuck) {
    if (stuck == shown)
        return;
    if (stuck && !cover)
        cover = MakeCover();
    if (!cover)
        return;
    // Without activation: the saver window keeps the focus, and its device
    // stays as it is.
    ShowWindow(cover, stuck ? SW_SHOWNA : SW_HIDE);
    shown = stuck;
}

void WaitAndPumpCover(DWORD milliseconds) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds, QS_ALLINPUT);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&message);
}

void DestroyCover() {
    if (cover)
        DestroyWindow(cover);
    cover = nullptr;
    shown = false;
}
