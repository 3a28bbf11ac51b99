// RSaver::BuildScene and RSaver::ReleaseScene: the camera, the quad buffers,
// the first device states and the loading-screen textures, then the sky, the
// planet in five steps and the sun, with a loading-screen frame after each
// piece of work.
#include <cstring>
#include <new>

#include "d3dx/d3dx.h"
#include "device/direct3d.h"
#include "flight/camera.h"
#include "scene/default_pool.h"
#include "scene/mars_globe.h"
#include "scene/quad_vertex.h"
#include "scene/scene_globals.h"
#include "scene/scene_message.h"
#include "scene/sky_sphere.h"
#include "scene/sun_pass.h"
#include "shell/saver.h"

namespace {

// Builds the scene's objects on theDevice in a fixed order and takes them down again. The device
// states, both loading textures and the projection are set up before the first loading-screen
// frame; sky, planet and sun follow. A failing step shows its message and makes BuildScene return
// false, leaving what was already made in the globals and members. ReleaseScene tests those
// pointers one by one, so it can also clear a partly built scene.
constexpr int kBarTextureResource = 234;
constexpr int kLogoTextureResource = 235;

// Stops the build: cursor back, the failure's own message, false.
bool SceneFailure(HWND owner, const char* text) {
    // The cursor comes back before the message box, which waits for the user. The constant false
    // lets callers report and leave in one return statement.
    ShowCursor(TRUE);
    sceneMessageBox(owner, text, "Halvane Error", MB_OK);
    return false;
}

HRESULT LoadLoadingTexture(HMODULE module, int resource, UINT width, UINT height,
                           IDirect3DTexture9** texture) {
    // The image is scaled to width x height with the default filter and gets a full mip chain made
    // by point sampling; the colour key 0 turns keying off. Textures in the default pool must be
    // released before the device can be reset.
    return D3DXCreateTextureFromResourceExA(theDevice, module, MAKEINTRESOURCEA(resource), width,
                                            height, D3DX_DEFAULT, 0, D3DFMT_A8R8G8B8,
                                            D3DPOOL_DEFAULT, D3DX_DEFAULT, D3DX_FILTER_POINT, 0,
                                            nullptr, nullptr, texture);
}

} // namespace

bool RSaver::BuildScene() {
    if (!rendering)
        return true;

    theCamera = new CCamera();
    theCamera->eye = D3DXVECTOR3(0, 5, 0);
    theCamera->lookAt = D3DXVECTOR3(0, 0, 5);
    theCamera->up = D3DXVECTOR3(0, 1, 0);
    theCamera->aspect = 1.33333f;
    theCamera->farPlane = 9600.0f;
    theCamera->nearPlane = 0.1f;
    theCamera->fov = 3.14159265358979f / 4;
    theCamera->changed = true;

    if (FAILED(CreateQuadBuffer(6, &theTempVertexBuffer)))
        return SceneFailure(mainWindow, "Unable to create temp vertex buffer");
    if (FAILED(CreateQuadBuffer(4, &theTempVertexBuffer2)))
        // The numero sign is 0xB9 in code page 1251, the text's code page.
        return SceneFailure(mainWindow, "Unable to create temp vertex buffer \xB9"
                                        "2");

    SetRenderStateCached(D3DRS_CULLMODE, D3DCULL_CW);
    SetRenderStateCached(D3DRS_LIGHTING, FALSE);
    SetRenderStateCached(D3DRS_ZENABLE, D3DZB_TRUE);
    SetRenderStateCached(D3DRS_FOGENABLE, FALSE);
    SetRenderStateCached(D3DRS_ALPHABLENDENABLE, TRUE);
    SetRenderStateCached(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    SetRenderStateCached(D3DRS_DITHERENABLE, TRUE);
    SetRenderStateCached(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    SetRenderStateCached(D3DRS_NORMALIZENORMALS, FALSE);
    SetRenderStateCached(D3DRS_COLORVERTEX, TRUE);

    D3DCAPS9 caps;
    std::memset(&caps, 0, sizeof(caps));
    theDevice->GetDeviceCaps(&caps);
    DWORD anisotropy = caps.MaxAnisotropy ? caps.MaxAnisotropy : 1;
    for (DWORD sampler = 0; sampler < 4; ++sampler) {
        SetSamplerStateCached(sampler, D3DSAMP_MAGFILTER, D3DTEXF_ANISOTROPIC);
        SetSamplerStateCached(sampler, D3DSAMP_MINFILTER, D3DTEXF_ANISOTROPIC);
        SetSamplerStateCached(sampler, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
        SetSamplerStateCached(sampler, D3DSAMP_MAXANISOTROPY, anisotropy);
    }

    SetRenderStateCached(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    SetRenderStateCached(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    SetTextureStageStateCached(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    SetTextureStageStateCached(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    SetTextureStageStateCached(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    SetTextureStageStateCached(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    SetTextureStageStateCached(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    SetTextureStageStateCached(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);

    if (FAILED(LoadLoadingTexture(instance, kLogoTextureResource, 512, 512, &logoTexture)) ||
        !logoTexture)
        return SceneFailure(mainWindow, "Unable to create texture - Mars Logo");
    if (FAILED(LoadLoadingTexture(instance, kBarTextureResource, 256, 16, &barTexture)) ||
        !barTexture)
        return SceneFailure(mainWindow, "Unable to create texture - Loading Bar");

    SetMainProjection(static_cast<WORD>(width), static_cast<WORD>(height));
    DrawLoadingScreen(6);

    sky = new (std::nothrow) CSkySphere();
    if (!sky || !sky->Create(instance))
        return SceneFailure(mainWindow, "Unable to create sky");
    DrawLoadingScreen(5);

    mars = new (std::nothrow) CMarsGlobe();
    if (!mars)
        return SceneFailure(mainWindow, "Unable to create mars");
    for (int step = 5; step >= 1; --step) {
        if (!mars->Create(step, instance))
            return SceneFailure(mainWindow, "Unable to create mars");
        DrawLoadingScreen(step - 1);
    }

    if (!CreateSunPass(*this))
        return SceneFailure(mainWindow, "Unable to create sun");

    lastFrameTick = GetTickCount();
    return true;
}

void RSaver::ReleaseScene() {
    // Until rendering is set again, BuildScene returns true without building.
    rendering = false;
    if (sky) {
        sky->Release();
        delete sky;
        sky = nullptr;
    }
    if (mars) {
        mars->Release();
        delete mars;
        mars = nullptr;
    }
    // Called without a check, so it also runs when the build stopped before CreateSunPass.
    ReleaseSunPass(*this);
    if (barTexture) {
        barTexture->Release();
        barTexture = nullptr;
    }
    if (logoTexture) {
        logoTexture->Release();
        logoTexture = nullptr;
    }
    // Deleting a null pointer does nothing, so no test is needed, unlike the Release calls around
    // it.
    delete theCamera;
    theCamera = nullptr;
    if (theTempVertexBuffer) {
        theTempVertexBuffer->Release();
        theTempVertexBuffer = nullptr;
    }
    // Cleared after release like the others, so a second call skips it.
    if (theTempVertexBuffer2) {
        theTempVertexBuffer2->Release();
        theTempVertexBuffer2 = nullptr;
    }
}
