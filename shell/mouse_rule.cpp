// The mouse rule.
#include "shell/mouse_rule.h"

MousePosition lastMousePosition;

bool CountMousePosition(LPARAM position, MousePosition& last, DWORD& mouseMoves) {
    int x = static_cast<SHORT>(LOWORD(position));
    int y = static_cast<SHORT>(HIWORD(position));
    // Only the previous position is compared, so going from A to B and back to A counts again.
    if (x == last.x && y == last.y)
        return false;
    ++mouseMoves;
    last.x = x;
    last.y = y;
    return mouseMoves > 5;
}
