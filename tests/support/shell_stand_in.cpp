// Stand-ins for the shell's part of RSaver and for the settings store.
#include "tests/support/shell_stand_in.h"

#include <cstring>

#include "device/direct3d.h"
#include "shell/run_mode.h"
#include "shell/saver.h"
#include "shell/settings.h"

// Lets tests build an RSaver whose window procedures do nothing, and answers settings from a map.
// The constructor publishes the object through theSaver and fills its state caches; EndSaver
// counts calls and may release the device. These globals outlive a single test, so a test that
// changes one must restore it.
std::map<std::string, int> testSettings;
int endSaverCalls = 0;
bool endSaverReleasesDevice = true;

RSaver* theSaver = nullptr;
SaverError saverError = SaverErrorNone;

RSaver::RSaver() {
    theSaver = this; // the sun reads the view values through it
    FillCachesAsAtWindowCreation(*this);
}
RSaver::~RSaver() = default;
INT_PTR RSaver::DialogProc(HWND, UINT, WPARAM, LPARAM) {
    return 0;
}
void RSaver::ShowConfigDialog() {}
void RSaver::EmptyHook(DWORD, DWORD) {}
LRESULT RSaver::WindowProc(HWND, UINT, WPARAM, LPARAM) {
    return 0;
}

// The shell watches the loading steps (frame_watchdog.h); no watchdog here.
void RSaver::LoadingStepShown() {}

void RSaver::EndSaver() {
    ++endSaverCalls;
    if (!endSaverReleasesDevice)
        return;
    rendering = false;
    // Clearing the pointer keeps a second EndSaver call from releasing the device twice.
    if (theDevice) {
        theDevice->Release();
        theDevice = nullptr;
    }
}

int ReadSettingInt(const char* subkey, const char* valueName, int defaultValue) {
    auto it = testSettings.find(std::string(subkey) + "/" + valueName);
    return it == testSettings.end() ? defaultValue : it->second;
}

void FillCachesAsAtWindowCreation(RSaver& saver) {
    // sizeof covers the whole cache only while the member is an array, not a pointer.
    std::memset(saver.renderStateCache, 0xFF, sizeof(saver.renderStateCache));
    std::memset(saver.samplerStateCache, 0xFF, sizeof(saver.samplerStateCache));
    std::memset(saver.textureStageStateCache, 0xFF, sizeof(saver.textureStageStateCache));
}
