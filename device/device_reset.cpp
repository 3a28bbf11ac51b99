// Recovery of a device: the reset to full-screen parameters, the base render
// states, and the check at the start of every frame.
#include <cstring>

#include "device/direct3d.h"
#include "device/frame_check.h"
#include "shell/saver.h"

bool RSaver::ResetDevice(UINT backBufferWidth, UINT backBufferHeight, HWND deviceWindow) {
    D3DDISPLAYMODE displayMode;
    if (FAILED(theDirect3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &displayMode)))
        return false;

    D3DPRESENT_PARAMETERS present;
    std::memset(&present, 0, sizeof(present));
    present.BackBufferWidth = backBufferWidth;
    present.BackBufferHeight = backBufferHeight;
    present.BackBufferFormat = displayMode.Format;
    present.BackBufferCount = 1;
    present.MultiSampleType = D3DMULTISAMPLE_NONE;
    present.SwapEffect = D3DSWAPEFFECT_DISCARD;
    present.hDeviceWindow = deviceWindow;
    present.Windowed = FALSE;
    present.EnableAutoDepthStencil = TRUE;
    present.AutoDepthStencilFormat = D3DFMT_D16;
    present.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
    return theDevice->Reset(&present) == D3D_OK;
}

void RSaver::ApplyBaseRenderStates() {
    SetRenderStateCached(D3DRS_CULLMODE, D3DCULL_CW);
    SetRenderStateCached(D3DRS_LIGHTING, FALSE);
    SetRenderStateCached(D3DRS_ZENABLE, D3DZB_TRUE);
    SetRenderStateCached(D3DRS_FOGENABLE, FALSE);
    SetRenderStateCached(D3DRS_ALPHABLENDENABLE, TRUE);
    SetRenderStateCached(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    SetRenderStateCached(D3DRS_DITHERENABLE, TRUE);
    SetRenderStateCached(D3DRS_ZFUNC, D3DCMP_LESS);
    SetRenderStateCached(D3DRS_NORMALIZENORMALS, FALSE);
    SetRenderStateCached(D3DRS_COLORVERTEX, TRUE);
    SetRenderStateCached(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    SetRenderStateCached(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}

void InvalidateStateCaches(RSaver& saver) {
    std::memset(saver.renderStateCache, 0xFF, sizeof(saver.renderStateCache));
    std::memset(saver.samplerStateCache, 0xFF, sizeof(saver.samplerStateCache));
    std::memset(saver.textureStageStateCache, 0xFF, sizeof(saver.textureStageStateCache));
}

bool CheckDeviceAtFrameStart(RSaver& saver) {
    HRESULT level = theDevice->TestCooperativeLevel();
    if (level >= 0)
        return true;

    // In the full-screen run this shuts the saver down and releases the device.
    saver.EndSaver();
    if (!theDevice)
        return false;

    if (level == D3DERR_DEVICELOST)
        return false;
    if (level == D3DERR_DEVICENOTRESET) {
        if (!saver.ResetDevice(saver.width, saver.height, saver.mainWindow)) {
            saver.EndSaver();
            return false;
        }
        // A reset puts every state back to the device's defaults, so the
        // cached values no longer describe the device.
        InvalidateStateCaches(saver);
        saver.ApplyBaseRenderStates();
        return true;
    }
    return true;
}
