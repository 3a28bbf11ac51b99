// The large landforms of the generated Mars, as functions of a point on the
// unit sphere: the north-south dichotomy, the volcanic rises and their shield
// volcanoes, the canyon system east of them, the impact basins and the polar
// layered deposits. Craters come on top of these (craters.h).
#pragma once

#include <cstdint>
#include <vector>

#include "tools/assetgen/paint/noise.h"
#include "tools/assetgen/paint/vec3.h"

// Everything the colour painter wants to know about a point besides its height.
struct LandformSample {
    double heightKm = 0;
    double lowland = 0;     // 0 highlands .. 1 northern plains
    double volcanic = 0;    // 0 .. 1 young lava of the rises and volcano flanks
    double caldera = 0;     // 0 .. 1 inside a summit caldera
    double canyon = 0;      // 0 .. 1 inside a canyon or chasma
    double canyonWall = 0;  // 0 .. 1 on a canyon's steep walls
    double basinFloor = 0;  // 0 .. 1 on the smooth floor of an impact basin
    double chaos = 0;       // 0 .. 1 knobby chaos and outflow channels
    double polarTrough = 0; // 0 .. 1 in a spiral trough of the north cap
};

// The smooth, costly part of the landforms, painted on a coarse grid and read
// back bilinearly (coarse_grid.h).
struct BroadLandforms {
    double lowland = 0;   // northern plains mask
    double riseKm = 0;    // height of the volcanic rises
    double riseLava = 0;  // young lava cover of the rises
    double rollingKm = 0; // the broad swell of the highland relief
};

class MarsLandforms {
public:
    explicit MarsLandforms(uint32_t seed);

    BroadLandforms Broad(Vec3 p) const;
    // Full evaluation with the fine relief, for the height map.
    LandformSample Evaluate(Vec3 p, const BroadLandforms& broad) const;
    // Relative density of craters that survive on the surface at p (0..1):
    // the ancient highlands keep all, plains, lava and ice few or none.
    double CraterDensity(Vec3 p) const;
    // Northern plains mask without the fine detail.
    double Lowland(Vec3 p) const;

    const GradientNoise& Noise(int i) const { return noise_[size_t(i)]; }

    struct Volcano {
        Vec3 centre, east, north;
        double radius, cosReach, heightKm, caldera, scarpKm;
    };
    struct Basin {
        Vec3 centre;
        double radius, cosReach, depthKm, rimKm;
    };
    struct Segment {
        Vec3 a, b, normal, leaveA, leaveB; // leaveA/B: p is between a and b when both dots >= 0
        double length, widthA, widthB;
    };
    struct Trough {
        std::vector<Segment> segments;
        Vec3 centre;
        double cosReach;
        double depthKm;
        bool outflow; // broad shallow channel rather than a chasma
    };

private:
    double Rise(Vec3 p, double& volcanic) const;
    double Volcanoes(Vec3 p, double& volcanic, double& caldera, double& shield) const;
    double Basins(Vec3 p, double& floor) const;
    double Troughs(Vec3 p, double& canyon, double& wall, double& chaos) const;
    double Polar(Vec3 p, double trough) const;
    double PolarTrough(Vec3 p) const;
    double Fossae(Vec3 p) const;

    std::vector<GradientNoise> noise_;
    std::vector<Volcano> volcanoes_;
    std::vector<Basin> basins_;
    std::vector<Trough> troughs_;
    Vec3 lowlandAxis_;
};
