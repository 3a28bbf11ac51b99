// The sun's glow sprites: halo, long and broad rays, the soft disc and the
// bright-rimmed alpha disc. All are drawn additively, so black (or zero alpha)
// adds nothing.
#include <algorithm>
#include <cmath>

#include "tools/assetgen/paint/noise.h"
#include "tools/assetgen/paint/painters.h"
#include "tools/assetgen/paint/random.h"
#include "tools/assetgen/paint/sphere_map.h"
#include "tools/assetgen/paint/sprite.h"

namespace {

// A sprite of emitted light e: alpha carries the strength and the colour its
// hue, so that colour x alpha (what the additive blend adds) equals e.
SpriteSample Emit(double r, double g, double b) {
    double a = std::min(1.0, std::max({r, g, b}));
    if (a <= 0)
        return {0, 0, 0, 0};
    return {std::min(1.0, r / a), std::min(1.0, g / a), std::min(1.0, b / a), a};
}

// Angular distance from `angle` to the nearest ray direction of `count`
// evenly spread rays, each turned by its own jitter.
struct RaySet {
    std::vector<double> angle, length, width;
};
RaySet MakeRays(uint32_t seed, int count, double jitter, double minLength, double maxLength,
                double width) {
    Random rng(seed);
    RaySet rays;
    for (int i = 0; i < count; ++i) {
        rays.angle.push_back((i + rng.Range(-jitter, jitter)) * 2 * kPi / count);
        rays.length.push_back(rng.Range(minLength, maxLength));
        rays.width.push_back(width * rng.Range(0.75, 1.25));
    }
    return rays;
}

// Brightness of a ray set at (x, y): each ray a streak of constant width,
// fading along its length.
double RayLight(const RaySet& rays, double x, double y, double falloff) {
    double r = std::sqrt(x * x + y * y), light = 0;
    for (size_t i = 0; i < rays.angle.size(); ++i) {
        double ca = std::cos(rays.angle[i]), sa = std::sin(rays.angle[i]);
        double along = x * ca + y * sa, across = -x * sa + y * ca;
        if (along <= 0)
            continue;
        double t = along / rays.length[i];
        if (t >= 1)
            continue;
        double w = rays.width[i] * (1 + 0.6 * t);
        light += std::exp(-across * across / (w * w)) * std::pow(1 - t, falloff);
    }
    return light * EdgeFade(r);
}

} // namespace

Image PaintSunHalo() {
    return PaintSprite(256, [](double x, double y) {
        double r = std::sqrt(x * x + y * y);
        double core = std::exp(-r * r / (0.07 * 0.07));
        double inner = std::exp(-r * r / (0.18 * 0.18));
        double glow = std::exp(-r * r / (0.42 * 0.42));
        double rim = std::exp(-std::pow((r - 0.66) / 0.12, 2));
        double fade = EdgeFade(r);
        // The program stacks this halo two to three times, so the rim stays faint.
        double red = (core + 0.55 * inner + 0.20 * glow + 0.13 * rim) * fade;
        double green = (core + 0.60 * inner + 0.28 * glow + 0.05 * rim) * fade;
        double blue = (core + 0.75 * inner + 0.50 * glow + 0.02 * rim) * fade;
        return Emit(red, green, blue);
    });
}

Image PaintLongRays() {
    RaySet rays = MakeRays(361, 7, 0.18, 0.78, 0.9, 0.008);
    return PaintSprite(512, [&](double x, double y) {
        double r = std::sqrt(x * x + y * y);
        double v = RayLight(rays, x, y, 1.3) + 0.5 * std::exp(-r * r / (0.035 * 0.035));
        v = std::min(1.0, v) * EdgeFade(r);
        return SpriteSample{v, v, v, 1};
    });
}

Image PaintBroadRays() {
    RaySet rays = MakeRays(362, 10, 0.25, 0.6, 0.88, 0.085);
    return PaintSprite(256, [&](double x, double y) {
        double r = std::sqrt(x * x + y * y);
        double v = 0.8 * RayLight(rays, x, y, 1.6) + 0.35 * std::exp(-r * r / (0.12 * 0.12));
        // Soft clipping: where rays overlap at the centre they merge into a
        // glow instead of a flat plateau.
        v = (1 - std::exp(-2.2 * v)) * EdgeFade(r);
        return SpriteSample{v, v, v, 1};
    });
}

Image PaintSoftDisc() {
    return PaintSprite(128, [](double x, double y) {
        double r = std::sqrt(x * x + y * y);
        double v = 1 - SmoothStep(0.12, 0.5, r);
        v = std::pow(v, 1.3) * EdgeFade(r);
        return SpriteSample{v, v, v, 1};
    });
}

Image PaintRimmedDisc() {
    return PaintSprite(128, [](double x, double y) {
        double r = std::sqrt(x * x + y * y);
        double inside = 0.35 * (1 - SmoothStep(0.72, 0.8, r));
        double rim = std::exp(-std::pow((r - 0.76) / 0.035, 2));
        double a = std::min(1.0, inside + rim) * EdgeFade(r);
        return SpriteSample{1, 1, 1, a};
    });
}
