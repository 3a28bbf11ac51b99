/*
 * Paints the generated Mars in one pass over the map, so that the height and the colour of a texel
 * come from the same landform sample and the same crater layers. Slowly varying fields are worked
 * out beforehand on separate grids and read back per texel, while craters are indexed by the rows
 * they touch. Each row gathers its crater layers before its texels are evaluated. The normal map
 * is derived afterwards from the finished heights.
 */
#include "tools/assetgen/paint/mars_terrain.h"

#include <algorithm>
#include <cmath>

#include "tools/assetgen/paint/coarse_grid.h"
#include "tools/assetgen/paint/craters.h"
#include "tools/assetgen/paint/mars_colour.h"
#include "tools/assetgen/paint/mars_landforms.h"
#include "tools/assetgen/paint/painters.h"
#include "tools/assetgen/paint/parallel.h"
#include "tools/assetgen/paint/sphere_map.h"

namespace {

// The surface program shows at most half the colour map's brightness, so the
// map is stored with its mid-tones lifted a little.
uint8_t ToByte(double v) {
    // The clamp comes first because pow of a negative base with a fractional exponent is NaN. A
    // value of 0.5 becomes about 0.555 and is stored as 141 instead of 128.
    v = std::pow(std::max(v, 0.0), 0.85);
    double b = std::floor(v * 255 + 0.5);
    return uint8_t(b < 0 ? 0 : (b > 255 ? 255 : b));
}

} // namespace

MarsSurface PaintMarsSurface(uint32_t seed, int width, int height) {
    MarsLandforms land(seed);
    MarsColours colours(seed);
    // Radii from about 5 km to 240 km: the smallest span two texels of the full map.
    std::vector<Crater> craters = MakeCraterField(seed ^ 0xC7A7E75u, 56000, 0.0015, 0.07,
                                                  [&](Vec3 p) { return land.CraterDensity(p); });
    // Smooth fields on a grid a quarter the size: lowland, rise height, rise
    // lava, rolling relief, dark provinces, palette tone.
    CoarseGrid broad(std::max(16, width / 4), std::max(8, height / 4), 6, [&](Vec3 p, double* out) {
        BroadLandforms b = land.Broad(p);
        BroadAlbedo a = colours.Broad(p);
        out[0] = b.lowland;
        out[1] = b.riseKm;
        out[2] = b.riseLava;
        out[3] = b.rollingKm;
        out[4] = a.dark;
        out[5] = a.tone;
    });
    CoarseGrid detail(std::max(16, width / 2), std::max(8, height / 2), 2,
                      [&](Vec3 p, double* out) {
                          AlbedoDetail d = colours.Detail(p);
                          out[0] = d.streaky;
                          out[1] = d.mottle;
                      });
    CapRows rows(width, height);
    // The column query in the row loop uses the same radius times CraterReach; the two must agree,
    // or rows would miss part of a crater.
    for (size_t i = 0; i < craters.size(); ++i)
        rows.Add(int(i), craters[i].centre, craters[i].radius * CraterReach(craters[i]));

    MarsSurface out{HeightField(width, height), Image(width, height)};
    ParallelRows(height, [&](int y) {
        // Layers and points belong to one row, so rows can be painted side by side without
        // locking; the grids and the crater list are only read.
        std::vector<CraterLayers> rowLayers(static_cast<size_t>(width));
        std::vector<Vec3> rowPoints(static_cast<size_t>(width));
        for (int x = 0; x < width; ++x)
            rowPoints[size_t(x)] = PixelDirection(x, y, width, height);
        for (int id : rows.Row(y)) {
            const Crater& c = craters[size_t(id)];
            int x0, x1;
            if (!rows.Columns(y, c.centre, c.radius * CraterReach(c), x0, x1))
                continue;
            for (int x = x0; x <= x1; ++x) {
                // The span may run past either edge of the map, and the wrap carries a crater
                // across u = 0/1: at width 1024, x = -3 lands on column 1021.
                int wx = ((x % width) + width) % width;
                ApplyCrater(c, rowPoints[size_t(wx)], rowLayers[size_t(wx)]);
            }
        }
        for (int x = 0; x < width; ++x) {
            Vec3 p = rowPoints[size_t(x)];
            double b[6];
            // The values come back in the order the grid's lambda stored them, so a change there
            // must be matched in the BroadLandforms and BroadAlbedo built below.
            broad.Sample((x + 0.5) / width, (y + 0.5) / height, b);
            LandformSample s = land.Evaluate(p, BroadLandforms{b[0], b[1], b[2], b[3]});
            const CraterLayers& cl = rowLayers[size_t(x)];
            out.height.At(x, y) = float(s.heightKm + cl.reliefKm);
            double m[2];
            detail.Sample((x + 0.5) / width, (y + 0.5) / height, m);
            Rgb c = colours.At(p, BroadAlbedo{b[4], b[5]}, AlbedoDetail{m[0], m[1]}, s, cl);
            uint8_t* px = out.colour.At(x, y);
            px[0] = ToByte(c.r);
            px[1] = ToByte(c.g);
            px[2] = ToByte(c.b);
            px[3] = 255;
        }
    });
    MakePoleRowsUniform(out.colour);
    return out;
}

PlanetMaps PaintMars(uint32_t seed, int width, int height) {
    MarsSurface surface = PaintMarsSurface(seed, width, height);
    PlanetMaps maps;
    maps.normal = NormalMapFromHeight(surface.height, kMarsReliefExaggeration);
    maps.colour = std::move(surface.colour);
    return maps;
}
