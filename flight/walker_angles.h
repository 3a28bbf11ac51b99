// The two angle helpers of the path walker: the compass heading of a vector
// and the wrapped difference of two headings.
#pragma once

#include "d3dx/vector_math.h"

// Heading of v in the x-z plane, radians in -pi..pi: 0 along +z, +pi/2 along +x.
// A vector with no horizontal part has heading 0.
float HorizontalHeading(const D3DXVECTOR3& v);

// b - a, brought into about -pi..pi by one turn at most.
float WrapAngle(float a, float b);
