// HeadingDegrees and the sun's angle step.
#include "scene/heading.h"

#include <cmath>

#include "flight/random.h"
#include "scene/scene_globals.h"

float HeadingDegrees(float x, float z) {
    if (x > 1.0f) {
        x = 1.0f;
    }
    if (x < -1.0f) {
        x = -1.0f;
    }
    if (z >= 0.0f) {
        return static_cast<float>(std::acos(static_cast<double>(x)) * 180.0f / 3.14159f);
    }
    return static_cast<float>(std::acos(static_cast<double>(-x)) * 180.0f / 3.14159f + 180.0f);
}

void AdvanceSunAngle(const D3DXVECTOR3& forward) {
    sunAngle = sunAngle - 0.0011f;
    if (!firstFrame) {
        return;
    }
    const D3DXVECTOR3 back(-forward.x, 0.0f, -forward.z);
    D3DXVECTOR3 flat;
    D3DXVec3Normalize(&flat, &back);
    const float h = HeadingDegrees(flat.x, flat.z);
    const int r = halvane::rand();
    const float degrees = (h - 120.0f) + static_cast<float>(r) * 240.0f / 32767.0f;
    sunAngle = degrees * 3.14159f / 180.0f;
    firstFrame = false;
}
