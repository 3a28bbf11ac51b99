// The screensaver file's start-up and loop: RSaver::Init and RSaver::RunLoop.
// It makes a window only for the preview and test modes; for a full-screen
// run it starts the main program instead.
#include "shell/saver.h"

#include "device/direct3d.h"
#include "shell/directx_prompt.h"
#include "shell/settings.h"

bool RSaver::Init(HINSTANCE instanceHandle) {
    exitOnMouse = ReadSettingInt("Settings", "ExitOnMouse", 0) != 0;
    instance = instanceHandle;
    mode = ParseCommandLine(GetCommandLineA());
    EnumerateDisplays();
    switch (mode) {
    case RunMode::Config:
        if (!LoadDirect3D())
            ShowDirectXPrompt();
        return true;
    case RunMode::Preview:
    case RunMode::Test:
        if (!CreateSaverWindows()) {
            initFailed = true;
            return false;
        }
        return true;
    case RunMode::Saver:
    case RunMode::Password:
        return true;
    }
    return true;
}

int RSaver::RunLoop() {
    InitializeCriticalSection(&frameLock);
    // The loop leaves through the guard, as the main program's does.
    try {
        if (mode == RunMode::Preview) {
            MSG message = {};
            while (GetMessageA(&message, nullptr, 0, 0) > 0) {
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
        } else {
            LaunchMainProgram();
        }
        throw 0;
    } catch (...) {
    }
    DeleteCriticalSection(&frameLock);
    return 0;
}

// Nothing of a full-screen run lives in this program: no run to end.
void RSaver::EndSaver() {}
