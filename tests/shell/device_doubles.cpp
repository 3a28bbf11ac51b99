// The doubles behind DeviceDoubles.
#include "tests/shell/device_doubles.h"

#include "device/direct3d.h"
#include "device/frame_capture.h"
#include "scene/scene_message.h"
#include "shell/saver.h"

DeviceDoubles deviceDoubles;

HMODULE direct3DLibrary = nullptr;
Direct3DCreate9Entry direct3DCreate9 = nullptr;
IDirect3D9* theDirect3D = nullptr;
IDirect3DDevice9* theDevice = nullptr;
ID3DXMatrixStack* theMatrixStack = nullptr;
int monitorType = 0;
SceneMessageBoxFunction sceneMessageBox = &MessageBoxA;

// Nothing is drawn, so there is nothing to report.
void WriteRunReport(const char*, unsigned long) {}

bool LoadDirect3D() {
    return deviceDoubles.loadDirect3D;
}

// Counts the attempt before deciding the outcome, so failed ones are included. saverError is
// written only on failure and otherwise keeps its earlier value.
bool RSaver::CreateDevice() {
    ++deviceDoubles.createDeviceCalls;
    if (!deviceDoubles.createDevice)
        saverError = deviceDoubles.errorOnFailure;
    return deviceDoubles.createDevice;
}

void RSaver::SetMainProjection(WORD, WORD) {
    ++deviceDoubles.projectionCalls;
}

// The count goes up before the callback, so onFrame already sees the current frame included, and
// it may change the saver it is handed.
void RSaver::RenderFrame() {
    ++deviceDoubles.frames;
    if (deviceDoubles.onFrame)
        deviceDoubles.onFrame(*this);
}

void RSaver::ReleaseScene() {
    rendering = false;
    ++deviceDoubles.releaseSceneCalls;
}
