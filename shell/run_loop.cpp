// RSaver::RunLoop: device creation and its error messages, then the message
// loop, which in full-screen mode draws a frame at most every 30 ms (or
// back to back for a frame-time scan).
#include "shell/saver.h"

#include "device/preview_aid.h"
#include "shell/frame_pacing.h"
#include "shell/frame_watchdog.h"
#include "shell/run_errors.h"

int RSaver::RunLoop() {
    if (rendering) {
        if (!CreateDevice()) {
            ShowWindow(mainWindow, SW_HIDE);
            ShowCursor(TRUE);
            if (const char* text = RunErrorMessage(saverError))
                MessageBoxA(mainWindow, text, "Halvane Error", MB_OK);
            rendering = false;
            return 0;
        }
        SetMainProjection(static_cast<WORD>(width), static_cast<WORD>(height));
    }
    if (mode == RunMode::Saver)
        SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, TRUE, nullptr, 0);
    // Input must end a full-screen run also while a frame is stuck in the driver.
    if (mode == RunMode::Saver && rendering)
        StartFrameWatchdog(*this);
    InitializeCriticalSection(&frameLock);

    // The loop leaves through the guard: by the exception carrying 0 once the
    // quit message is read, or by any exception a frame lets escape.
    try {
        MSG message = {};
        if (mode == RunMode::Preview) {
            while (GetMessageA(&message, nullptr, 0, 0) > 0) {
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
        } else {
            const bool unpaced = thePreviewAid().unpaced;
            do {
                if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
                    TranslateMessage(&message);
                    DispatchMessageA(&message);
                    continue;
                }
                DWORD now = GetTickCount();
                if (!FrameDue(now, lastFrameTick) && !unpaced) {
                    Sleep(kFramePeriod);
                    continue;
                }
                lastFrameTick = now;
                if (rendering) {
                    EnterCriticalSection(&frameLock);
                    WatchdogFrameBegins();
                    RenderFrame();
                    WatchdogFrameEnds();
                    LeaveCriticalSection(&frameLock);
                }
            } while (message.message != WM_QUIT);
        }
        throw 0;
    } catch (...) {
    }
    StopFrameWatchdog();
    DeleteCriticalSection(&frameLock);
    return 0;
}
