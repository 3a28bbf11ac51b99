// CSkySphere: the star sky, a sphere of radius 100 textured on the inside,
// drawn first in every frame with depth test and depth writes off.
//
// Lifecycle: construct empty, Create once (loads the star map and the mesh
// from the program's resources), Draw every frame after the frame has set the
// sky's states and transforms, Release before deleting.
#pragma once

#include <windows.h>

#include <d3d9.h>

struct ID3DXMesh;

class CSkySphere {
public:
    CSkySphere() = default;
    CSkySphere(const CSkySphere&) = delete;
    CSkySphere& operator=(const CSkySphere&) = delete;

    // Loads the star map (RCDATA 400) and the sphere (RCDATA 500) from `module`.
    // False when either is missing: the scene then reports it, so the sky is
    // never drawn without them.
    bool Create(HMODULE module);
    // Draws the inside of the sphere; every state goes straight to the device.
    void Draw();
    // Releases the texture and then the mesh, each if present.
    void Release();

    IDirect3DTexture9* texture = nullptr;
    ID3DXMesh* mesh = nullptr;
};
