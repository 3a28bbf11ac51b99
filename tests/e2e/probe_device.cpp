// The saver probe's device and scene: doubles that draw nothing, so that the
// real entry point, shell and windows can be driven end to end before (or
// without) a graphics device. Each frame writes the frame count to the file
// named by HALVANE_PROBE_FRAMES, if set.
#include "device/direct3d.h"
#include "device/frame_capture.h"
#include "scene/scene_message.h"
#include "shell/saver.h"

#include <cstdio>
#include <cstdlib>

HMODULE direct3DLibrary = nullptr;
Direct3DCreate9Entry direct3DCreate9 = nullptr;
IDirect3D9* theDirect3D = nullptr;
IDirect3DDevice9* theDevice = nullptr;
ID3DXMatrixStack* theMatrixStack = nullptr;
int monitorType = 0;
SceneMessageBoxFunction sceneMessageBox = &MessageBoxA;

// Nothing is drawn, so there is nothing to report.
void WriteRunReport(const char*, unsigned long) {}

namespace {
unsigned framesDrawn = 0;
} // namespace

bool LoadDirect3D() {
    return std::getenv("HALVANE_PROBE_NO_D3D") == nullptr;
}

bool RSaver::CreateDevice() {
    if (const char* error = std::getenv("HALVANE_PROBE_DEVICE_ERROR")) {
        saverError = static_cast<SaverError>(std::atoi(error));
        return false;
    }
    lastFrameTick = GetTickCount();
    return true;
}

void RSaver::SetMainProjection(WORD, WORD) {}

void RSaver::RenderFrame() {
    ++framesDrawn;
    if (const char* path = std::getenv("HALVANE_PROBE_FRAMES")) {
        if (FILE* file = std::fopen(path, "w")) {
            std::fprintf(file, "%u\n", framesDrawn);
            std::fclose(file);
        }
    }
}

void RSaver::ReleaseScene() {
    rendering = false;
}
