// Start-up by mode and the end of a run: RSaver::Init and RSaver::EndSaver.
#include "shell/saver.h"

#include "device/direct3d.h"
#include "shell/directx_prompt.h"
#include "shell/saver_claim.h"
#include "shell/settings.h"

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
        ClaimScreenOrHandOver();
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

// Config, Preview and Password runs pass through without any teardown here.
void RSaver::EndSaver() {
    if (mode == RunMode::Saver || mode == RunMode::Test)
        Shutdown();
}
