// RSaver::WindowProc of the main program: the shared messages, the cursor,
// the window's size and the rules that end a full-screen run.
#include "shell/saver.h"

#include "shell/input_rules.h"
#include "shell/mouse_rule.h"
#include "shell/shared_window_messages.h"

// The main program's preview picture.
const int kPreviewBitmapId = 247;

LRESULT RSaver::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (std::optional<LRESULT> answer =
            AnswerSharedWindowMessage(*this, window, message, kPreviewBitmapId))
        return *answer;
    switch (message) {
    case WM_SETCURSOR:
        if (mode == RunMode::Saver) {
            SetCursor(nullptr);
            return TRUE;
        }
        return 0;
    case WM_KEYDOWN:
        if (KeyMessageEndsRun(mode, message))
            EndSaver(); // any key; ends only a full-screen run
        return 0;
    case WM_MOUSEMOVE:
        if (MouseRuleApplies(mode, saverError, exitOnMouse) &&
            CountMousePosition(lParam, lastMousePosition, mouseMoves))
            EndSaver();
        return 0;
    case WM_SIZE:
        // Kept for the next frame, which gives the back buffer this size
        // where it follows the window; a minimised window keeps its last.
        if (wParam != SIZE_MINIMIZED && LOWORD(lParam) > 0 && HIWORD(lParam) > 0) {
            windowWidth = LOWORD(lParam);
            windowHeight = HIWORD(lParam);
        }
        return DefWindowProcA(window, message, wParam, lParam);
    case WM_POWERBROADCAST:
        if (wParam == PBT_APMSUSPEND)
            EndSaver();
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}
