// RSaver::WindowProc of the screensaver file: only the preview and test
// windows exist here, so only the shared messages (painting, closing,
// swallowing) are answered; the cursor is left to default processing and no
// input ends anything.
#include "shell/saver.h"

#include "shell/shared_window_messages.h"

// The screensaver file's preview picture.
const int kStubPreviewBitmapId = 246;

LRESULT RSaver::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (std::optional<LRESULT> answer =
            AnswerSharedWindowMessage(*this, window, message, kStubPreviewBitmapId))
        return *answer;
    return DefWindowProcA(window, message, wParam, lParam);
}
