// The scene's resources in the device's own pool. A reset of the device
// (which gives it a new back-buffer size) needs every one of them released
// first; the frame needs its quad buffers back afterwards.
//
//   - theTempVertexBuffer and theTempVertexBuffer2: released and made again.
//   - the sun's flare quad buffer: released and made again.
//   - the loading screen's picture and bar textures: released for good, since
//     the loading screen is over before any frame (and so any reset) runs.
//
// Textures, meshes and the sky live in the managed pool and survive a reset.
#pragma once

#include <windows.h>

#include <d3d9.h>

// Makes a dynamic, write-only quad buffer of `vertices` QuadVertex entries in
// the device's own pool, locked with D3DLOCK_DISCARD.
HRESULT CreateQuadBuffer(UINT vertices, IDirect3DVertexBuffer9** buffer);
