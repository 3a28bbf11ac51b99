// The sun's clearance, ramps and flare strength.
#include "sun/sun_occlusion.h"

#include <algorithm>
#include <cmath>

// Projects the eye-to-centre line onto the sight line and gets the clearance by Pythagoras;
// SunFactorsFor turns it into ramps, and FlareStrength combines flareFade with the view angle.
float SunClearance(const D3DXVECTOR3& eye, const D3DXVECTOR3& sun) {
    const float distance = D3DXVec3Length(&eye);
    D3DXVECTOR3 toSun = sun - eye;
    D3DXVec3Normalize(&toSun, &toSun);
    D3DXVECTOR3 toCentre = -eye;
    D3DXVec3Normalize(&toCentre, &toCentre);
    const float along = distance * D3DXVec3Dot(&toSun, &toCentre);
    // Rounding can make the difference slightly negative; the floor keeps the root real.
    const float squared = std::max(distance * distance - along * along, kMinClearanceSquared);
    return std::sqrt(squared);
}

SunFactors SunFactorsFor(float clearance) {
    SunFactors f;
    if (clearance < 0.77f)
        f.glowScale = 0.0f;
    else if (clearance <= 0.95f)
        f.glowScale = (clearance - 0.7699999f) / 0.18f;
    else
        f.glowScale = 1.0f;

    if (clearance < 0.818f)
        f.flareFade = 0.0f;
    else if (clearance <= 0.96f)
        f.flareFade = (clearance - 0.818f) / 0.142f;
    else
        f.flareFade = 1.0f;

    if (clearance < 1.003f)
        f.sunVisibility = 0.0f;
    else if (clearance <= 1.033f)
        f.sunVisibility = (clearance - 1.003f) / 0.03f;
    else
        f.sunVisibility = 1.0f;

    // At clearance 1.018 visibility is about 0.5 and the corona 0.8.
    f.coronaWeight = std::min(1.3f - f.sunVisibility, 1.0f);
    return f;
}

float FlareStrength(float cosSun, float flareFade) {
    // The even power would light a flare for a sun behind the viewer without the clamp at 0.
    const float k = std::pow(std::max(cosSun, 0.0f), 14.0f) * 70.0f * flareFade;
    // Written negated so that a NaN also gives 0.
    if (!(k > 0.5f))
        return 0.0f;
    return std::min(k, 37.0f);
}
