// Handing over to a window of an earlier start, the way a second start of
// either program gives way to the first.
#pragma once

#include <windows.h>

// Brings the window to the front and gives it the focus, then ends this
// process with exit code 0. Does not return.
void HandOverAndEnd(HWND running);
