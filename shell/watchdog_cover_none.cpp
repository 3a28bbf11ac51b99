// The watchdog's cover where the platform layer needs none: its key state
// answers while the window's thread is busy (platform/win32/input_async.cpp).
#include "shell/watchdog_cover.h"

void CoverWhileStuck(bool) {}

void WaitAndPumpCover(DWORD milliseconds) {
    Sleep(milliseconds);
}

void DestroyCover() {}
