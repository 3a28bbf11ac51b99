/*
 * Evaluates a function of direction once for each texel of a grid, then answers reads at any
 * position by blending the four nearest texels. The constructor fills values_ row by row, with the
 * channels of a texel side by side, and Sample only reads it. Columns wrap around, while rows stop
 * at the top and bottom edges.
 */
#include "tools/assetgen/paint/coarse_grid.h"

#include <algorithm>
#include <cmath>

#include "tools/assetgen/paint/parallel.h"
#include "tools/assetgen/paint/sphere_map.h"

// field is called from inside ParallelRows, so it must allow calls for different rows at the same
// time. Each row has its own out buffer.
CoarseGrid::CoarseGrid(int width, int height, int channels,
                       const std::function<void(Vec3 p, double* out)>& field)
    : width_(width), height_(height), channels_(channels),
      values_(size_t(width) * height * channels) {
    ParallelRows(height, [&](int y) {
        std::vector<double> out(size_t(channels_), 0.0);
        for (int x = 0; x < width_; ++x) {
            field(PixelDirection(x, y, width_, height_), out.data());
            for (int c = 0; c < channels_; ++c)
                values_[(size_t(y) * width_ + x) * channels_ + c] = float(out[size_t(c)]);
        }
    });
}

void CoarseGrid::Sample(double u, double v, double* out) const {
    // Texel centres lie at half steps, hence the - 0.5. With width 8 and u = 0, x is -0.5, x0 is
    // -1 and fx is 0.5: an even blend of columns 7 and 0.
    double x = u * width_ - 0.5, y = std::clamp(v * height_ - 0.5, 0.0, height_ - 1.0);
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    double fx = x - x0, fy = y - y0;
    // x1 is taken before x0 is wrapped, and adding width_ before the second % turns a negative
    // remainder into a valid column.
    int x1 = ((x0 + 1) % width_ + width_) % width_, y1 = std::min(y0 + 1, height_ - 1);
    x0 = (x0 % width_ + width_) % width_;
    const float* a = &values_[(size_t(y0) * width_ + x0) * channels_];
    const float* b = &values_[(size_t(y0) * width_ + x1) * channels_];
    const float* c = &values_[(size_t(y1) * width_ + x0) * channels_];
    const float* d = &values_[(size_t(y1) * width_ + x1) * channels_];
    for (int i = 0; i < channels_; ++i)
        out[i] = (a[i] * (1 - fx) + b[i] * fx) * (1 - fy) + (c[i] * (1 - fx) + d[i] * fx) * fy;
}
