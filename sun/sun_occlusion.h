// How much of the sun shows: the clearance of the line of sight past the
// planet, the three soft ramps made from it, the corona weight and the lens
// flare's strength. Pure arithmetic in single precision, no device.
#pragma once

#include "d3dx/vector_math.h"

// The clearance's square never drops below this, so the ramps see a clearance
// of sqrt(1e-7) when the line of sight runs through the planet's centre.
constexpr float kMinClearanceSquared = 1e-7f;

// Distance from the planet's centre (the origin) to the whole line through
// `eye` toward `sun`; which side of the eye either lies on is not considered.
float SunClearance(const D3DXVECTOR3& eye, const D3DXVECTOR3& sun);

// The ramps on the clearance, each 0..1 (a hair above 1 at their top ends).
struct SunFactors {
    float glowScale;     // shrinks the glow as the sun sinks behind the planet
    float flareFade;     // fades the lens flare
    float sunVisibility; // fades the unoccluded glow and the limb disc
    float coronaWeight;  // 1.3 - sunVisibility, at most 1: the corona's strength
};

// The factors for one clearance.
SunFactors SunFactorsFor(float clearance);

// The lens flare's strength from the cosine between the view direction and
// the sun direction: up to 37, or 0 when no flare is to be drawn.
float FlareStrength(float cosSun, float flareFade);
