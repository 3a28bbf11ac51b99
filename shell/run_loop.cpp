// RSaver::RunLoop: device creation and its error messages, then the message
// loop, which in full-screen mode draws a frame at most every 30 ms (or
// back to back for a frame-time scan).
#include "shell/saver.h"

#include "device/frame_capture.h"
#include "device/preview_aid.h"
#include "scene/scene_message.h"
#include "shell/frame_pacing.h"
#include "shell/frame_watchdog.h"
#include "shell/key_events.h"
#include "shell/run_errors.h"
#include "shell/saver_windows.h"

namespace {

// A box waits for the user, not for the driver: the piece of work it
// interrupts is no longer watched (the next loading step is again).
int WINAPI BoxOutsideWatch(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    WatchdogFrameEnds();
    return MessageBoxA(owner, text, caption, type);
}

} // namespace

void RSaver::LoadingStepShown() {
    // The step's work and its loading-screen frame are done; the next step's
    // work is watched as a frame of its own.
    WatchdogFrameEnds();
    WatchdogFrameBegins();
}

int RSaver::RunLoop() {
    // Input must end a full-screen run of our own also while a frame, or a
    // step of the scene's build, is stuck in the driver; inside another
    // program's window that program owns the input and ends the run.
    const bool watched = mode == RunMode::Saver && rendering && DrawsOnItsOwnScreen(mainWindow);
    if (watched)
        StartFrameWatchdog(*this);
    if (rendering) {
        if (sceneMessageBox == &MessageBoxA)
            sceneMessageBox = &BoxOutsideWatch;
        WatchdogFrameBegins();
        const bool created = CreateDevice();
        WatchdogFrameEnds();
        if (!created) {
            StopFrameWatchdog();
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
    // A run its own teardown ended has written its report already; this is
    // the end of one whose window went (a preview's host, a daemon's window).
    WriteRunReport("window", KeyEventsReceived());
    DeleteCriticalSection(&frameLock);
    return 0;
}
