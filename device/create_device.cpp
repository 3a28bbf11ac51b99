// RSaver::CreateDevice: the Direct3D object, the capability check, the one
// full-screen device with optional antialiasing, the matrix stack, and then
// the scene behind the loading screen.
#include <cstring>

#include "d3dx/d3dx.h"
#include "d3dx/resource_prefetch.h"
#include "device/direct3d.h"
#include "device/preview_aid.h"
#include "scene/scene_message.h"
#include "shell/run_mode.h"
#include "shell/saver.h"
#include "shell/settings.h"

namespace {

// The antialiasing the hardware allows for the depth format: 4 samples, else
// 2, else none.
D3DMULTISAMPLE_TYPE ChooseMultiSample(IDirect3D9* direct3D) {
    // The format asked about here must stay the same as AutoDepthStencilFormat in CreateDevice, or
    // the answer would concern a different depth buffer.
    if (direct3D->CheckDeviceMultiSampleType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_D16, FALSE,
                                             D3DMULTISAMPLE_4_SAMPLES, nullptr) == D3D_OK)
        return D3DMULTISAMPLE_4_SAMPLES;
    if (direct3D->CheckDeviceMultiSampleType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_D16, FALSE,
                                             D3DMULTISAMPLE_2_SAMPLES, nullptr) == D3D_OK)
        return D3DMULTISAMPLE_2_SAMPLES;
    return D3DMULTISAMPLE_NONE;
}

} // namespace

bool RSaver::CreateDevice() {
    // The scene's large pictures and meshes are read on threads of their own
    // from here on: making the Direct3D object loads the GL on this thread
    // alone and leaves the other processors idle for some tens of
    // milliseconds, which the normal map's decoding would otherwise take
    // from the loading work later.
    StartResourcePrefetch(instance, nullptr);

    theDirect3D = direct3DCreate9 ? direct3DCreate9(D3D_SDK_VERSION) : nullptr;
    if (!theDirect3D) {
        saverError = NoDirect3D;
        return false;
    }

    D3DCAPS9 caps;
    std::memset(&caps, 0, sizeof(caps));
    if (SUCCEEDED(theDirect3D->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps)) &&
        (caps.PixelShaderVersion & 0xFFFF) < 0x0200) {
        ShowWindow(mainWindow, SW_HIDE);
        ShowCursor(TRUE);
        saverError = NoDirect3D;
        sceneMessageBox(
            nullptr,
            "Screensaver requires videocard with Pixel Shader v2.0 support and will not "
            "work on this computer ",
            "Warning", MB_OK);
        Sleep(250);
        TerminateProcess(GetCurrentProcess(), 0);
    }

    // The back buffer never follows the display mode; the call is kept for
    // drivers that expect it before device creation.
    D3DDISPLAYMODE displayMode;
    theDirect3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &displayMode);

    width = GetSystemMetrics(SM_CXSCREEN);
    height = GetSystemMetrics(SM_CYSCREEN);
    monitorType = ReadSettingInt("Settings", "MonitorType", 0);
    int useFsaa = ReadSettingInt("Settings", "UseFSAA", 0);

    const PreviewAid& aid = thePreviewAid();
    bool windowed = aid.windowWidth > 0;
    if (windowed) {
        width = aid.windowWidth;
        height = aid.windowHeight;
        SetWindowPos(mainWindow, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (mode == RunMode::Saver) {
        // A window that did not get the screen's size was given its size by
        // the host it is drawn in (a screensaver daemon's window or preview):
        // the back buffer then has the window's size, and follows it.
        RECT client = {};
        if (GetClientRect(mainWindow, &client) && (static_cast<DWORD>(client.right) != width ||
                                                   static_cast<DWORD>(client.bottom) != height)) {
            followsWindow = true;
            width = client.right > 0 ? static_cast<DWORD>(client.right) : 1;
            height = client.bottom > 0 ? static_cast<DWORD>(client.bottom) : 1;
        }
    }

    D3DPRESENT_PARAMETERS present;
    std::memset(&present, 0, sizeof(present));
    present.BackBufferWidth = width;
    present.BackBufferHeight = height;
    present.BackBufferFormat = D3DFMT_X8R8G8B8;
    present.BackBufferCount = 1;
    present.MultiSampleType = D3DMULTISAMPLE_NONE;
    present.MultiSampleQuality = 0;
    present.SwapEffect = D3DSWAPEFFECT_DISCARD;
    present.hDeviceWindow = mainWindow;
    present.Windowed = windowed ? TRUE : FALSE;
    present.EnableAutoDepthStencil = TRUE;
    present.AutoDepthStencilFormat = D3DFMT_D16;
    present.Flags = 0;
    present.FullScreen_RefreshRateInHz = 0;
    present.PresentationInterval = D3DPRESENT_INTERVAL_ONE;

    if (useFsaa)
        present.MultiSampleType = ChooseMultiSample(theDirect3D);

    if (FAILED(theDirect3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, mainWindow,
                                         D3DCREATE_HARDWARE_VERTEXPROCESSING, &present,
                                         &theDevice)) &&
        FAILED(theDirect3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, mainWindow,
                                         D3DCREATE_SOFTWARE_VERTEXPROCESSING, &present,
                                         &theDevice))) {
        theDevice = nullptr;
        saverError = DeviceFailed;
        return false;
    }
    presentParameters = present;

    // Without a matrix stack the loop reports "Unknown error": saverError stays.
    if (FAILED(D3DXCreateMatrixStack(0, &theMatrixStack)))
        return false;

    if (!BuildScene()) {
        saverError = SceneFailed;
        return false;
    }
    return true;
}
