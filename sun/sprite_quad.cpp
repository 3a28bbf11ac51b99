// Sprite quads of the sun and the flare.
#include "sun/sprite_quad.h"

// The order a, -b, b, -a lets the strip's two triangles share the diagonal from -b to b and fill
// the square; out must hold four vertices.
void WriteSpriteQuad(QuadVertex* out, const D3DXVECTOR3& a, const D3DXVECTOR3& b, DWORD colour) {
    const D3DXVECTOR3 corners[4] = {a, -b, b, -a};
    const float us[4] = {1, 1, 0, 0};
    const float vs[4] = {0, 1, 0, 1};
    for (int i = 0; i < 4; ++i) {
        out[i].x = corners[i].x;
        out[i].y = corners[i].y;
        out[i].z = corners[i].z;
        out[i].colour = colour;
        out[i].u0 = us[i];
        out[i].v0 = vs[i];
        out[i].u1 = 0;
        out[i].v1 = 0;
    }
}
