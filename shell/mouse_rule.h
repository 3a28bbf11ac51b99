// The mouse rule that ends a full-screen run: the sixth distinct mouse
// position. Free of windows so that it can be tested on its own.
#pragma once

#include <windows.h>

// A mouse position in client coordinates; (-1, -1) before the first message,
// so that the window's first mouse message always counts.
struct MousePosition {
    int x = -1;
    int y = -1;
};

// The last position the saver windows saw.
extern MousePosition lastMousePosition;

// Counts the position packed in a WM_MOUSEMOVE lParam (low and high words,
// each a signed 16-bit number) when it differs from `last`. True when the
// count is then above 5: the sixth distinct position ends the saver.
bool CountMousePosition(LPARAM position, MousePosition& last, DWORD& mouseMoves);
