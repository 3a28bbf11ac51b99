// The claim of the screen (saver_claim.h).
#include "shell/saver_claim.h"

#include "shell/hand_over.h"
#include "shell/saver_windows.h"

namespace {

const char kClaimName[] = "Local\\HalvaneSaver";
const DWORD kLookEveryMs = 50;

} // namespace

void ClaimScreenOrHandOver() {
    SetLastError(ERROR_SUCCESS);
    // The handle stays open for the run; the system closes it with the
    // process. Without it (the object could not be made) the run goes on as
    // the entry's look alone allows.
    HANDLE claim = CreateMutexA(nullptr, FALSE, kClaimName);
    if (!claim || GetLastError() != ERROR_ALREADY_EXISTS)
        return;
    for (DWORD waited = 0; waited < kClaimWaitMs; waited += kLookEveryMs) {
        if (HWND running = FindWindowA(kSaverClass, kSaverTitle))
            HandOverAndEnd(running);
        Sleep(kLookEveryMs);
    }
    TerminateProcess(GetCurrentProcess(), 0);
}
