// RSaver::WindowProc: the messages of the saver windows and the rules that
// end a full-screen run.
#include "shell/saver.h"

#include "shell/mouse_rule.h"
#include "shell/preview_picture.h"

LRESULT RSaver::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        if (!initFailed && !rendering && mode != RunMode::Saver && mode != RunMode::Test)
            PaintPreviewPicture(*this, window, dc);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_CLOSE:
        if (mode != RunMode::Saver)
            DestroyWindow(window);
        return 0;
    case WM_SETCURSOR:
        if (mode == RunMode::Saver) {
            SetCursor(nullptr);
            return TRUE;
        }
        return 0;
    case WM_KEYDOWN:
        if (mode != RunMode::Test)
            EndSaver(); // any key; ends only a full-screen run
        return 0;
    case WM_SYSCOMMAND:
        return 0; // close, the screen saver command and the rest do nothing
    case WM_MOUSEMOVE:
        if (mode == RunMode::Saver && saverError != NoDirect3D && exitOnMouse &&
            CountMousePosition(lParam, lastMousePosition, mouseMoves))
            EndSaver();
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        return 0; // clicks do not end the saver
    case WM_POWERBROADCAST:
        if (wParam == PBT_APMSUSPEND)
            EndSaver();
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}
