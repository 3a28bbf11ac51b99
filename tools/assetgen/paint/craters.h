// Impact craters: a field of craters scattered on the sphere with a
// size-frequency law of many small and few large, and the shape each one
// stamps on the ground (bowl, rim, ejecta, central peak), worn down with age.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "tools/assetgen/paint/vec3.h"

struct Crater {
    Vec3 centre;      // on the unit sphere
    Vec3 east, north; // local frame at the centre
    double radius;    // angular radius, radians
    double chord;     // straight-line length of that radius on the unit sphere
    double depthKm;   // rim crest to floor
    double freshness; // 0 worn to a ghost ring .. 1 fresh
    double rays;      // strength of bright rays, 0 for most craters
    double rimPhase;  // where the rim's irregularity starts
    Vec3 downwind;    // unit tangent: direction of the wind streak behind it
    double streak;    // wind streak strength: > 0 bright, < 0 dark, 0 none
};

// How far from its centre a crater changes anything, in crater radii.
double CraterReach(const Crater& crater);

// A crater field of about `count` craters, angular radii from minRadius to
// maxRadius with the cumulative number above radius r falling as r^-2, placed
// where `density` (0..1) lets them survive, ordered oldest first.
std::vector<Crater> MakeCraterField(uint32_t seed, int count, double minRadius, double maxRadius,
                                    const std::function<double(Vec3)>& density);

// What the craters over one point add up to.
struct CraterLayers {
    double reliefKm = 0; // height change
    double ejecta = 0;   // bright fresh ejecta and rays, 0..1
    double sand = 0;     // dark sand on worn crater floors, 0..1
    double streak = 0;   // wind streak, -1 dark .. 1 bright
};

// Adds one crater's effect at p. Apply the craters oldest first: a younger
// crater wipes out the older relief inside its own bowl.
void ApplyCrater(const Crater& crater, Vec3 p, CraterLayers& layers);
