// The part of RSaver::WindowProc that both programs share.
#include "shell/shared_window_messages.h"

#include "shell/preview_picture.h"
#include "shell/saver.h"

std::optional<LRESULT> AnswerSharedWindowMessage(RSaver& saver, HWND window, UINT message,
                                                 int previewBitmapId) {
    switch (message) {
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        if (!saver.initFailed && !saver.rendering && saver.mode != RunMode::Saver &&
            saver.mode != RunMode::Test)
            PaintPreviewPicture(saver, window, dc, previewBitmapId);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_CLOSE:
        // The screensaver file makes no full-screen window, so for it every
        // window closes.
        if (saver.mode != RunMode::Saver)
            DestroyWindow(window);
        return 0;
    case WM_SYSCOMMAND:
        return 0; // close, the screen saver command and the rest do nothing
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        return 0; // clicks do not end the saver
    default:
        return std::nullopt;
    }
}
