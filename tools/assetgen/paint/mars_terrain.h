// The generated Mars as one height field with its colour: landforms and the
// crater field evaluated at every texel of the equirectangular map, so that
// the colour map and the normal map come from the same ground.
#pragma once

#include <cstdint>

#include "tools/assetgen/paint/normal_map.h"

struct MarsSurface {
    HeightField height; // km above the datum
    Image colour;       // RGB, alpha 255
};

MarsSurface PaintMarsSurface(uint32_t seed, int width, int height);

// How much the normal map steepens the real slopes so that relief reads from orbit.
constexpr double kMarsReliefExaggeration = 4.0;
