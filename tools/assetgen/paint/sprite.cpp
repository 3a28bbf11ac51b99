/*
 * Averages a function of position over a small grid of samples in every texel and rounds the
 * result to bytes. ParallelRows may call f from several threads at once, so f must not change
 * shared state unguarded.
 */
#include "tools/assetgen/paint/sprite.h"

#include <cmath>

#include "tools/assetgen/paint/noise.h"
#include "tools/assetgen/paint/parallel.h"

namespace {

uint8_t ToByte(double v) {
    // Adding 0.5 before the floor rounds to nearest: 0.5 becomes 128.
    double b = std::floor(Clamp01(v) * 255 + 0.5);
    return uint8_t(b);
}

} // namespace

double EdgeFade(double r) {
    return 1 - SmoothStep(0.80, 0.92, r);
}

Image PaintSprite(int size, const std::function<SpriteSample(double x, double y)>& f) {
    Image out(size, size);
    const int n = size >= 512 ? 2 : 4; // the big sprites have texels to spare
    ParallelRows(size, [&](int y) {
        for (int x = 0; x < size; ++x) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < n; ++sy)
                for (int sx = 0; sx < n; ++sx) {
                    // Samples sit at the centres of their cells: with size 64 and n = 4 the first
                    // is at -0.996, so f is not asked for the border itself.
                    double px = (x + (sx + 0.5) / n) / size * 2 - 1;
                    double py = (y + (sy + 0.5) / n) / size * 2 - 1;
                    SpriteSample s = f(px, py);
                    r += s.r;
                    g += s.g;
                    b += s.b;
                    a += s.a;
                }
            uint8_t* p = out.At(x, y);
            p[0] = ToByte(r / (n * n));
            p[1] = ToByte(g / (n * n));
            p[2] = ToByte(b / (n * n));
            p[3] = ToByte(a / (n * n));
        }
    });
    return out;
}

Image PaintGreySprite(int size, const std::function<double(double x, double y)>& f) {
    return PaintSprite(size, [&](double x, double y) {
        double v = f(x, y);
        return SpriteSample{v, v, v, 1};
    });
}
