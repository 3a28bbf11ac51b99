// The lens flare: every element of the flare table along the flare axis.
#include "d3dx/d3dx.h"
#include "device/direct3d.h"
#include "scene/quad_vertex.h"
#include "sun/flare_table.h"
#include "sun/sprite_quad.h"
#include "sun/sun.h"

namespace {

DWORD FlareColour(const FlareElement& element, DWORD alphaByte) {
    const DWORD red = static_cast<DWORD>(element.red * 255.0f);
    const DWORD green = static_cast<DWORD>(element.green * 255.0f);
    const DWORD blue = static_cast<DWORD>(element.blue * 255.0f);
    return alphaByte << 24 | red << 16 | green << 8 | blue;
}

} // namespace

void CSun::DrawFlare(float strength, const float* P, const float* D) {
    // Blend factors, colour operation and the depth test are the sun's.
    theDevice->SetFVF(kQuadVertexFvf);
    theDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    theDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    theDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    theDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    theDevice->SetTexture(0, flareBaseTexture);
    if (flareElementCount <= 0)
        return;

    // One strength for every element; below 1 the elements add nothing.
    const DWORD alphaByte = static_cast<DWORD>(strength);
    for (int i = 0; i < flareElementCount; ++i) {
        const FlareElement& element = flareElements[i];
        theDevice->SetTexture(0, flareShapes[element.slot]);
        DrawFlareQuad(element.size * 0.4f, P[0] + element.position * D[0],
                      P[1] + element.position * D[1], P[2] + element.position * D[2],
                      FlareColour(element, alphaByte));
    }
}

void CSun::DrawFlareQuad(float halfSize, float x, float y, float z, DWORD colour) {
    void* data = nullptr;
    // A missing buffer or a failed lock costs this one element.
    if (!quadBuffer || FAILED(quadBuffer->Lock(0, 4 * sizeof(QuadVertex), &data, D3DLOCK_DISCARD)))
        return;
    WriteSpriteQuad(static_cast<QuadVertex*>(data), upAxis * halfSize, sideAxis * halfSize, colour);
    quadBuffer->Unlock();

    theDevice->SetStreamSource(0, quadBuffer, 0, sizeof(QuadVertex));
    theDevice->SetFVF(kQuadVertexFvf);
    theMatrixStack->Push();
    theMatrixStack->Translate(x, y, z);
    theDevice->SetTransform(D3DTS_WORLD, theMatrixStack->GetTop());
    theDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    theMatrixStack->Pop();
}
