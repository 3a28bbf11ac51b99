// A user's own imagery instead of the generated planet: the colour and height
// images are resampled to the map size, and the normal map is derived from the
// height exactly as for the generated planet.
#include <algorithm>
#include <cmath>

#include "tools/assetgen/paint/mars_terrain.h"
#include "tools/assetgen/paint/normal_map.h"
#include "tools/assetgen/paint/painters.h"
#include "tools/assetgen/paint/parallel.h"
#include "tools/assetgen/paint/sphere_map.h"

namespace {

// Bilinear sample of channel c at map coordinates (u, v), wrapping in u.
double Sample(const Image& image, int c, double u, double v) {
    double x = u * image.width - 0.5,
           y = std::clamp(v * image.height - 0.5, 0.0, image.height - 1.0);
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    double fx = x - x0, fy = y - y0;
    int y1 = std::min(y0 + 1, image.height - 1);
    auto at = [&](int xi, int yi) {
        return double(image.At(((xi % image.width) + image.width) % image.width, yi)[c]);
    };
    return (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
           (at(x0, y1) * (1 - fx) + at(x0 + 1, y1) * fx) * fy;
}

// Box-averages an image down (or bilinearly up) to the target texel grid.
double Resample(const Image& image, int c, int x, int y, int width, int height) {
    int fx = std::max(1, image.width / width), fy = std::max(1, image.height / height);
    double sum = 0;
    for (int j = 0; j < fy; ++j)
        for (int i = 0; i < fx; ++i)
            sum += Sample(image, c, (x + (i + 0.5) / fx) / width, (y + (j + 0.5) / fy) / height);
    return sum / (fx * fy);
}

} // namespace

PlanetMaps PlanetFromImagery(const Image& colour, const Image& heightImage, int width, int height) {
    PlanetMaps maps;
    maps.colour = Image(width, height);
    HeightField field(width, height);
    ParallelRows(height, [&](int y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = maps.colour.At(x, y);
            for (int c = 0; c < 3; ++c)
                p[c] = uint8_t(std::lround(Resample(colour, c, x, y, width, height)));
            p[3] = 255;
            // Grey levels 0..255 span the planet's relief, lowest basin floor
            // to highest summit.
            double grey = (Resample(heightImage, 0, x, y, width, height) +
                           Resample(heightImage, 1, x, y, width, height) +
                           Resample(heightImage, 2, x, y, width, height)) /
                          (3 * 255.0);
            field.At(x, y) = float(kImageryLowKm + grey * (kImageryHighKm - kImageryLowKm));
        }
    });
    MakePoleRowsUniform(maps.colour);
    maps.normal = NormalMapFromHeight(field, kMarsReliefExaggeration);
    return maps;
}
