// The program's entry: the single-instance rule, the saver object, start-up,
// the run, and the end of the process.
#include "shell/saver.h"

#include "shell/hand_over.h"
#include "shell/host_failure.h"
#include "shell/saver_windows.h"

#include <new>

int WINAPI WinMain(HINSTANCE instanceHandle, HINSTANCE, LPSTR, int) {
    theInstance = instanceHandle;

    // A full-screen saver of ours already showing: hand over to it.
    if (HWND running = FindWindowA(kSaverClass, kSaverTitle))
        HandOverAndEnd(running);

    RSaver* saver = new (std::nothrow) RSaver;
    if (!saver)
        return 0;
    if (!saver->Init(instanceHandle)) {
        if (saver->mode == RunMode::Preview)
            SayCannotStartInHost(saver->parentWindow); // no box behind the host's window
        else
            MessageBoxA(saver->mainWindow, "Initialization failed...", "Halvane", MB_OK);
        return 0;
    }
    saver->Run();
    if (saver->mode == RunMode::Preview || saver->mode == RunMode::Saver ||
        saver->mode == RunMode::Test)
        ShowCursor(TRUE);
    delete saver;
    TerminateProcess(GetCurrentProcess(), 0);
    return 0;
}
