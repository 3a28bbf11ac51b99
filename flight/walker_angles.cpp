// Heading and angle wrapping of the path walker.
#include "flight/walker_angles.h"

#include <cmath>

float HorizontalHeading(const D3DXVECTOR3& v) {
    const D3DXVECTOR3 flat(v.x, 0.0f, v.z);
    D3DXVECTOR3 w;
    D3DXVec3Normalize(&w, &flat);
    return static_cast<float>(std::atan2(static_cast<double>(w.x), static_cast<double>(w.z)));
}

float WrapAngle(float a, float b) {
    // Three units in the last place above the float nearest pi: a difference
    // of that float pi itself is left as it is.
    const float kHalfTurn = 3.1415935f;
    const float kTurn = 6.283187f;
    float d = b - a;
    if (d >= kHalfTurn) {
        d -= kTurn;
    }
    if (d < -kHalfTurn) {
        d += kTurn;
    }
    return d;
}
