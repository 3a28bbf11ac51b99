// Smooth, expensive fields painted once on a coarse equirectangular grid and
// read back bilinearly at full resolution. The grid wraps in u like the maps
// it feeds, so reading it adds no seam.
#pragma once

#include <functional>
#include <vector>

#include "tools/assetgen/paint/vec3.h"

class CoarseGrid {
public:
    // Evaluates `field` (writing `channels` values) at every texel centre of a
    // width x height grid.
    CoarseGrid(int width, int height, int channels,
               const std::function<void(Vec3 p, double* out)>& field);

    // Bilinear read at texture coordinates (u, v) into out[0 .. channels - 1].
    void Sample(double u, double v, double* out) const;

private:
    int width_, height_, channels_;
    std::vector<float> values_;
};
