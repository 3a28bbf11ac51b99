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
    // A float that only ever falls loses the step: after some hours 0.0011 is
    // no longer what is subtracted, and after days the sun stands still. Five
    // turns bring it back without a visible jump: the light and the sun's
    // place turn with the angle, and every sprite spins at a multiple of
    // 8 x angle whose factor (1.2, 1.1, 0.9, 0.3, 0.7, 1.35, 1.8, 1) times 40
    // is a whole number, so all of them also make whole turns.
    if (sunAngle < -kSunAngleWrap) {
        sunAngle += kSunAngleWrap;
    }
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
