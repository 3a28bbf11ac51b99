/*
 * Turns heights into encoded normals by measuring the slope between each texel's neighbours in
 * kilometres of ground, steepening it and normalising the result. Rows read the shared field and
 * write only their own pixels.
 */
#include "tools/assetgen/paint/normal_map.h"

#include <cmath>

#include "tools/assetgen/paint/parallel.h"
#include "tools/assetgen/paint/sphere_map.h"

namespace {

uint8_t Encode(double component) {
    double v = std::floor((component * 0.5 + 0.5) * 255 + 0.5);
    return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
}

} // namespace

Image NormalMapFromHeight(const HeightField& field, double exaggeration) {
    const int w = field.width, h = field.height;
    Image out(w, h);
    const double rowStepKm = kPlanetRadiusKm * kPi / h;
    const double columnAngle = 2 * kPi / w;
    ParallelRows(h, [&](int y) {
        double sinTheta = std::sin(kPi * (y + 0.5) / h);
        // Columns draw together toward the poles, so the east step shrinks with sinTheta; a fixed
        // step would understate slopes at high latitudes.
        double columnStepKm = kPlanetRadiusKm * columnAngle * sinTheta;
        int up = y > 0 ? y - 1 : y, down = y < h - 1 ? y + 1 : y;
        double northSpanKm = rowStepKm * (down - up);
        for (int x = 0; x < w; ++x) {
            uint8_t* px = out.At(x, y);
            px[3] = 255;
            if (y == 0 || y == h - 1) {
                px[0] = 128, px[1] = 128, px[2] = 255;
                continue;
            }
            int west = (x + w - 1) % w, east = (x + 1) % w;
            double dEast = (field.At(east, y) - field.At(west, y)) / (2 * columnStepKm);
            // Rows grow southward, so the rise toward the north is up minus down.
            double dNorth = (field.At(x, up) - field.At(x, down)) / northSpanKm;
            // The normal leans away from rising ground. A slope of 0.1 up to the east at
            // exaggeration 4 gives x = -0.4, which normalises to about -0.371 and is stored as red
            // 80.
            double nx = -dEast * exaggeration, ny = -dNorth * exaggeration, nz = 1;
            double len = std::sqrt(nx * nx + ny * ny + nz * nz);
            px[0] = Encode(nx / len);
            px[1] = Encode(ny / len);
            px[2] = Encode(nz / len);
        }
    });
    return out;
}
