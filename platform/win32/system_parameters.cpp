// SystemParametersInfoA: the running-screensaver mark. The desktop's own
// screensaver daemon has no such flag to set, so the mark lives in this
// process only, where a killed run cannot leave it behind.
#include <windows.h>

namespace {
bool saverRunning = false;
} // namespace

BOOL SystemParametersInfoA(UINT action, UINT uiParam, LPVOID pvParam, UINT) {
    switch (action) {
    case SPI_SETSCREENSAVERRUNNING:
        if (pvParam)
            *static_cast<BOOL*>(pvParam) = saverRunning;
        saverRunning = uiParam != 0;
        return TRUE;
    case SPI_GETSCREENSAVERRUNNING:
        if (!pvParam)
            return FALSE;
        *static_cast<BOOL*>(pvParam) = saverRunning;
        return TRUE;
    default:
        return FALSE;
    }
}
