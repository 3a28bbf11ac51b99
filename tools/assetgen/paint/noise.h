// Seeded 3D gradient noise and the fractal sums built from it. The planet and
// the sky evaluate it on the unit sphere, which is what keeps their maps free
// of a seam at u = 0/1 and of pinching at the poles.
#pragma once

#include <cstdint>

#include "tools/assetgen/paint/vec3.h"

class GradientNoise {
public:
    explicit GradientNoise(uint32_t seed);

    // Smooth noise in about [-1, 1], zero at the lattice points.
    double operator()(Vec3 p) const;

    // Sum of `octaves` layers, each `lacunarity` times finer and `gain` times
    // weaker than the last, normalised to about [-1, 1].
    double Fractal(Vec3 p, int octaves, double lacunarity = 2.0, double gain = 0.5) const;

    // Ridged sum: sharp crests where the noise crosses zero, in [0, 1].
    double Ridged(Vec3 p, int octaves, double lacunarity = 2.0, double gain = 0.5) const;

private:
    uint8_t perm_[512];
};

// Cellular (Worley) distances: f1 and f2 are the distances from p to the
// nearest and second-nearest of one random point per unit cell.
struct CellDistances {
    double f1, f2;
};
CellDistances Cellular(Vec3 p, uint32_t seed);

// Hermite step from 0 at edge0 to 1 at edge1.
inline double SmoothStep(double edge0, double edge1, double x) {
    double t = (x - edge0) / (edge1 - edge0);
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return t * t * (3 - 2 * t);
}
inline double Clamp01(double x) {
    return x < 0 ? 0 : (x > 1 ? 1 : x);
}
inline double Lerp(double a, double b, double t) {
    return a + (b - a) * t;
}
