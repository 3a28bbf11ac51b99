// D3DXComputeTangent: tangents (and binormals, when the layout has them) of a
// mesh's vertices along its texture coordinates; see d3dx/tangent_frame.h for
// the arithmetic.
#pragma once

#include "d3dx/mesh.h"

// Writes unit tangents along increasing u of texture set texStage into the
// TANGENT element of usage index tangentIndex, and binormals along increasing
// v into the BINORMAL element binormIndex when the layout has one. The layout
// needs float3 positions and normals and a float2 texture set. wrap nonzero
// makes texture coordinates wrap (u = 0 and u = 1 are one seam). adjacency is
// not needed: coincident vertices are found by position.
HRESULT D3DXComputeTangent(LPD3DXMESH mesh, DWORD texStage, DWORD tangentIndex, DWORD binormIndex,
                           DWORD wrap, const DWORD* adjacency);
