// The watchdog's cover window on the system's own calls (watchdog_cover.h).
#include "shell/watchdog_cover.h"

namespace {

const char* const kCoverClass = "RSaverWatchdogClass";
// No lock guards this state: the cover's calls and its window procedure run on the watchdog's
// thread.
HWND cover = nullptr;
bool shown = false;
// What the screen showed when the cover came: the cover paints it, so that
// the stuck frame stays on view.
HDC pictureDc = nullptr;
HBITMAP picture = nullptr;
HGDIOBJ pictureWas = nullptr;
int pictureWidth = 0, pictureHeight = 0;

// The DC's former bitmap is selected back first, because a bitmap still selected into a DC cannot
// be deleted.
void DropPicture() {
    if (pictureDc) {
        SelectObject(pictureDc, pictureWas);
        DeleteDC(pictureDc);
    }
    if (picture)
        DeleteObject(picture);
    pictureDc = nullptr;
    picture = nullptr;
}

void TakePicture() {
    DropPicture();
    pictureWidth = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    pictureHeight = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    HDC screen = GetDC(nullptr);
    if (!screen)
        return;
    pictureDc = CreateCompatibleDC(screen);
    picture = CreateCompatibleBitmap(screen, pictureWidth, pictureHeight);
    if (pictureDc && picture) {
        pictureWas = SelectObject(pictureDc, picture);
        // The virtual screen's origin is negative when a monitor lies left of or above the primary
        // one. Screen x = -1280 then lands at 0 in the bitmap, matching the cover window, which
        // starts at the same origin.
        BitBlt(pictureDc, 0, 0, pictureWidth, pictureHeight, screen,
               GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN), SRCCOPY);
    }
    ReleaseDC(nullptr, screen);
}

LRESULT CALLBACK CoverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // Claims the background is erased, so nothing is drawn between showing the cover and painting
    // the picture.
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        // Without a picture, BeginPaint and EndPaint still validate the window; otherwise WM_PAINT
        // would keep coming.
        if (pictureDc && picture)
            BitBlt(dc, 0, 0, pictureWidth, pictureHeight, pictureDc, 0, 0, SRCCOPY);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_SETCURSOR:
        SetCursor(nullptr);
        return TRUE;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// The window is created hidden. If an earlier cover already registered the class, registering
// again fails and creation uses the existing class.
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
    // Only a change acts, so repeated samples of one stall keep the first picture instead of
    // copying the cover itself.
    if (stuck == shown)
        return;
    if (stuck && !cover)
        cover = MakeCover();
    // After a failed creation shown stays false, so the next stuck sample tries again.
    if (!cover)
        return;
    // Taken before the window appears, or the copy would show the cover.
    if (stuck)
        TakePicture();
    // Without activation: the saver window keeps the focus, and its device
    // stays as it is.
    ShowWindow(cover, stuck ? SW_SHOWNA : SW_HIDE);
    if (!stuck)
        DropPicture();
    shown = stuck;
}

void WaitAndPumpCover(DWORD milliseconds) {
    // Any arriving message ends the wait early, so it can be shorter than asked.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds, QS_ALLINPUT);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&message);
}

// Clearing the handle and flag lets a later stall build a new cover.
void DestroyCover() {
    if (cover)
        DestroyWindow(cover);
    DropPicture();
    cover = nullptr;
    shown = false;
}
