// RSaver::RenderFrame: one frame of the scene, in a fixed order. "Cached"
// states go through the state caches; the others go straight to the device,
// which the sky, the planet and the sun do for the states they own.
#include "d3dx/d3dx.h"
#include "device/direct3d.h"
#include "device/frame_capture.h"
#include "device/frame_check.h"
#include "device/present_hold.h"
#include "flight/camera.h"
#include "scene/fade.h"
#include "scene/heading.h"
#include "scene/mars_globe.h"
#include "scene/quad_vertex.h"
#include "scene/scene_globals.h"
#include "scene/sky_sphere.h"
#include "scene/sun_pass.h"
#include "shell/saver.h"

namespace {

// Draws one frame from back to front: sky, planet, sun, then the fade overlay, and presents it.
// The flight is advanced first, and its forward and up vectors steer the sun angle, the sky's eye
// and the camera, so all of them agree within a frame. The passes share one device and its state
// caches, so each section sets what the next needs and repairs what the previous one changed.
void SetView(const D3DXVECTOR3& eye, const D3DXVECTOR3& at, const D3DXVECTOR3& up) {
    D3DXMATRIX view;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    theDevice->SetTransform(D3DTS_VIEW, &view);
}

} // namespace

void RSaver::RenderFrame() {
    NoteSceneFrameStart();
    if (!CheckDeviceAtFrameStart(*this) || !FollowWindowSize(*this))
        return;

    theDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00000000, 1.0f, 0);
    theDevice->BeginScene();
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    theDevice->SetTransform(D3DTS_WORLD, &identity);

    auto [forward, up] = AdvanceFlight();

    AdvanceSunAngle(forward);

    SetRenderStateCached(D3DRS_ZWRITEENABLE, TRUE);
    SetRenderStateCached(D3DRS_ZENABLE, TRUE);
    SetRenderStateCached(D3DRS_CULLMODE, D3DCULL_CCW);
    theDevice->SetFVF(kQuadVertexFvf);
    // The sun and the lens flare set these three on the device directly.
    textureStageStateCache[0][D3DTSS_COLOROP] = 0x00FFFFFF;
    textureStageStateCache[0][D3DTSS_COLORARG1] = 0x00FFFFFF;
    textureStageStateCache[0][D3DTSS_COLORARG2] = 0x00FFFFFF;
    SetTextureStageStateCached(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    SetTextureStageStateCached(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    SetTextureStageStateCached(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    SetTextureStageStateCached(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    SetTextureStageStateCached(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    SetTextureStageStateCached(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    theDevice->SetSamplerState(1, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    theDevice->SetSamplerState(1, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    // The colour map is read with the filters the sky leaves on sampler 0.
    theDevice->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    theDevice->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    theDevice->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);

    auto [eye, target] = PlaceCamera(forward, up);
    SetView(eye, target, up);

    // The surface's program writes alpha 1, so blending it would give back
    // its own colours at the cost of reading every pixel beneath: it is drawn
    // opaque, and the shell turns blending on for itself.
    theDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    theDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    theDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    if (mars)
        mars->DrawSurface(orbitDistance);
    theDevice->SetTexture(1, nullptr);

    // Sky: its own wide projection, the eye just inside the sphere opposite
    // the view direction, so the stars turn with the view but never move.
    // It lies behind everything, so it is drawn at the far plane after the
    // opaque surface and only where that left the depth buffer clear: the
    // sky under the planet, which no one sees, is not shaded.
    SetRenderStateCached(D3DRS_CULLMODE, D3DCULL_CW);
    SetRenderStateCached(D3DRS_ALPHABLENDENABLE, FALSE);
    SetRenderStateCached(D3DRS_ZENABLE, TRUE);
    SetRenderStateCached(D3DRS_ZWRITEENABLE, FALSE);
    theDevice->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    D3DVIEWPORT9 viewport = {};
    theDevice->GetViewport(&viewport);
    D3DVIEWPORT9 farPlane = viewport;
    farPlane.MinZ = farPlane.MaxZ = 1.0f;
    theDevice->SetViewport(&farPlane);
    SetSkyProjection();
    SetView(forward * -99.0f, D3DXVECTOR3(0, 0, 0), up);
    if (sky)
        sky->Draw();
    SetMainProjection(projWidth, projHeight);
    theDevice->SetViewport(&viewport);
    theDevice->SetFVF(kQuadVertexFvf);

    // The atmosphere shell blends over the surface and the sky.
    SetRenderStateCached(D3DRS_CULLMODE, D3DCULL_CCW);
    theDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    if (mars)
        mars->DrawShell();

    SetRenderStateCached(D3DRS_CULLMODE, D3DCULL_NONE);
    theDevice->SetRenderState(D3DRS_ZENABLE, TRUE);
    theDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    theDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    theDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    SetView(eye, target, up);
    DrawSunPass(*this, sunAngle, target - eye, 0.6f - orbitDistance / 35.0f);

    SetRenderStateCached(D3DRS_ALPHABLENDENABLE, TRUE);
    SetTextureStageStateCached(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    SetTextureStageStateCached(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    SetSamplerStateCached(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    SetSamplerStateCached(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    SetRenderStateCached(D3DRS_ZENABLE, FALSE);
    SetRenderStateCached(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    SetRenderStateCached(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    theDevice->SetTransform(D3DTS_WORLD, theMatrixStack->GetTop());
    SetView(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 1), D3DXVECTOR3(0, 1, 0));
    theDevice->SetTexture(1, nullptr);
    theDevice->SetFVF(kQuadVertexFvf);

    if (fade > 0.0f) {
        SetRenderStateCached(D3DRS_ALPHABLENDENABLE, TRUE);
        theDevice->SetTexture(0, nullptr);
        void* data = nullptr;
        // Without the buffer the frame is abandoned before it is shown; the
        // fade stays where it was and the next frame tries again.
        if (FAILED(theTempVertexBuffer->Lock(0, 6 * sizeof(QuadVertex), &data, D3DLOCK_DISCARD)))
            return;
        DWORD colour = FadeOverlayColour(fade);
        const float xs[6] = {1.3f, -1.3f, -1.3f, -1.3f, 1.3f, 1.3f};
        const float ys[6] = {-1.0f, -1.0f, 1.0f, 1.0f, -1.0f, 1.0f};
        QuadVertex* vertices = static_cast<QuadVertex*>(data);
        for (int i = 0; i < 6; ++i) {
            vertices[i].x = xs[i];
            vertices[i].y = ys[i];
            vertices[i].z = 0.5f;
            vertices[i].colour = colour;
        }
        theTempVertexBuffer->Unlock();
        theDevice->SetStreamSource(0, theTempVertexBuffer, 0, sizeof(QuadVertex));
        theMatrixStack->Push();
        theMatrixStack->Translate(0.0f, 0.0f, 1.0f);
        theDevice->SetTransform(D3DTS_WORLD, theMatrixStack->GetTop());
        theDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);
        theMatrixStack->Pop();
        fade -= 0.075f;
    }

    SetRenderStateCached(D3DRS_CULLMODE, D3DCULL_CW);
    SetRenderStateCached(D3DRS_ZENABLE, TRUE);
    theDevice->EndScene();
    CaptureSceneFrame();
    HoldScenePresentIfAsked();
    theDevice->Present(nullptr, nullptr, nullptr, nullptr);
    NoteSceneFramePresented(*this);
}
