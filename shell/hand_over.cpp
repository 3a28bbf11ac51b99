// Handing over to an earlier start's window.
#include "shell/hand_over.h"

void HandOverAndEnd(HWND running) {
    SetForegroundWindow(running);
    ShowWindow(running, SW_SHOWDEFAULT);
    SetFocus(running);
    TerminateProcess(GetCurrentProcess(), 0);
}
