// The colours of the generated Mars: the ochre-to-rust palette, the dark
// albedo provinces, bright dust, crater ejecta and rays, wind streaks, canyon
// walls in layers and the polar caps.
#pragma once

#include <cstdint>

#include "tools/assetgen/paint/craters.h"
#include "tools/assetgen/paint/mars_landforms.h"
#include "tools/assetgen/paint/noise.h"

struct Rgb {
    double r = 0, g = 0, b = 0;
};

class MarsColours {
public:
    explicit MarsColours(uint32_t seed);

    // Colour (0..1 each) of the ground at p, given its landforms and craters.
    Rgb At(Vec3 p, const LandformSample& land, const CraterLayers& craters) const;

private:
    double DarkProvinces(Vec3 p) const;
    double PolarIce(Vec3 p, double& layers) const;

    GradientNoise tone_, mottle_, edge_, grain_, ice_;
};
