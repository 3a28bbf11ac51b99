// Headings in degrees and the sun's angle step of each frame.
#pragma once

#include "d3dx/vector_math.h"

// Heading in degrees, 0..360 from +x toward +z, of the unit vector (x, 0, z).
float HeadingDegrees(float x, float z);

// The frame's sun step: sunAngle falls by 0.0011; on the first frame it is
// chosen afresh within 120 degrees of the direction pointing back from the
// view direction `forward`, and firstFrame is cleared.
void AdvanceSunAngle(const D3DXVECTOR3& forward);
