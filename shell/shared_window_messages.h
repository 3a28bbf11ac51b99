// The messages that the windows of both programs answer alike.
#pragma once

#include <windows.h>

#include <optional>

class RSaver;

// Answers WM_DESTROY (the quit message), WM_PAINT (the preview picture,
// bitmap resource previewBitmapId, in the preview window only), WM_CLOSE
// (destroys any window but a full-screen one) and swallows WM_SYSCOMMAND and
// mouse clicks. No value for any other message: the program's own window
// procedure decides those.
std::optional<LRESULT> AnswerSharedWindowMessage(RSaver& saver, HWND window, UINT message,
                                                 int previewBitmapId);
