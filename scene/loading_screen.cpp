// RSaver::DrawLoadingScreen: one presented frame of the loading screen, the
// picture with the loading bar below it, the bar's interior revealed from the
// left as the progress step falls from 6 to 0.
#include <cstring>

#include "d3dx/d3dx.h"
#include "device/direct3d.h"
#include "device/frame_capture.h"
#include "device/present_hold.h"
#include "scene/loading_quads.h"
#include "scene/quad_vertex.h"
#include "shell/saver.h"

namespace {

// Puts up one frame of the loading screen made of three quads. Three helpers describe the quads by
// edges, colour and offset; WriteQuad turns a description into six vertices, and DrawLoadingScreen
// sends them one after another through the shared vertex buffer. Of the quads, only the black
// cover depends on the step, and it is drawn last so that it hides part of the bar.
void WriteQuad(QuadVertex* vertices, const LoadingQuad& quad) {
    // Two triangles: (right, bottom), (left, bottom), (left, top), then
    // (right, bottom), (left, top), (right, top).
    const float xs[6] = {quad.right, quad.left, quad.left, quad.right, quad.left, quad.right};
    const float ys[6] = {quad.bottom, quad.bottom, quad.top, quad.bottom, quad.top, quad.top};
    // v grows downward in a texture, so the bottom corners take the larger v. The ranges stop at
    // 0.99, just short of the far edges.
    const float us[6] = {0.99f, 0.0f, 0.0f, 0.99f, 0.0f, 0.99f};
    const float vs[6] = {0.99f, 0.99f, 0.01f, 0.99f, 0.01f, 0.01f};
    for (int i = 0; i < 6; ++i) {
        QuadVertex& v = vertices[i];
        v.x = xs[i];
        v.y = ys[i];
        v.z = 0.0f;
        v.colour = quad.colour;
        v.u0 = us[i];
        v.v0 = vs[i];
    }
}

} // namespace

LoadingQuad LoadingPictureQuad() {
    return {-0.11f, 0.11f, -0.11f, 0.11f, 0xFFFFFFFF, 0, 0, 0.5f};
}

LoadingQuad LoadingBarQuad() {
    return {-0.06f, 0.06f, -0.00375f, 0.00375f, 0xFFFFFFFF, 0, -0.12f, 0.5f};
}

// The right edge stays at x = 0.0536 and the left edge moves. Step 6 gives w = 0.0528 and a cover
// from -0.052 to 0.0536; step 3 gives 0.0008 to 0.0536; step 0 gives zero width, so the whole bar
// shows.
LoadingQuad LoadingCoverQuad(int step) {
    float w = static_cast<float>(step) / 6.0f * 0.0528f;
    return {-2.0f * w, 0.0f, -0.00375f, 0.00375f, 0xFF000000, 0.0536f, -0.12f, 0.5f};
}

void RSaver::DrawLoadingScreen(int step) {
    theDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00000000, 1.0f, 0);
    theDevice->BeginScene();

    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    theDevice->SetTransform(D3DTS_WORLD, &identity);
    D3DXVECTOR3 eye(0, 0, 0), at(0, 0, 1), up(0, 1, 0);
    D3DXMATRIX view;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    theDevice->SetTransform(D3DTS_VIEW, &view);

    SetRenderStateCached(D3DRS_CULLMODE, D3DCULL_NONE);
    SetRenderStateCached(D3DRS_ZENABLE, FALSE);
    SetRenderStateCached(D3DRS_ZWRITEENABLE, FALSE);
    SetSamplerStateCached(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    SetSamplerStateCached(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    theDevice->SetFVF(kQuadVertexFvf);

    // Other drawing code sets these three on the device directly.
    textureStageStateCache[0][D3DTSS_COLOROP] = 0x00FFFFFF;
    textureStageStateCache[0][D3DTSS_COLORARG1] = 0x00FFFFFF;
    textureStageStateCache[0][D3DTSS_COLORARG2] = 0x00FFFFFF;
    SetTextureStageStateCached(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    SetTextureStageStateCached(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    SetTextureStageStateCached(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    SetTextureStageStateCached(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    SetTextureStageStateCached(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    SetTextureStageStateCached(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);

    const LoadingQuad quads[3] = {LoadingPictureQuad(), LoadingBarQuad(), LoadingCoverQuad(step)};
    IDirect3DTexture9* textures[3] = {logoTexture, barTexture, nullptr};
    for (int i = 0; i < 3; ++i) {
        void* data = nullptr;
        if (FAILED(theTempVertexBuffer->Lock(0, 6 * sizeof(QuadVertex), &data, D3DLOCK_DISCARD)))
            return;
        QuadVertex vertices[6];
        std::memset(vertices, 0, sizeof(vertices));
        WriteQuad(vertices, quads[i]);
        std::memcpy(data, vertices, sizeof(vertices));
        theTempVertexBuffer->Unlock();

        theDevice->SetStreamSource(0, theTempVertexBuffer, 0, sizeof(QuadVertex));
        theDevice->SetTexture(0, textures[i]);
        theMatrixStack->Push();
        theMatrixStack->Translate(quads[i].offsetX, quads[i].offsetY, quads[i].offsetZ);
        theDevice->SetTransform(D3DTS_WORLD, theMatrixStack->GetTop());
        theDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);
        theMatrixStack->Pop();
    }

    SetRenderStateCached(D3DRS_CULLMODE, D3DCULL_CW);
    theDevice->EndScene();
    CaptureLoadingScreen(step);
    HoldLoadingPresentIfAsked(step);
    theDevice->Present(nullptr, nullptr, nullptr, nullptr);
    LoadingStepShown();
}
