// The sun: creation, release and the sprites of each frame.
#include "sun/sun.h"

#include <cmath>

#include "d3dx/d3dx.h"
#include "device/direct3d.h"
#include "scene/quad_vertex.h"
#include "shell/saver.h"
#include "sun/flare_table.h"
#include "sun/sprite_quad.h"
#include "sun/sun_occlusion.h"
#include "sun/sun_sprites.h"

namespace {

constexpr float kSunDistance = 50.0f;
constexpr UINT kQuadBytes = 4 * sizeof(QuadVertex);
// frameCounter runs 0..79: ten star pictures of eight frames each, should the
// stars ever be animated. The drawn pictures are fixed.
constexpr int kLastFrameCount = 79;

IDirect3DTexture9* LoadSunTexture(int resource, DWORD mipFilter) {
    IDirect3DTexture9* texture = nullptr;
    D3DXCreateTextureFromResourceExA(theDevice, theSaver->instance, MAKEINTRESOURCEA(resource),
                                     D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_A8R8G8B8,
                                     D3DPOOL_MANAGED, D3DX_DEFAULT, mipFilter, 0, nullptr, nullptr,
                                     &texture);
    return texture;
}

void ReleaseTexture(IDirect3DTexture9*& texture) {
    if (texture) {
        texture->Release();
        texture = nullptr;
    }
}

DWORD SpriteColour(const SunSprite& sprite, float alphaWeight) {
    const DWORD alpha = static_cast<DWORD>(sprite.alpha * alphaWeight);
    return alpha << 24 | sprite.rgb;
}

} // namespace

bool CSun::Create() {
    BuildFlareTable();

    flareBaseTexture = LoadSunTexture(371, D3DX_FILTER_POINT);
    haloTexture = LoadSunTexture(360, D3DX_FILTER_POINT);
    discTexture = LoadSunTexture(363, D3DX_FILTER_POINT);
    broadRaysTexture = LoadSunTexture(362, D3DX_FILTER_POINT);
    longRaysTexture = LoadSunTexture(361, D3DX_FILTER_POINT);
    for (int i = 0; i < 10; ++i)
        starTextures[i] = LoadSunTexture(380 + i, D3DX_FILTER_TRIANGLE);
    for (int i = 0; i < 6; ++i)
        flareShapes[i] = LoadSunTexture(390 + i, D3DX_FILTER_TRIANGLE);
    CreateQuadBuffer();

    // A sun with a missing picture would show a bare square, so every
    // resource must be there.
    bool complete = flareBaseTexture && haloTexture && discTexture && broadRaysTexture &&
                    longRaysTexture && quadBuffer;
    for (IDirect3DTexture9* star : starTextures)
        complete = complete && star;
    for (IDirect3DTexture9* shape : flareShapes)
        complete = complete && shape;
    return complete;
}

bool CSun::CreateQuadBuffer() {
    // Refilled for every flare element: dynamic, in the device's pool, and
    // locked with D3DLOCK_DISCARD, so that no lock waits for the last draw.
    return SUCCEEDED(theDevice->CreateVertexBuffer(
               kQuadBytes, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kQuadVertexFvf, D3DPOOL_DEFAULT,
               &quadBuffer, nullptr)) &&
           quadBuffer;
}

void CSun::ReleaseQuadBuffer() {
    if (quadBuffer) {
        quadBuffer->Release();
        quadBuffer = nullptr;
    }
}

void CSun::Release() {
    ReleaseQuadBuffer();
    ReleaseTexture(flareBaseTexture);
    ReleaseTexture(haloTexture);
    ReleaseTexture(discTexture);
    ReleaseTexture(broadRaysTexture);
    ReleaseTexture(longRaysTexture);
    for (IDirect3DTexture9*& star : starTextures)
        ReleaseTexture(star);
    for (IDirect3DTexture9*& shape : flareShapes)
        ReleaseTexture(shape);
}

IDirect3DTexture9* CSun::SpriteTexture(const SunSprite& sprite) const {
    switch (sprite.texture) {
    case SunTexture::LongRays:
        return longRaysTexture;
    case SunTexture::BroadRays:
        return broadRaysTexture;
    case SunTexture::Halo:
        return haloTexture;
    case SunTexture::Disc:
        return discTexture;
    case SunTexture::Star0:
        return starTextures[0];
    case SunTexture::Star3:
        return starTextures[3];
    case SunTexture::Star8:
        return starTextures[8];
    }
    return nullptr;
}

bool CSun::DrawSprite(const SunSprite& sprite, float alphaWeight, float sizeScale, float spin0,
                      const D3DXVECTOR3& viewAxis) {
    void* data = nullptr;
    // The sprite writes all four vertices it draws, so the old contents may go.
    if (FAILED(theTempVertexBuffer->Lock(0, kQuadBytes, &data, D3DLOCK_DISCARD)))
        return false;
    const float halfSize = sprite.size * sizeScale;
    WriteSpriteQuad(static_cast<QuadVertex*>(data), upAxis * halfSize, sideAxis * halfSize,
                    SpriteColour(sprite, alphaWeight));
    theTempVertexBuffer->Unlock();

    theDevice->SetStreamSource(0, theTempVertexBuffer, 0, sizeof(QuadVertex));
    theDevice->SetFVF(kQuadVertexFvf);
    theDevice->SetTexture(0, SpriteTexture(sprite));
    for (int i = 0; i < sprite.spinCount; ++i) {
        theMatrixStack->Push();
        theMatrixStack->RotateAxisLocal(&viewAxis,
                                        spin0 * sprite.spins[i].factor + sprite.spins[i].offset);
        theMatrixStack->Translate(sunPosition.x, sunPosition.y, sunPosition.z);
        theDevice->SetTransform(D3DTS_WORLD, theMatrixStack->GetTop());
        theDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
        theMatrixStack->Pop();
    }
    return true;
}

void CSun::Draw(float angle, float viewAxisX, float viewAxisY, float viewAxisZ, float spriteScale) {
    const D3DXVECTOR3 viewAxis(viewAxisX, viewAxisY, viewAxisZ);
    theDevice->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);

    sunPosition = D3DXVECTOR3(std::cos(angle) * kSunDistance, 0.0f, std::sin(angle) * kSunDistance);
    const D3DXVECTOR3 eye = theSaver->eyePosition;
    const SunFactors factors = SunFactorsFor(SunClearance(eye, sunPosition));

    // The flare runs from the sun's image (one unit from the eye toward the
    // sun) through the screen centre (one unit ahead).
    D3DXVECTOR3 toSun = sunPosition - eye;
    D3DXVec3Normalize(&toSun, &toSun);
    D3DXVECTOR3 forward = theSaver->lookAtPoint - eye;
    D3DXVec3Normalize(&forward, &forward);
    const D3DXVECTOR3 flareStart = eye + forward;
    const D3DXVECTOR3 flareAxis = toSun - forward;
    const float cosSun = D3DXVec3Dot(&forward, &toSun);
    const float spin0 = angle * 8.0f;

    // Additive: each sprite adds texture x vertex colour, weighted by both alphas.
    theDevice->SetFVF(kQuadVertexFvf);
    theDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    theDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    theDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    theDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    theDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    theDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    theDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    theDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    theDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);

    upAxis = theSaver->upVector;
    const D3DXVECTOR3 viewDirection = -theSaver->backVector;
    D3DXVec3Cross(&sideAxis, &viewDirection, &upAxis);
    theDevice->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);

    auto sizeScaleOf = [&](const SunSprite& sprite) {
        switch (sprite.scale) {
        case SpriteScale::Glow:
            return spriteScale * factors.glowScale;
        case SpriteScale::Visibility:
            return spriteScale * factors.sunVisibility;
        case SpriteScale::Full:
            break;
        }
        return spriteScale;
    };

    if (factors.sunVisibility > 0.0f) {
        // The unoccluded sun over everything, then the disc only where the
        // planet lies in front: a glow on the limb beside the sun.
        theDevice->SetRenderState(D3DRS_ZENABLE, FALSE);
        for (const SunSprite& sprite : kGlowSprites)
            if (!DrawSprite(sprite, factors.sunVisibility, sizeScaleOf(sprite), spin0, viewAxis))
                return;
        theDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        theDevice->SetRenderState(D3DRS_ZENABLE, TRUE);
        theDevice->SetRenderState(D3DRS_ZFUNC, D3DCMP_GREATER);
        if (!DrawSprite(kLimbDiscSprite, 1.0f, sizeScaleOf(kLimbDiscSprite), spin0, viewAxis))
            return;
        theDevice->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    }

    // The corona: the glow again, depth tested, so that behind the planet only
    // what reaches past its edge shows.
    for (const SunSprite& sprite : kGlowSprites)
        if (!DrawSprite(sprite, factors.coronaWeight, sizeScaleOf(sprite), spin0, viewAxis))
            return;
    if (++frameCounter > kLastFrameCount)
        frameCounter = 0;
    theDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    for (const SunSprite& sprite : kStarSprites)
        if (!DrawSprite(sprite, 1.0f, sizeScaleOf(sprite), spin0, viewAxis))
            return;

    theDevice->SetRenderState(D3DRS_ZENABLE, FALSE);
    theDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);

    const float strength = FlareStrength(cosSun, factors.flareFade);
    if (strength > 0.0f)
        DrawFlare(strength, &flareStart.x, &flareAxis.x);

    theDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    theDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}
