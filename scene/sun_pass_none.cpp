// The sun hook of a build without the sun's sources: there is nothing to make,
// draw or release.
#include "scene/sun_pass.h"

bool CreateSunPass(RSaver&) {
    return true;
}

void DrawSunPass(RSaver&, float, const D3DXVECTOR3&, float) {}

void ReleaseSunPass(RSaver&) {}

void ReleaseSunDefaultPool(RSaver&) {}

bool RemakeSunDefaultPool(RSaver&) {
    return true;
}
