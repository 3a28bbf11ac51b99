// CSun: the sun, a stack of spinning camera-facing glow and ray sprites at one
// point far out on a circle around the planet, faded and shrunk as the planet
// hides it, with a corona around the planet's edge and a lens flare.
//
// Lifecycle: construct empty; Create once, after the planet (loads every
// texture from the program's resources and builds the flare table); Draw once
// per frame after the planet's depth is in the depth buffer; Release before
// deleting. Draw reads the frame's view values from theSaver and sets every
// render and texture-stage state straight on the device.
#pragma once

#include <windows.h>

#include <d3d9.h>

#include "d3dx/vector_math.h"

struct SunSprite;

class CSun {
public:
    CSun() = default;
    CSun(const CSun&) = delete;
    CSun& operator=(const CSun&) = delete;

    // Builds the flare table and loads the textures and the flare quad buffer.
    // False when any texture or the buffer could not be made.
    bool Create();
    // Releases every texture and the buffer that are present.
    void Release();
    // The flare quad buffer alone, which lives in the device's own pool: made
    // by Create, released and made again around a reset of the device.
    bool CreateQuadBuffer();
    void ReleaseQuadBuffer();
    // Draws the sun for sun angle `angle` (radians about the world y axis),
    // spinning its sprites about viewAxis (look-at point minus eye) and sizing
    // them by spriteScale; then the lens flare when the sun is near the centre.
    void Draw(float angle, float viewAxisX, float viewAxisY, float viewAxisZ, float spriteScale);
    // Draws every flare element with alpha `strength` along the line P + t D.
    void DrawFlare(float strength, const float* P, const float* D);
    // Draws one unspun flare quad of half-size halfSize centred at (x, y, z).
    void DrawFlareQuad(float halfSize, float x, float y, float z, DWORD colour);

    IDirect3DTexture9* flareBaseTexture = nullptr; // 371
    IDirect3DTexture9* haloTexture = nullptr;      // 360: white core, blue glow, reddish rim
    IDirect3DTexture9* broadRaysTexture = nullptr; // 362: ten broad rays
    IDirect3DTexture9* longRaysTexture = nullptr;  // 361: seven long thin rays
    IDirect3DTexture9* discTexture = nullptr;      // 363: soft bright disc
    IDirect3DTexture9* flareShapes[6] = {};        // 390..395, by flare element slot
    IDirect3DTexture9* starTextures[10] = {};      // 380..389: star bursts
    int frameCounter = 0;                          // 0..79, advanced once per frame
    D3DXVECTOR3 upAxis{};                          // the frame's camera up vector
    D3DXVECTOR3 sideAxis{};                        // forward x up of the frame
    IDirect3DVertexBuffer9* quadBuffer = nullptr;  // the flare quads' own buffer
    D3DXVECTOR3 sunPosition{};                     // the frame's world position

private:
    // Fills the shared quad buffer once for `sprite` and draws it at each of
    // its spins. False when the buffer could not be locked.
    bool DrawSprite(const SunSprite& sprite, float alphaWeight, float sizeScale, float spin0,
                    const D3DXVECTOR3& viewAxis);
    IDirect3DTexture9* SpriteTexture(const SunSprite& sprite) const;
};
