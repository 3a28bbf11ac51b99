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

// The smooth part of the colouring, painted on a coarse grid.
struct BroadAlbedo {
    double dark = 0; // 0 bright dusty ground .. 1 dark province
    double tone = 0; // 0 ochre .. 1 rust: slow drift of the palette
};

// Finer mottling, smooth enough for a grid half the map's size.
struct AlbedoDetail {
    double streaky = 0; // east-west wind streaks, about -1..1
    double mottle = 0;  // patchy variation of the palette, about -1..1
};

class MarsColours {
public:
    explicit MarsColours(uint32_t seed);

    BroadAlbedo Broad(Vec3 p) const;
    AlbedoDetail Detail(Vec3 p) const;
    // Colour (0..1 each) of the ground at p, given its landforms and craters.
    Rgb At(Vec3 p, const BroadAlbedo& broad, const AlbedoDetail& detail, const LandformSample& land,
           const CraterLayers& craters) const;

private:
    double PolarIce(Vec3 p, double trough, double& layers) const;

    struct Province {
        Vec3 centre;
        double radius, cosReach, strength;
    };
    std::vector<Province> provinces_;
    GradientNoise tone_, mottle_, edge_, grain_, ice_, streaks_;
};
