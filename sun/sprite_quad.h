// Writing one camera-facing quad of the sun or the lens flare into a vertex
// buffer: four QuadVertex entries in triangle-strip order.
#pragma once

#include "d3dx/vector_math.h"
#include "scene/quad_vertex.h"

// Writes the quad spanned by the half-axes a and b, all four corners in
// `colour`: +a (u, v) = (1, 0), -b (1, 1), +b (0, 0), -a (0, 1). The second
// coordinate set, which no stage reads, is zeroed.
void WriteSpriteQuad(QuadVertex* out, const D3DXVECTOR3& a, const D3DXVECTOR3& b, DWORD colour);
