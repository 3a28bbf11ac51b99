// One entry of the display list made at start-up.
#pragma once

#include <windows.h>

struct DisplayInfo {
    HMONITOR monitor; // null when the device is not attached or no monitor covers it
    RECT rect;        // desktop coordinates; all zero when not attached
    HWND window;      // the saver window on this display, if any
};
