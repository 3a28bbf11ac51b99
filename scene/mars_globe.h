// CMarsGlobe: the planet, a unit sphere drawn twice per frame with shader
// programs: the surface with its colour and normal maps lit from the sun, then
// the same sphere scaled to radius 1.01 as the translucent atmosphere shell.
//
// Lifecycle: construct empty; Create(5) mesh, Create(4) shader programs,
// Create(3) normal map, Create(2) nothing, Create(1) colour map, each between
// two loading-screen frames; DrawSurface and DrawShell every frame (the
// frame draws the sky between them); Release before deleting.
#pragma once

#include <windows.h>

#include <d3d9.h>

struct ID3DXMesh;

// The 44-byte vertex of the planet mesh: position, normal, texture
// coordinates and tangent (the vertex program derives the binormal).
struct TangentVertex {
    float position[3];
    float normal[3];
    float texCoord[2];
    float tangent[3];
};
static_assert(sizeof(TangentVertex) == 44, "TangentVertex is 44 bytes");

// The glare exponent of the atmosphere for orbit distance d: 10 at d = 1.5,
// 60 at d = 4.25, steeper beyond.
float GlareExponent(float d);

class CMarsGlobe {
public:
    CMarsGlobe() = default;
    CMarsGlobe(const CMarsGlobe&) = delete;
    CMarsGlobe& operator=(const CMarsGlobe&) = delete;

    // Does creation step `step` (5 down to 1) with resources of `module`.
    // False when the step's texture, mesh or shader program did not come out.
    bool Create(int step, HMODULE module);
    // Draws the opaque surface for orbit distance d, with its depth; leaves no
    // shader program set.
    void DrawSurface(float d);
    // Draws the atmosphere shell over what the frame has drawn since, with the
    // constants DrawSurface set; call right after it and the sky.
    void DrawShell();
    // Releases every part that is present.
    void Release();

    IDirect3DTexture9* colourMap = nullptr;
    IDirect3DTexture9* normalMap = nullptr;
    ID3DXMesh* mesh = nullptr;
    IDirect3DVertexDeclaration9* declaration = nullptr;
    IDirect3DVertexShader9* surfaceVertexShader = nullptr;
    IDirect3DPixelShader9* surfacePixelShader = nullptr;
    IDirect3DVertexShader9* atmosphereVertexShader = nullptr;
    IDirect3DPixelShader9* atmospherePixelShader = nullptr;

private:
    bool CreateMesh(HMODULE module);
    bool CreateShaders(HMODULE module);
    bool CreateNormalMap(HMODULE module);
    bool CreateColourMap(HMODULE module);
};
