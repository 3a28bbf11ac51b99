// The screensaver file's start-up and dispatch: RSaver::Init, RSaver::Run and
// the loop. It makes a window only for the preview and test modes; for a
// full-screen run it starts the main program instead.
#include "shell/saver.h"

#include "device/direct3d.h"
#include "shell/command_line.h"
#include "shell/directx_prompt.h"
#include "shell/open_address.h"
#include "shell/settings.h"
#include "stub/stub_title.h"

namespace {

// The test switch looks for its own configuration window: the shared rule of
// RSaver::ParseCommandLine is for the main program, whose "/t" looks for the
// settings dialog.
RunMode ParseStubCommandLine(RSaver& saver, const char* commandLine) {
    if (ParseSwitches(commandLine).mode != RunMode::Test)
        return saver.ParseCommandLine(commandLine);
    saver.parentWindow = nullptr;
    if (HWND running = FindWindowA(nullptr, kStubTestTitle)) {
        SetForegroundWindow(running);
        ShowWindow(running, SW_SHOWDEFAULT);
        SetFocus(running);
        TerminateProcess(GetCurrentProcess(), 0);
    }
    return RunMode::Test;
}

} // namespace

// The same prompt as the main program's: no Direct3D for the dialog's test.
void ShowDirectXPrompt() {
    int answer = MessageBoxA(nullptr,
                             "Halvane requires DirectX 9.0 or later. Download latest version of "
                             "DirectX?",
                             "Halvane Error", MB_YESNO | MB_ICONQUESTION);
    if (answer == IDYES)
        OpenAddress(HALVANE_DIRECTX_PAGE);
    TerminateProcess(GetCurrentProcess(), 0);
}

bool RSaver::Init(HINSTANCE instanceHandle) {
    exitOnMouse = ReadSettingInt("Settings", "ExitOnMouse", 0) != 0;
    instance = instanceHandle;
    mode = ParseStubCommandLine(*this, GetCommandLineA());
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

int RSaver::Run() {
    switch (mode) {
    case RunMode::Config:
        if (!initFailed)
            ShowConfigDialog();
        break;
    case RunMode::Preview:
    case RunMode::Saver:
        RunLoop();
        break;
    case RunMode::Test:
    case RunMode::Password:
        break;
    }
    return 0;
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
