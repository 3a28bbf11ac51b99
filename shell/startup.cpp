// Start-up by mode and the dispatch of a run: RSaver::Init, RSaver::Run,
// RSaver::EndSaver, and the prompt for a missing Direct3D.
#include "shell/saver.h"

#include "device/direct3d.h"
#include "shell/directx_prompt.h"
#include "shell/open_address.h"
#include "shell/settings.h"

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
    mode = ParseCommandLine(GetCommandLineA());
    EnumerateDisplays();
#ifndef HALVANE_STUB
    if (mode == RunMode::Saver)
        walker.rateFactor = 4.5f;
#endif
    switch (mode) {
    case RunMode::Config:
        if (!LoadDirect3D())
            ShowDirectXPrompt();
        return true;
    case RunMode::Saver:
        if (!LoadDirect3D())
            ShowDirectXPrompt();
        break;
    case RunMode::Preview:
    case RunMode::Test:
        break;
    case RunMode::Password:
        return true;
    }
    if (!CreateSaverWindows()) {
        initFailed = true;
        return false;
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

void RSaver::EndSaver() {
    if (mode == RunMode::Saver || mode == RunMode::Test)
        Shutdown();
}
