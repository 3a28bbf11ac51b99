// The demonstration scene of halvane-d3dtest: the star sky, the planet with
// its surface and atmosphere programs, and a few sun and flare sprites, all
// loaded from the program's resources through our D3DX subset. The picture
// depends only on the frame number, so two platforms draw the same frames.
#pragma once

#include <d3d9.h>
#include <windows.h>

#include "d3dx/d3dx.h"

class DemoScene {
public:
    // Loads every resource; false (with a message on standard error) when one is missing.
    bool Create(IDirect3DDevice9* device, HMODULE module, UINT width, UINT height);
    // Draws frame `frame` between Clear and EndScene.
    void Draw(int frame);
    // Draws only the planet's surface, between Clear and EndScene, with the
    // surface program's constants as given: the eye, the sun direction's x and
    // y, and the view x projection matrix (16 values, row by row). The colour
    // map is sampled linearly, the normal map anisotropically (or linearly
    // too with `linearOnly`), as the screensaver's frame does.
    void DrawPlanetView(const float* eye, const float* sun, const float* matrix, bool linearOnly);
    void Release();

private:
    void SetSurfacePassStates();
    void DrawSky(const D3DXVECTOR3& forward, const D3DXVECTOR3& up);
    void DrawPlanet(const D3DXVECTOR3& eye, const D3DXMATRIX& viewProjection);
    void DrawSprites(const D3DXVECTOR3& eye, const D3DXVECTOR3& forward, const D3DXVECTOR3& up);
    void DrawSprite(IDirect3DTexture9* texture, const D3DXVECTOR3& centre, const D3DXVECTOR3& up,
                    const D3DXVECTOR3& side, float halfSize, D3DCOLOR colour);

    IDirect3DDevice9* device = nullptr;
    UINT width = 0, height = 0;
    float sunAngle = 1.2f;
    ID3DXMesh* skyMesh = nullptr;
    ID3DXMesh* planetMesh = nullptr;
    IDirect3DVertexDeclaration9* planetDeclaration = nullptr;
    IDirect3DTexture9* starMap = nullptr;
    IDirect3DTexture9* colourMap = nullptr;
    IDirect3DTexture9* normalMap = nullptr;
    IDirect3DTexture9* halo = nullptr;
    IDirect3DTexture9* disc = nullptr;
    IDirect3DTexture9* rays = nullptr;
    IDirect3DTexture9* flareDot = nullptr;
    IDirect3DTexture9* flareRing = nullptr;
    IDirect3DVertexShader9* surfaceVertex = nullptr;
    IDirect3DPixelShader9* surfacePixel = nullptr;
    IDirect3DVertexShader9* shellVertex = nullptr;
    IDirect3DPixelShader9* shellPixel = nullptr;
    IDirect3DVertexBuffer9* quadBuffer = nullptr;
};
