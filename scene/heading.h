// Headings in degrees and the sun's angle step of each frame.
#pragma once

#include "d3dx/vector_math.h"

// Heading in degrees, 0..360 from +x toward +z, of the unit vector (x, 0, z).
float HeadingDegrees(float x, float z);

// Five whole turns of the sun: the step adds it back whenever the falling
// angle passes below its negative, so the angle keeps its precision.
constexpr float kSunAngleWrap = 10.0f * 3.14159265f;

// The frame's sun step: sunAngle falls by 0.0011 (kept above -kSunAngleWrap);
// on the first frame it is chosen afresh within 120 degrees of the direction
// pointing back from the view direction `forward`, and firstFrame is cleared.
void AdvanceSunAngle(const D3DXVECTOR3& forward);
