// QuadVertex: the vertex of every fixed-function quad (loading screen, fade-in
// overlay, sun sprites, lens flare), and the dynamic buffers they are written to.
#pragma once

#include <windows.h>

#include <d3d9.h>

// Position, diffuse colour (ARGB, alpha in the top byte), two texture
// coordinate sets: D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2.
struct QuadVertex {
    float x, y, z;
    DWORD colour;
    float u0, v0;
    float u1, v1;
};
static_assert(sizeof(QuadVertex) == 32, "QuadVertex is 32 bytes");

// Flexible vertex format of QuadVertex (0x242).
constexpr DWORD kQuadVertexFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2;

// Six QuadVertex entries (two triangles), relocked and refilled for each quad.
extern IDirect3DVertexBuffer9* theTempVertexBuffer;
// Four QuadVertex entries; created and released with the first, never drawn.
extern IDirect3DVertexBuffer9* theTempVertexBuffer2;
